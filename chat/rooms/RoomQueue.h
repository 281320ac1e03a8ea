#pragma once
// The microphone queue of the room window: entries in arrival order, found
// by login without regard to case. Waiting entries have no slot; granted
// ones count their seconds down once a tick.
#include "chat/rooms/RoomRules.h"

#include <QString>
#include <optional>
#include <vector>

struct TRoomTaxis {
    QString Login;
    int Seconds = 0;  // speaking time left; 0 while waiting
    int Slot = 0;     // 1..6; 0 while waiting
    bool Counted = false;  // the time column shows hh:mm:ss (after a tick)
};

class TRoomQueue {
public:
    const std::vector<TRoomTaxis>& Entries() const { return fEntries; }
    int Count() const { return int(fEntries.size()); }
    const TRoomTaxis* Find(const QString& login) const;
    // The login of the entry in the slot, empty when none.
    QString LoginInSlot(int slot) const;

    void Rebuild(const std::vector<RoomRules::TQueueLine>& lines);
    void Clear() { fEntries.clear(); }
    // A login already queued changes nothing (false).
    bool Join(const QString& login);
    // The grant of a slot for minutes; true when the login was not queued.
    // A slot outside 1..6 grants nothing (the entry stays or is added waiting).
    bool Grant(const QString& login, int minutes, int slot);
    std::optional<TRoomTaxis> Drop(const QString& login);
    // One second of the countdown; returns the granted entries that reached
    // 0 and were taken out.
    std::vector<TRoomTaxis> Tick();

private:
    TRoomTaxis* FindMutable(const QString& login);
    std::vector<TRoomTaxis> fEntries;
};
