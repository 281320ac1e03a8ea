/*
 * Gives each file extension a small picture, kept on disk, for transfer blocks. IconFile turns the
 * file name into an extension key and reuses folder/key.ICO when it is already a file. Otherwise
 * it renders the desktop theme's icon for the type or, failing that, a drawn labelled page, then
 * encodes the picture and writes it atomically. Any failure returns an empty path, so callers show
 * no icon.
 */
#include "chat/transfer/FileTypeIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QBuffer>

namespace FileTypeIcon {

namespace {

constexpr int kMaxExtension = 16;

QImage FromTheme(const QString& fileName)
{
    // Matching by extension alone means the file need not exist. The default type has no icon of
    // its own, so it falls through to the drawn page.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return {};
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return {};
    // The theme may return a smaller pixmap, so it is scaled to Size while keeping its aspect
    // ratio.
    return icon.pixmap(Size, Size).toImage().scaled(Size, Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QByteArray Encode(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // A real icon file where the plug-in exists; the display reads either by content.
    const char* format = QImageWriter::supportedImageFormats().contains("ico") ? "ICO" : "PNG";
    if (!image.save(&buffer, format))
        data.clear();
    return data;
}

}  // namespace

QString ExtensionKey(const QString& fileName)
{
    // suffix() is the part after the last dot, so "a.tar.GZ" gives "gz". The check below keeps
    // only ASCII letters and digits, so the key can never carry a path separator into the file
    // name.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty() || suffix.size() > kMaxExtension)
        return {};
    for (const QChar c : suffix)
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return {};
    return suffix;
}

QImage Draw(const QString& extension)
{
    QImage image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The page.
    QPainterPath page;
    page.moveTo(5.5, 1.5);
    page.lineTo(20.5, 1.5);
    page.lineTo(27.5, 8.5);
    page.lineTo(27.5, 30.5);
    page.lineTo(5.5, 30.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // The folded corner.
    QPainterPath fold;
    fold.moveTo(20.5, 1.5);
    fold.lineTo(20.5, 8.5);
    fold.lineTo(27.5, 8.5);
    fold.closeSubpath();
    p.setBrush(QColor(0xDD, 0xDD, 0xDD));
    p.drawPath(fold);
    // A band in a colour of the extension, so kinds tell apart at a glance.
    const uint hue = qHash(extension) % 360;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(int(hue), 160, 200));
    p.drawRect(QRectF(2, 17, 24, 10));
    QFont font;
    // At most four characters are printed. For example, "docx" shows "DOCX" in the 7-pixel font
    // and "pdf" shows "PDF" in the 9-pixel one.
    font.setPixelSize(extension.size() <= 3 ? 9 : 7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 17, 24, 10), Qt::AlignCenter, extension.left(4).toUpper());
    p.end();
    return image;
}

QString IconFile(const QString& folder, const QString& fileName)
{
    const QString key = ExtensionKey(fileName);
    if (key.isEmpty() || folder.isEmpty())
        return {};
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString path = dir + key + QStringLiteral(".ICO");
    // An existing file is reused as it is, so a picture is made once per extension and folder.
    if (QFileInfo(path).isFile())
        return path;
    QImage image = FromTheme(fileName);
    if (image.isNull())
        image = Draw(key);
    const QByteArray data = Encode(image);
    // QSaveFile replaces the target only on commit, so a failed write leaves no partial picture at
    // the path.
    QSaveFile file(path);
    if (data.isEmpty() || !QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() ||
        !file.commit())
        return {};
    return path;
}

}  // namespace FileTypeIcon
