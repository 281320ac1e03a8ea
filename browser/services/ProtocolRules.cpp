/*
 * Window-free helpers for protocol commands: each takes strings and returns a string, number or
 * flag, so it can be checked on its own.
 */
#include "ProtocolRules.h"

#include "DataUtils.h"
#include "engine/crypto/AesCipher.h"
#include "platform/AnsiText.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/WebParams.h"

#include <QUrl>

int ProtocolAction(const QString& command)
{
    const QString value = ExtractAfterKey(QStringLiteral("action="), command);
    bool ok = false;
    const int action = value.toInt(&ok);
    // For example "action=7" gives 7, while "action=-2" and "action=x" both give -1.
    return ok && action >= 0 ? action : -1;
}

bool ProtocolActionAllowed(TCommandSource source)
{
    return source != TCommandSource::UnclickedPage;
}

bool IsOpenableWebAddress(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString CommandTextFromUrl(const QString& url)
{
    // Undo only escapes of bytes >= 0x80 (UTF-8 sequences); "%40" and the like stay.
    const QByteArray in = url.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // i + 2 < size requires both hex digits to be present; a '%' among the last two bytes is
        // copied as it is.
        if (in[i] == '%' && i + 2 < in.size()) {
            bool ok = false;
            const int b = in.mid(i + 1, 2).toInt(&ok, 16);
            // For example "%E4%BD%A0" becomes three raw bytes that are read as UTF-8 at the end,
            // while "%20" stays as written.
            if (ok && b >= 0x80) {
                out += char(b);
                i += 2;
                continue;
            }
        }
        out += in[i];
    }
    return QString::fromUtf8(out);
}

QString OtherIMLink(const QString& linkTemplate, const QString& cipheredId)
{
    if (linkTemplate.isEmpty() || cipheredId.isEmpty())
        return QString();
    QString plain;
    try {
        // Any exception while deciphering gives an empty link, as does an empty Base64 result.
        plain = AESDecyptStr(cipheredId, OtherIMKey);
    } catch (...) {
        return QString();
    }
    const QString id = DecodeBase64(plain);
    if (id.isEmpty())
        return QString();
    const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(id));
    QString link = linkTemplate;
    const int at = link.indexOf(QLatin1String("%s"));
    // A template without "%s" is returned unchanged; only the first placeholder is replaced.
    if (at < 0)
        return link;
    return link.replace(at, 2, escaped);
}

QString FavoriteItemCaption(const QString& title)
{
    // Length is counted in ANSI bytes, so a title of 30 two-byte characters (60 bytes) becomes its
    // first 20 bytes followed by "...".
    if (AnsiLength(title) <= 40)
        return title;
    return AnsiLeft(title, 20) + QStringLiteral("...");
}

QString RecommendationText(const QString& title, const QString& address)
{
    return QStringLiteral("“") + title + QStringLiteral("”：") + address;
}

QString AboutPageAddress(const QString& base, const QString& address, const QString& title)
{
    return base + QStringLiteral("url=") + EncodeUrlParam(address) + QStringLiteral("&title=") + EncodeUrlParam(title);
}
