#include "Registry.h"

#include "IniFile.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString DefaultStore()
{
    const QString env = qEnvironmentVariable("QX_REGISTRY_FILE");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quorvix/registry.ini");
}

// The unnamed (default) value of a key.
QString KeyName(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("@") : name;
}

}  // namespace

Registry::Registry() : fStore(DefaultStore()) {}

Registry::Registry(const QString& storeFile) : fStore(storeFile) {}

QString Registry::ReadString(const QString& path, const QString& name, const QString& def) const
{
    return TIniFile(fStore).ReadString(path, KeyName(name), def);
}

bool Registry::WriteString(const QString& path, const QString& name, const QString& value)
{
    // Quoted, so the profile reader's trimming and quote stripping give back
    // exactly what was written (spaces and quotes included).
    return TIniFile(fStore).WriteString(path, KeyName(name), u'"' + value + u'"');
}

bool Registry::ValueExists(const QString& path, const QString& name) const
{
    return TIniFile(fStore).ValueExists(path, KeyName(name));
}

bool Registry::DeleteValue(const QString& path, const QString& name)
{
    return TIniFile(fStore).DeleteKey(path, KeyName(name));
}

QStringList Registry::ValueNames(const QString& path) const
{
    QStringList names = TIniFile(fStore).ReadSection(path);
    for (QString& n : names)
        if (n == QLatin1String("@"))
            n.clear();
    return names;
}

bool Registry::DeleteKey(const QString& path)
{
    TIniFile ini(fStore);
    const QString below = path + u'\\';
    bool ok = true;
    for (const QString& section : ini.ReadSections())
        if (section.compare(path, Qt::CaseInsensitive) == 0 || section.startsWith(below, Qt::CaseInsensitive))
            ok = ini.EraseSection(section) && ok;
    return ok;
}
