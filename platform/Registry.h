#pragma once
// In place of the Windows registry: an INI store under the user's config
// folder (~/.config/Quorvix/registry.ini, or $QX_REGISTRY_FILE), keyed by the
// registry path, e.g. Registry().WriteString("HKCU\\Software\\...\\Run", "QXIM", path).
// Where Linux has a real equivalent, callers also write that (see AutoStart).
#include <QString>
#include <QStringList>

class Registry {
public:
    Registry();
    explicit Registry(const QString& storeFile);

    QString ReadString(const QString& path, const QString& name, const QString& def = QString()) const;
    bool WriteString(const QString& path, const QString& name, const QString& value);
    bool ValueExists(const QString& path, const QString& name) const;
    bool DeleteValue(const QString& path, const QString& name);
    QStringList ValueNames(const QString& path) const;
    // Removes the key with its values and subkeys; true also when it did not exist.
    bool DeleteKey(const QString& path);
    const QString& StoreFile() const { return fStore; }

private:
    QString fStore;
};
