/*
 * Keeps per-user XML logs of addresses under root/onlineshare/<user>/: one file per day for
 * shares, one per day for introductions, and Supported.xml for votes. The Is functions look an
 * address up by its Base64 form in the xmlns attribute of the root's Item children. The Add
 * functions append such an item and, for a new file, create a root element chosen by the file
 * name. Add appends even when the address is already listed; the matching Is function tells
 * whether it is.
 */
#include "ShareLogs.h"

#include "platform/XmlFile.h"
#include "suite/links/WebParams.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

namespace {

QString UserFolder(const QString& root, const QString& userId)
{
    return root + QStringLiteral("onlineshare/") + userId + QLatin1Char('/');
}

QString DayName(const QDate& day)
{
    // Month and day are not zero-padded, so the names have no fixed width.
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

bool IsVoteLog(const QString& file)
{
    // Recognised only by file name; it decides the root element and namespace of a new log.
    return QFileInfo(file).fileName() == QLatin1String("Supported.xml");
}

}  // namespace

QString GetShareLogFileName(const QString& root, const QString& userId, const QDate& day)
{
    return UserFolder(root, userId) + DayName(day) + QStringLiteral(".xml");
}

QString GetIntroduceLogFileName(const QString& root, const QString& userId, const QDate& day)
{
    return UserFolder(root, userId) + DayName(day) + QStringLiteral("_Intoduced.xml");
}

QString GetSupportLogFileName(const QString& root, const QString& userId)
{
    return UserFolder(root, userId) + QStringLiteral("Supported.xml");
}

// Votes of both kinds go to the same Supported.xml file.
QString GetUnSupportLogFileName(const QString& root, const QString& userId)
{
    return GetSupportLogFileName(root, userId);
}

bool UrlLogHasItem(const QString& file, const QString& address)
{
    // A missing log means the address has not been recorded.
    if (!QFileInfo::exists(file))
        return false;
    QDomDocument doc;
    // A log that exists but does not parse, or has no root element, counts as already holding the
    // address.
    if (!LoadXmlFile(file, doc) || doc.documentElement().isNull())
        return true;
    // Compared with the same Base64 text that AppendUrlLogItem stores in each item's xmlns
    // attribute.
    const QString key = EncodeBase64(address);
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == QLatin1String("Item") && e.attribute(QStringLiteral("xmlns")) == key)
            return true;
    return false;
}

bool AppendUrlLogItem(const QString& file, const QString& address)
{
    const QFileInfo info(file);
    const QDir userDir = info.dir();
    // One level only: the user's folder inside an existing "onlineshare".
    if (!userDir.exists() && !QDir(QFileInfo(userDir.absolutePath()).absolutePath()).mkdir(userDir.dirName()))
        return false;
    QDomDocument doc;
    if (info.exists()) {
        // An existing log that cannot be read is left untouched rather than replaced by a fresh
        // one.
        if (!LoadXmlFile(file, doc) || doc.documentElement().isNull())
            return false;
    } else {
        QDomElement root = doc.createElement(IsVoteLog(file) ? QStringLiteral("URLS") : QStringLiteral("URLShare"));
        root.setAttribute(QStringLiteral("xmlns"), IsVoteLog(file) ? QStringLiteral("GXURLs") : QStringLiteral("GXURLShare"));
        doc.appendChild(root);
    }
    QDomElement item = doc.createElement(QStringLiteral("Item"));
    item.setAttribute(QStringLiteral("xmlns"), EncodeBase64(address));
    doc.documentElement().appendChild(item);
    // The whole document is rewritten as UTF-8 on every append.
    return SaveXmlFileUtf8(file, doc);
}

bool IsUrlSharedToday(const QString& root, const QString& userId, const QString& address)
{
    return UrlLogHasItem(GetShareLogFileName(root, userId), address);
}

bool IsUrlIntroducedToday(const QString& root, const QString& userId, const QString& address)
{
    return UrlLogHasItem(GetIntroduceLogFileName(root, userId), address);
}

bool IsUrlSupported(const QString& root, const QString& userId, const QString& address)
{
    return UrlLogHasItem(GetSupportLogFileName(root, userId), address);
}

bool IsUrlUnSupported(const QString& root, const QString& userId, const QString& address)
{
    return UrlLogHasItem(GetUnSupportLogFileName(root, userId), address);
}

// The result of AppendUrlLogItem is dropped, so a failed write is not reported to the caller.
void AddSharedUrl(const QString& root, const QString& userId, const QString& address)
{
    AppendUrlLogItem(GetShareLogFileName(root, userId), address);
}

void AddIntroducedUrl(const QString& root, const QString& userId, const QString& address)
{
    AppendUrlLogItem(GetIntroduceLogFileName(root, userId), address);
}

void AddSupportedUrl(const QString& root, const QString& userId, const QString& address)
{
    AppendUrlLogItem(GetSupportLogFileName(root, userId), address);
}

void AddUnSupportedUrl(const QString& root, const QString& userId, const QString& address)
{
    AppendUrlLogItem(GetUnSupportLogFileName(root, userId), address);
}
