/*
 * Holds the transfer rules and texts that need no display or network. These cover size, speed and
 * progress wording, which incoming files are refused at once or may not be uploaded, what counts
 * as a picture code or picture file, and the link commands of transfer blocks. PathLink and
 * ParseLinkCommand work as a pair. PathLink encodes a path into a relative command link;
 * ParseLinkCommand strips the page's address decorations, picks the command by prefix and decodes
 * the path back.
 */
#include "chat/transfer/TransferRules.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace TransferRules {

QString SizeText(int64_t size)
{
    // Sizes use 1024-based units. 1536 gives "1 KB" (whole kilobytes, truncated), exactly 1048576
    // gives "1024 KB", and one byte more gives "1.0 MB".
    if (size > 1048576)
        return QString::asprintf("%0.1f MB", double(size) / 1048576.0);
    if (size <= 1024)
        return QString::number(size) + QStringLiteral(" 字节");
    return QString::number(size / 1024) + QStringLiteral(" KB");
}

QString SpeedText(int64_t bytesPerSecond)
{
    // Speeds use 1000-based units, unlike SizeText: 1500 gives "1.5 KB/秒" and 1000000 gives
    // "1000.0 KB/秒".
    if (bytesPerSecond >= 1000001)
        return QString::asprintf("%0.1f MB/", double(bytesPerSecond) / 1000000.0) + QStringLiteral("秒");
    if (bytesPerSecond <= 1000)
        return QString::number(bytesPerSecond) + QStringLiteral(" 字节/秒");
    return QString::asprintf("%0.1f KB/", double(bytesPerSecond) / 1000.0) + QStringLiteral("秒");
}

QString AmountText(int64_t bytes)
{
    if (bytes <= 1000)
        return QString::number(bytes) + QStringLiteral(" 字节");
    return QString::number(bytes / 1024) + QStringLiteral(" KB");
}

QString ProgressText(int64_t done, int64_t size, int64_t bytesPerSecond)
{
    // done is held between 0 and size, so for a nonnegative size the remaining amount is never
    // negative. For example, done 3000 of 2048 reads as all done with nothing left.
    done = std::clamp<int64_t>(done, 0, std::max<int64_t>(size, 0));
    return QStringLiteral("已传输 ") + AmountText(done) + QStringLiteral("，剩余 ") + AmountText(size - done) +
           QStringLiteral("，速度 ") + SpeedText(bytesPerSecond);
}

int ProgressPercent(int64_t done, int64_t size)
{
    if (size <= 0)
        return 0;
    // Truncates, so 999 of 1000 shows 99, and only a complete transfer shows 100.
    return int(std::clamp<int64_t>(done, 0, size) * 100 / size);
}

bool IsRunnable(const QString& path)
{
    static const QStringList runnable = {QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("desktop"),
                                         QStringLiteral("sh"), QStringLiteral("run"), QStringLiteral("appimage"),
                                         QStringLiteral("jar")};
    const QFileInfo info(path);
    if (runnable.contains(info.suffix().toLower()))
        return true;
    // A file without a listed suffix still counts as runnable if it exists and has any execute bit
    // set.
    return info.isFile() && (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
}

bool DeclinedAtOnce(int safeLevel, const QString& fileName)
{
    // High refuses every file, Middle refuses only runnable ones, and any other level refuses
    // none.
    if (safeLevel == High)
        return true;
    return safeLevel == Middle && IsRunnable(fileName);
}

bool RefusedForUpload(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    return ext == QLatin1String("exe") || ext == QLatin1String("bat") || ext == QLatin1String("cmd");
}

bool IsPictureCode(const QString& code)
{
    // Exactly 32 hex digits, in either case. These codes reach file patterns in Pictures, so
    // nothing else may pass.
    return code.size() == 32 && std::all_of(code.begin(), code.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
           });
}

bool IsPictureFileName(const QString& fileName)
{
    static const QStringList pictures = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("gif")};
    return pictures.contains(QFileInfo(fileName).suffix().toLower());
}

QString ExtractLinkId(const QString& text)
{
    const int at = text.indexOf(QLatin1Char('_'));
    // Splits at the first underscore only: "TFAccept_k_1" gives "k_1", and text without an
    // underscore is returned whole.
    return at < 0 ? text : text.mid(at + 1);
}

TLinkCommand ParseLinkCommand(const QString& url, const QString& baseUrl)
{
    TLinkCommand c;
    QString text = url;
    if (!baseUrl.isEmpty() && text.startsWith(baseUrl))
        text = text.mid(baseUrl.size());
    if (text.startsWith(QLatin1String("./")))
        text = text.mid(2);
    // Removes every occurrence, not only a prefix. An encoded path is never affected, because
    // PathLink percent-encodes ':'.
    text.remove(QStringLiteral("about:blank"), Qt::CaseInsensitive);
    text = text.trimmed();
    text.remove(QStringLiteral("about:"), Qt::CaseInsensitive);
    text = text.trimmed();
    c.Text = text;
    c.Id = ExtractLinkId(text);
    // PopMenu must match the whole text. The table below matches by prefix, case-insensitively,
    // and no name in it is a prefix of another, so table order never decides between them. Text
    // that matches nothing keeps the default Kind.
    if (text.compare(QLatin1String("PopMenu"), Qt::CaseInsensitive) == 0) {
        c.Kind = Command::PopMenu;
        return c;
    }
    static const std::pair<const char*, Command> table[] = {
        {"FaceMenu", Command::FaceMenu},   {"TFSendLeaveFile", Command::TFSendLeaveFile},
        {"TFCancel", Command::TFCancel},   {"TFSaveAs", Command::TFSaveAs},
        {"TFAccept", Command::TFAccept},   {"TFDecline", Command::TFDecline},
        {"TFStop", Command::TFStop},       {"File://_", Command::OpenFile},
        {"Path://_", Command::ShowInFolder}, {"LFCancel", Command::LFCancel},
        {"LFSaveAs", Command::LFSaveAs},   {"LFAccept", Command::LFAccept},
        {"LFDecline", Command::LFDecline}, {"LFRefused", Command::LFRefused},
        {"LFStop", Command::LFStop}};
    for (const auto& [name, kind] : table) {
        if (text.startsWith(QLatin1String(name), Qt::CaseInsensitive)) {
            c.Kind = kind;
            break;
        }
    }
    if (c.Kind == Command::OpenFile || c.Kind == Command::ShowInFolder)
        c.Id = QUrl::fromPercentEncoding(c.Id.toUtf8());
    return c;
}

// Everything except unreserved characters and '/' is encoded, so spaces, ':' and non-ASCII names
// come through the link, the trimming and the about: removal intact.
QString PathLink(const QString& command, const QString& path)
{
    // Relative to the document, like the other commands: the page engine
    // refuses navigations to "about:" addresses other than the blank page.
    return QStringLiteral("./") + command + QStringLiteral("_") +
           QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

}  // namespace TransferRules
