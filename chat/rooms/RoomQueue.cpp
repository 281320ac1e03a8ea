/*
 * Keeps the queue as a vector in arrival order. Every lookup compares logins without regard to
 * case, so Join, Rebuild and Grant never hold two entries for one login.
 */
#include "chat/rooms/RoomQueue.h"

TRoomTaxis* TRoomQueue::FindMutable(const QString& login)
{
    for (TRoomTaxis& e : fEntries)
        if (e.Login.compare(login, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

const TRoomTaxis* TRoomQueue::Find(const QString& login) const
{
    return const_cast<TRoomQueue*>(this)->FindMutable(login);
}

QString TRoomQueue::LoginInSlot(int slot) const
{
    for (const TRoomTaxis& e : fEntries)
        if (slot > 0 && e.Slot == slot)
            return e.Login;
    return QString();
}

void TRoomQueue::Rebuild(const std::vector<RoomRules::TQueueLine>& lines)
{
    fEntries.clear();
    // A later duplicate of a login in the record is skipped; the first line wins.
    for (const RoomRules::TQueueLine& l : lines)
        if (!FindMutable(l.Login))
            fEntries.push_back({l.Login, l.Seconds, l.Slot, false});
}

bool TRoomQueue::Join(const QString& login)
{
    if (login.isEmpty() || FindMutable(login))
        return false;
    fEntries.push_back({login, 0, 0, false});
    return true;
}

bool TRoomQueue::Grant(const QString& login, int minutes, int slot)
{
    slot = RoomRules::ValidSlot(slot);
    TRoomTaxis* e = FindMutable(login);
    const bool added = !e;
    if (added) {
        fEntries.push_back({login, 0, 0, false});
        e = &fEntries.back();
    }
    // A slot outside 1..6 leaves an existing entry as it was, whether granted or waiting.
    if (slot == 0)
        return added;
    e->Seconds = std::max(0, minutes) * 60;
    e->Slot = slot;
    e->Counted = false;
    return added;
}

std::optional<TRoomTaxis> TRoomQueue::Drop(const QString& login)
{
    for (auto it = fEntries.begin(); it != fEntries.end(); ++it)
        if (it->Login.compare(login, Qt::CaseInsensitive) == 0) {
            // The entry is copied out before the erase, so the caller still gets its slot and
            // time.
            TRoomTaxis gone = *it;
            fEntries.erase(it);
            return gone;
        }
    return std::nullopt;
}

std::vector<TRoomTaxis> TRoomQueue::Tick()
{
    for (TRoomTaxis& e : fEntries)
        if (e.Seconds - 1 >= 0) {
            --e.Seconds;
            e.Counted = true;
        }
    std::vector<TRoomTaxis> expired;
    for (auto it = fEntries.begin(); it != fEntries.end();) {
        // A granted entry expires on the tick that brings it to 0. One granted with 0 minutes
        // leaves at the very next tick.
        if (it->Seconds == 0 && it->Slot > 0) {
            expired.push_back(*it);
            it = fEntries.erase(it);
        } else {
            ++it;
        }
    }
    return expired;
}
