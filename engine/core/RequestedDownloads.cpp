#include "engine/core/RequestedDownloads.h"

#include "platform/SafeLeafName.h"

#include <QStringList>
#include <QVariant>

namespace {

const char* const kProperty = "qxRequestedDownloads";

// Compared as the leaf name a received file would get, without regard to case.
QString Key(const QString& name) { return SafeLeafName(name).toCaseFolded(); }

}  // namespace

namespace RequestedDownloads {

void Remember(QObject& engine, const QString& fileName)
{
    const QString key = Key(fileName);
    if (key.isEmpty())
        return;
    QStringList asked = engine.property(kProperty).toStringList();
    asked << key;
    engine.setProperty(kProperty, asked);
}

bool Take(QObject& engine, const QString& offered)
{
    QStringList asked = engine.property(kProperty).toStringList();
    const QString key = Key(offered);
    if (key.isEmpty() || !asked.removeOne(key))
        return false;
    engine.setProperty(kProperty, asked);
    return true;
}

void Forget(QObject& engine) { engine.setProperty(kProperty, QVariant()); }

}  // namespace RequestedDownloads
