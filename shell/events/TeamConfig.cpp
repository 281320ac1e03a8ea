/*
 * Reads and records, per team number, whether the user blocks that team's messages. The file is
 * XML whose items are told apart by namespace. Reading never writes, and writing replaces an
 * unreadable file with a fresh one.
 */
#include "TeamConfig.h"

#include "platform/FileSetAside.h"
#include "platform/XmlFile.h"

#include <QDomDocument>
#include <QFile>

namespace TeamConfig {

namespace {

const QString kRootNamespace = QStringLiteral("QXStopteams");

QDomElement FindItem(const QDomElement& root, int teamId)
{
    const QString ns = QString::number(teamId);
    // Returns the first child whose local name is Item and whose namespace URI is the team number
    // as decimal text, e.g. "42" for team 42.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == QLatin1String("Item") && e.namespaceURI() == ns)
            return e;
    return QDomElement();
}

bool ReadBool(const QString& text, bool& value)
{
    const QString t = text.trimmed();
    // Only true and false in any letter case, or 1 and 0, read as Booleans; spaces around them are
    // ignored.
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) {
        value = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

QDomDocument NewDocument()
{
    QDomDocument doc;
    doc.appendChild(doc.createElementNS(kRootNamespace, QStringLiteral("StopTeams")));
    return doc;
}

}  // namespace

QString FileName(const QString& userFolder)
{
    return userFolder + QStringLiteral("TeamConfig.xml");
}

bool ReadTeamStopped(const QString& file, int teamId, bool& stopped)
{
    if (!QFile::exists(file)) {
        stopped = false;
        return true;
    }
    QDomDocument doc;
    if (!LoadXmlFileNS(file, doc))
        return false;
    const QDomElement item = FindItem(doc.documentElement(), teamId);
    if (item.isNull()) {
        stopped = false;
        return true;
    }
    bool value = false;
    // The attribute name must match the one SetTeamStopped writes. A missing or unreadable flag
    // fails instead of reading as false.
    if (!item.hasAttribute(QStringLiteral("Stoped")) || !ReadBool(item.attribute(QStringLiteral("Stoped")), value))
        return false;
    stopped = value;
    return true;
}

bool SetTeamStopped(const QString& file, int teamId, bool stopped, QString* error)
{
    QDomDocument doc;
    if (QFile::exists(file)) {
        QString why;
        if (!LoadXmlFileNS(file, doc, &why) || doc.documentElement().isNull()) {
            // Keep what the damaged file held for the user; start again beside it.
            if (SetFileAsideAndTell(file, QString(), error).isEmpty())
                return false;
            doc = NewDocument();
        }
    } else {
        doc = NewDocument();
    }
    QDomElement root = doc.documentElement();
    QDomElement item = FindItem(root, teamId);
    if (item.isNull()) {
        // A new item for a team not seen before, namespaced by its number so that FindItem finds
        // it next time.
        item = doc.createElementNS(QString::number(teamId), QStringLiteral("Item"));
        root.appendChild(item);
    }
    item.setAttribute(QStringLiteral("Stoped"), stopped ? QStringLiteral("true") : QStringLiteral("false"));
    return SaveXmlFileNS(file, doc, error);
}

}  // namespace TeamConfig
