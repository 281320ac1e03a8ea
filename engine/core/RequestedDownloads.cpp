#include "engine/core/RequestedDownloads.h"

#include "platform/SafeLeafName.h"

namespace {

// Compared as the leaf name a received file would get, without regard to case.
QString Key(const QString& name) { return SafeLeafName(name).toCaseFolded(); }

}  // namespace

void TRequestedDownloads::Remember(const QString& fileName)
{
    const QString key = Key(fileName);
    if (!key.isEmpty())
        fAsked << key;
}

bool TRequestedDownloads::Take(const QString& offered)
{
    const QString key = Key(offered);
    return !key.isEmpty() && fAsked.removeOne(key);
}
