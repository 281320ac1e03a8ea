/*
 * Resolves a peer's face code to a picture file: the code is checked first, then the face list's
 * lookup is tried, and the received-faces folder is searched by file name only when the lookup
 * gives nothing that exists.
 */
#include "FaceRequests.h"

#include <QDir>
#include <QFileInfo>

namespace FaceRequests {

bool IsFaceCode(const QString& code)
{
    // Exactly 32 characters, each a digit or a letter a-f in either case.
    if (code.size() != 32)
        return false;
    for (const QChar c : code)
        if (!(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

QString FindFaceFile(const QString& folder, const QString& code)
{
    if (!IsFaceCode(code) || folder.isEmpty())
        return QString();
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
        // completeBaseName drops only the last suffix, so "<code>.jpg" matches. The first listed
        // file whose extension fits is the one returned.
        if (info.completeBaseName().compare(code, Qt::CaseInsensitive) != 0)
            continue;
        const QString ext = info.suffix().toUpper();
        if (ext == QLatin1String("BMP") || ext == QLatin1String("JPG") || ext == QLatin1String("JPEG")
            || ext == QLatin1String("GIF"))
            return info.absoluteFilePath();
    }
    return QString();
}

QString FaceFileFor(const QString& code, const std::function<QString(const QString&)>& lookup,
                    const QString& receivedFacesFolder)
{
    if (!IsFaceCode(code))
        return QString();
    if (lookup) {
        const QString file = lookup(code);
        // A lookup that names a file which no longer exists falls through to the folder search.
        if (!file.isEmpty() && QFileInfo::exists(file))
            return file;
    }
    return FindFaceFile(receivedFacesFolder, code);
}

}  // namespace FaceRequests
