/*
 * Reads and writes one attribute of a chat's element in a small XML file of the user folder, first
 * seeding that file from the program folder's copy when the user has none. ReadValue and
 * WriteValue each load the whole document afresh, so nothing is kept between calls; WriteValue
 * saves the whole document back.
 */
#include "chat/looks/ChatLooks.h"

#include "platform/FileSetAside.h"
#include "platform/XmlFile.h"

#include <QFile>
#include <QFileInfo>

namespace ChatLooks {

QString ChatKey(bool team, const QString& login, int teamId)
{
    // For example, team 12 gives "T12" and login "12" gives "U12", so a team and a user never
    // share a key.
    return team ? QStringLiteral("T") + QString::number(teamId) : QStringLiteral("U") + login;
}

QString UserFile(const QString& userFolder, const QString& programFolder, const QString& name)
{
    const QString file = userFolder + name;
    // A failed copy is not reported; the path is returned either way, and reading it then yields
    // false.
    if (!QFileInfo::exists(file) && QFileInfo::exists(programFolder + name))
        QFile::copy(programFolder + name, file);
    return file;
}

bool ReadValue(const QString& file, const QString& key, const QString& attribute, QString* value)
{
    QDomDocument doc;
    if (!LoadXmlFile(file, doc))
        return false;
    const QDomElement e = doc.documentElement().firstChildElement(key);
    if (e.isNull())
        return false;
    *value = e.attribute(attribute);
    return true;
}

bool WriteValue(const QString& file, const QString& key, const QString& attribute, const QString& value)
{
    QDomDocument doc;
    if (!LoadXmlFile(file, doc) || doc.documentElement().isNull()) {
        // A missing or broken file starts again with an empty document; the
        // broken one is kept, and a file that cannot be set aside is left alone.
        if (QFileInfo::exists(file) && SetFileAsideAndTell(file).isEmpty())
            return false;
        doc = QDomDocument();
        // The new root takes the file's name without its extension, for example "WindowColors" for
        // WindowColors.XML.
        doc.appendChild(doc.createElement(QFileInfo(file).completeBaseName()));
    }
    QDomElement e = doc.documentElement().firstChildElement(key);
    if (e.isNull())
        e = doc.documentElement().appendChild(doc.createElement(key)).toElement();
    e.setAttribute(attribute, value);
    return SaveXmlFile(file, doc);
}

}  // namespace ChatLooks
