/*
 * Imports picture files as custom faces. MakeFace gives a candidate, or an empty entry when its
 * MD5-named copy is already stored. ImportFaces then checks each candidate in order: it converts
 * bitmaps and checks size and shortcut. Pictures from outside MyFaces are copied in with their
 * thumbnail and preview files, and each face that passes is added to the config. Refused entries
 * are emptied in place, so the caller can see which faces went in, and the counts feed Summary.
 */
#include "chat/faces/FaceImporter.h"

#include "chat/faces/FaceRules.h"
#include "platform/graphics/BitmapHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>

namespace {

// Returns the suffix with its dot, e.g. "a/b.gif" gives ".gif", or an empty string when there is
// none, so stored names keep the picture's own extension.
QString Extension(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// A bitmap as a JPEG of quality 90 in the temporary folder; empty on failure.
QString BitmapToJpeg(const QString& file)
{
    QImage picture;
    if (!picture.load(file))
        return QString();
    // Qt replaces XXXXXX with a unique part; auto-remove is off so the JPEG outlives this function
    // and becomes the face's file.
    QTemporaryFile out(QDir::tempPath() + QStringLiteral("/qxface_XXXXXX.JPG"));
    out.setAutoRemove(false);
    if (!out.open() || !picture.save(&out, "JPG", 90))
        return QString();
    return out.fileName();
}

bool IsReadablePicture(const QString& file)
{
    QImageReader reader(file);
    // A file Qt can open but whose size it cannot read still counts as no picture.
    return reader.canRead() && !reader.size().isEmpty();
}

}  // namespace

// Each kind of refusal that occurred adds one line ending in a carriage return; kinds with a zero
// count are left out.
QString TImportCounts::Summary() const
{
    QString s;
    if (Conflicts > 0)
        s += QStringLiteral("%1 个表情快捷方式冲突\r").arg(Conflicts);
    if (Existing > 0)
        s += QStringLiteral("%1 个表情已存在\r").arg(Existing);
    if (TooLarge > 0)
        s += QStringLiteral("%1 个图片文件尺寸超出限定大小，最大尺寸为512K\r").arg(TooLarge);
    if (Unreadable > 0)
        s += QStringLiteral("%1 个文件不是可读取的图片\r").arg(Unreadable);
    return s;
}

QString TFaceImporter::FileMD5(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

bool TFaceImporter::ShortCutTaken(const QString& shortCut) const
{
    for (const TFaceEntry& e : fConfig.FaceList)
        if (e.Face && e.Face->ShortCut.compare(shortCut, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<TFace> TFaceImporter::MakeFace(const QString& file, const QString& shortCut, const QString& name) const
{
    const QString md5 = FileMD5(file);
    // An empty MD5 means the file could not be read; a face is still returned and is counted later
    // by ImportFaces.
    if (!md5.isEmpty() && QFileInfo::exists(fConfig.MyFacesFolder() + md5 + Extension(file)))
        return std::nullopt;
    return TFace(file, shortCut, name, md5);
}

TImportCounts TFaceImporter::ImportFaces(std::vector<std::optional<TFace>>& faces,
                                         const std::function<void(int, int)>& progress)
{
    TImportCounts counts;
    const QString myFaces = fConfig.MyFacesFolder();
    QDir().mkpath(myFaces);
    const int n = int(faces.size());
    for (int i = 0; i < n; ++i) {
        std::optional<TFace>& entry = faces[size_t(i)];
        if (!entry) {
            ++counts.Existing;
            continue;
        }
        TFace& face = *entry;
        // Bitmaps are converted first, so the size limit and the MD5 apply to the JPEG and not to
        // the bitmap.
        if (Extension(face.FileName).compare(QLatin1String(".BMP"), Qt::CaseInsensitive) == 0) {
            const QString jpeg = BitmapToJpeg(face.FileName);
            if (jpeg.isEmpty()) {
                entry.reset();
                ++counts.Unreadable;
                continue;
            }
            face.SetFileName(jpeg);
        }
        // Above 524288 bytes (512 KB) the face is refused.
        if (QFileInfo(face.FileName).size() > FaceRules::MaxPictureBytes) {
            entry.reset();
            ++counts.TooLarge;
            continue;
        }
        // An empty shortcut never clashes.
        if (!face.ShortCut.isEmpty() && ShortCutTaken(face.ShortCut)) {
            entry.reset();
            ++counts.Conflicts;
            continue;
        }
        // Only pictures outside MyFaces are copied; a face whose file is already there goes
        // straight to the list.
        if (QDir(QFileInfo(face.FileName).absolutePath()) != QDir(myFaces)) {
            // progress gets the 1-based index, e.g. (3, 5) for the third of five entries.
            if (progress)
                progress(i + 1, n);
            // A file that is no picture is refused before anything is stored.
            if (!IsReadablePicture(face.FileName)) {
                entry.reset();
                ++counts.Unreadable;
                continue;
            }
            // The MD5 is taken again because a converted bitmap is a different file; an empty one
            // counts as unreadable, an existing stored file as already there.
            const QString md5 = FileMD5(face.FileName);
            face.MD5Code = md5;
            const QString stored = myFaces + md5 + Extension(face.FileName);
            if (md5.isEmpty() || QFileInfo::exists(stored)) {
                entry.reset();
                ++(md5.isEmpty() ? counts.Unreadable : counts.Existing);
                continue;
            }
            if (!QFile::copy(face.FileName, stored)) {
                entry.reset();
                ++counts.Unreadable;
                continue;
            }
            face.SetFileName(stored);
            // The thumbnail and preview go beside the stored copy, e.g. "<md5>.gif" gets
            // "<md5>_SmallBMP.BMP"; a GIF gets no preview.
            const QImage small = LoadPictureAsBitmap(stored, FaceRules::ThumbnailSize, FaceRules::ThumbnailSize, false);
            const bool gif = Extension(stored).compare(QLatin1String(".GIF"), Qt::CaseInsensitive) == 0;
            const QImage preview =
                gif ? QImage() : LoadPictureAsBitmap(stored, FaceRules::PreviewSize, FaceRules::PreviewSize, true);
            if (small.isNull() || !small.save(FaceRules::SmallFile(stored), "BMP") ||
                (!gif && (preview.isNull() || !preview.save(FaceRules::PreviewFile(stored), "BMP")))) {
                // Nothing half-made stays behind.
                QFile::remove(stored);
                QFile::remove(FaceRules::SmallFile(stored));
                QFile::remove(FaceRules::PreviewFile(stored));
                entry.reset();
                ++counts.Unreadable;
                continue;
            }
        }
        fConfig.AddCustomFace(face.FileName, face.ShortCut, face.Name, face.MD5Code);
    }
    fConfig.SaveFacesConfig();
    return counts;
}
