#pragma once
// Chat messages kept for users who were offline when they were sent, in the
// order they came, until the user's next login takes them. Kept in memory:
// the stand-in forgets them when it stops.
#include "standin/handlers/RelayService.h"

#include <QHash>
#include <QList>
#include <QString>

class TOfflineMessageStore {
public:
    void Add(const QString& addressee, const TRelayedPacket& packet);
    // Every packet kept for the login, oldest first; they are gone afterwards.
    QList<TRelayedPacket> Take(const QString& addressee);
    int Count(const QString& addressee) const;

private:
    QHash<QString, QList<TRelayedPacket>> fPackets;  // by case-folded login
};
