#include "Registry.h"

#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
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

// Both programs change the store: each change reads, modifies and rewrites the
// whole file, so changes are serialised between processes by a lock file beside it.
class TStoreLock {
public:
    explicit TStoreLock(const QString& store) : fLock(store + QStringLiteral(".lock"))
    {
        QDir().mkpath(QFileInfo(store).absolutePath());
        fLock.setStaleLockTime(10000);
        fLock.tryLock(10000);  // a store that cannot be locked is still written
    }

private:
    QLockFile fLock;
};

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
    TStoreLock lock(fStore);
    return TIniFile(fStore).WriteString(path, KeyName(name), u'"' + value + u'"');
}

bool Registry::ValueExists(const QString& path, const QString& name) const
{
    return TIniFile(fStore).ValueExists(path, KeyName(name));
}

bool Registry::DeleteValue(const QString& path, const QString& name)
{
    TStoreLock lock(fStore);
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
    TStoreLock lock(fStore);
    TIniFile ini(fStore);
    const QString below = path + u'\\';
    bool ok = true;
    for (const QString& section : ini.ReadSections())
        if (section.compare(path, Qt::CaseInsensitive) == 0 || section.startsWith(below, Qt::CaseInsensitive))
            ok = ini.EraseSection(section) && ok;
    return ok;
}
