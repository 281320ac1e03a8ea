#pragma once
// Chat messages kept for users who were offline when they were sent, in the
// order they came, until they have been handed to the user's next session.
// Their table lives in the account store's database, so a restart of the
// stand-in loses none of them.
#include "standin/handlers/RelayService.h"

#include <QString>
#include <cstdint>
#include <vector>

class TAccountStore;

class TOfflineMessageStore {
public:
    struct Waiting {
        int64_t Seq = 0;  // removes it once delivered
        TRelayedPacket Packet;
    };

    explicit TOfflineMessageStore(TAccountStore& accounts);

    void Add(const QString& addressee, const TRelayedPacket& packet);
    // Every packet kept for the login, oldest first; they stay until removed.
    std::vector<Waiting> WaitingFor(const QString& addressee) const;
    void Remove(int64_t seq);
    int Count(const QString& addressee) const;

private:
    TAccountStore& fAccounts;
};
