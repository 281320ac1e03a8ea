#include "GXUtils.h"

#include "platform/IniFile.h"

QString ReadIniString(const QString& fileName, const QString& section, const QString& key, const QString& def)
{
    return TIniFile(fileName).ReadString(section, key, def);
}

bool WriteIniString(const QString& fileName, const QString& section, const QString& key, const QString& value)
{
    return TIniFile(fileName).WriteString(section, key, value);
}
