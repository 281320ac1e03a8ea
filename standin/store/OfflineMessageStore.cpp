#include "OfflineMessageStore.h"

void TOfflineMessageStore::Add(const QString& addressee, const TRelayedPacket& packet)
{
    fPackets[addressee.toCaseFolded()].append(packet);
}

QList<TRelayedPacket> TOfflineMessageStore::Take(const QString& addressee)
{
    return fPackets.take(addressee.toCaseFolded());
}

int TOfflineMessageStore::Count(const QString& addressee) const
{
    return int(fPackets.value(addressee.toCaseFolded()).size());
}
