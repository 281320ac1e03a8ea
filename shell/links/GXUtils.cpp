#include "shell/links/GXUtils.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QStandardPaths>

bool IsDotOrDotDot(const QString& name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

QString GetSpecialFolderPath(int csidl)
{
    // Qt reads the XDG variables and user-dirs.dirs on every call, so a changed
    // environment (tests, a session started later) is seen at once.
    QStandardPaths::StandardLocation location;
    switch (csidl) {
    case CSIDL_DESKTOP:
        location = QStandardPaths::DesktopLocation;
        break;
    case CSIDL_PROGRAMS:
        location = QStandardPaths::ApplicationsLocation;
        break;
    default:
        return QString();
    }
    return QDir::cleanPath(QStandardPaths::writableLocation(location));
}

QString ReadIniString(const QString& fileName, const QString& section, const QString& key, const QString& def)
{
    return TIniFile(fileName).ReadString(section, key, def);
}

bool WriteIniString(const QString& fileName, const QString& section, const QString& key, const QString& value)
{
    return TIniFile(fileName).WriteString(section, key, value);
}
