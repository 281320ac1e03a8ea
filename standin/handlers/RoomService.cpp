/*
 * Runs chat rooms on the server: entering and leaving, room chat with its two control texts,
 * settings, invitations and the microphone queue. Rooms live in fRooms under LoginKey of their
 * code, and fRoomOf maps each member's key to its room's key. Enter, RemoveMember and CloseRoom
 * update both maps together, so a user is in at most one room. Queue entries wait with slot 0
 * until GrantNext gives them a slot from 1 to 6 and a voice port. A timer runs Sweep, which drops
 * silent waiters and speakers whose turn has run out.
 */
#include "RoomService.h"
#include "standin/store/LoginKey.h"

#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/voicehub/VoiceHubs.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

namespace {

const QString kLineEnd = QStringLiteral("\n");
const QString kFullRights = QStringLiteral("1,2,3,4,5");
const QString kRemoveRoom = QStringLiteral("[RemoveRoom]");
const QString kRemoveUser = QStringLiteral("[RemoveUser],");

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

TPacketWriter LoginAndByte(uint8_t code, const QString& login, uint8_t value)
{
    TPacketWriter w(code, 32);
    w.WriteShortText(login, "login");
    w.WriteByte(value, "byte");
    return w;
}

TPacketWriter LoginOnly(uint8_t code, const QString& login)
{
    TPacketWriter w(code, 32);
    w.WriteShortText(login, "login");
    return w;
}

}  // namespace

TRoomService::TRoomService(TStandinServer& server, TAccountStore& accounts, TLoginService& login)
    : fServer(server), fAccounts(accounts), fLogin(login), fVoiceHubs(std::make_unique<TVoiceHubs>())
{
    Install();
    // Sweep runs every second by default; SetSweepInterval restarts the timer with another period.
    QObject::connect(&fSweep, &QTimer::timeout, [this] { Sweep(); });
    fSweep.start(1000);
}

TRoomService::~TRoomService() { fSweep.stop(); }

void TRoomService::SetSweepInterval(int ms) { fSweep.start(ms); }

bool TRoomService::Online(const TStandinSession& s) const { return fLogin.OnlineSession(s.LoginName) == &s; }

void TRoomService::Install()
{
    // on passes the body to the handler and bare ignores it; both drop frames from a session that
    // is not the live one of its login.
    auto on = [this](uint8_t code, void (TRoomService::*fn)(TStandinSession&, TPacketReader&)) {
        fServer.SetHandler(code, [this, fn](TStandinSession& s, TPacketReader& body) {
            if (Online(s))
                (this->*fn)(s, body);
        });
    };
    auto bare = [this](uint8_t code, void (TRoomService::*fn)(TStandinSession&)) {
        fServer.SetHandler(code, [this, fn](TStandinSession& s, TPacketReader&) {
            if (Online(s))
                (this->*fn)(s);
        });
    };
    on(QxCmd::EnterRoom, &TRoomService::Enter);
    on(QxCmd::LeaveRoom, &TRoomService::Leave);
    on(QxCmd::SendRoomMessage, &TRoomService::Chat);
    bare(QxCmd::JoinMicrophoneQueue, &TRoomService::JoinQueue);
    bare(QxCmd::MicrophoneQueueCheck, &TRoomService::CheckQueue);
    bare(QxCmd::GiveMicrophoneBack, &TRoomService::DropQueue);
    on(QxCmd::RoomSettings, &TRoomService::Settings);
    on(QxCmd::RoomInvitation, &TRoomService::Invite);
    on(QxCmd::RoomInvitationRefused, &TRoomService::Reject);
}

// ---- Look-ups ----

TRoomService::Room* TRoomService::Find(const QString& code)
{
    const auto it = fRooms.find(LoginKey(code));
    return it == fRooms.end() ? nullptr : &it->second;
}

TRoomService::Room* TRoomService::RoomOf(const QString& login)
{
    const auto code = fRoomOf.constFind(LoginKey(login));
    return code == fRoomOf.constEnd() ? nullptr : Find(*code);
}

TRoomService::Member* TRoomService::MemberOf(Room& room, const QString& login)
{
    for (Member& m : room.Members)
        if (SameLogin(m.Login, login))
            return &m;
    return nullptr;
}

bool TRoomService::IsManager(const Room& room, const QString& login) const
{
    return room.Managers.contains(login, Qt::CaseInsensitive);
}

bool TRoomService::HasRoom(const QString& code) const { return fRooms.count(LoginKey(code)) != 0; }

QStringList TRoomService::Members(const QString& code) const
{
    QStringList out;
    if (const auto it = fRooms.find(LoginKey(code)); it != fRooms.end())
        for (const Member& m : it->second.Members)
            out << m.Login;
    return out;
}

QString TRoomService::Speaker(const QString& code) const
{
    const QStringList all = Speakers(code);
    return all.isEmpty() ? QString() : all.front();
}

QStringList TRoomService::Speakers(const QString& code) const
{
    QStringList out;
    if (const auto it = fRooms.find(LoginKey(code)); it != fRooms.end())
        for (const QueueEntry& e : it->second.Queue)
            if (e.Slot > 0)
                out << e.Login;
    return out;
}

int TRoomService::SpeakerCount(const Room& room)
{
    return int(std::count_if(room.Queue.begin(), room.Queue.end(), [](const QueueEntry& e) { return e.Slot > 0; }));
}

// ---- Sending ----

void TRoomService::SendTo(const QString& login, const TPacketWriter& frame)
{
    if (TStandinSession* s = fLogin.OnlineSession(login); s && s->IsOpen())
        s->Send(frame);
}

void TRoomService::SendToAll(const Room& room, const TPacketWriter& frame)
{
    for (const Member& m : room.Members)
        SendTo(m.Login, frame);
}

void TRoomService::SendError(const QString& login, uint8_t code)
{
    TPacketWriter w(QxCmd::RoomErrorCode, 1);
    w.WriteByte(code, "code");
    SendTo(login, w);
}

void TRoomService::SendInfo(Room& room, const QString& login)
{
    QStringList members, queue;
    for (const Member& m : room.Members)
        members << m.Login << m.Name << QString::number(m.VoicePort);
    // Speakers with the seconds of their turn left and their slot; waiters "login,0,0".
    const qint64 now = Now();
    for (const QueueEntry& e : room.Queue) {
        // Seconds left of a speaker's turn, never below 0. With TaxisMinutes 2 and MinuteMs 60000,
        // a speaker granted 30000 ms ago has (120000 - 30000) * 60 / 60000 = 90 seconds left;
        // waiters report 0.
        const qint64 left = e.Slot > 0 ? std::max<qint64>(0, (qint64(room.TaxisMinutes) * MinuteMs - (now - e.Since)) * 60 / std::max(1, MinuteMs)) : 0;
        queue << QStringLiteral("%1,%2,%3").arg(e.Login).arg(left).arg(e.Slot);
    }
    QString memberText = members.join(kLineEnd), queueText = queue.join(kLineEnd);
    if (InfoHook)
        InfoHook(memberText, queueText);
    TPacketWriter w(QxCmd::RoomInformation, 512);
    w.WriteShortText(room.Name, "name");
    w.WriteShortText(room.Code, "code");
    w.WriteShortText(room.Note, "note");
    w.WriteShortText(room.Info, "info");
    // Managers get the full rights list, everyone else only right 1.
    w.WriteShortText(IsManager(room, login) ? kFullRights : QStringLiteral("1"), "rights");
    w.WriteLongText(memberText, "members");
    w.WriteLongText(room.Managers.join(kLineEnd), "managers");
    w.WriteLongText(queueText, "queue");
    w.WriteShortText(room.Affice, "affice");
    SendTo(login, w);
}

void TRoomService::Watch(TStandinSession& s)
{
    // Connects at most once per session, guarded by a dynamic property, so entering rooms again
    // adds no further connections.
    if (s.property("qxWatchedByRooms").toBool())
        return;
    s.setProperty("qxWatchedByRooms", true);
    QObject::connect(&s, &TStandinSession::Closed, &fServer, [this](TStandinSession* closed) {
        // Only the user's live session takes the user out of its room.
        const TStandinSession* live = fLogin.OnlineSession(closed->LoginName);
        // When a later session of the same login is live, closing the old one leaves the room
        // alone; a null live session, as after the login service has removed it, still takes the
        // user out.
        if (live && live != closed)
            return;
        if (Room* room = RoomOf(closed->LoginName))
            RemoveMember(*room, closed->LoginName, true);
    });
}

// ---- Entering and leaving ----

void TRoomService::Enter(TStandinSession& s, TPacketReader& body)
{
    const QString code = body.ReadShortText().trimmed();
    const QString password = body.ReadShortText();
    auto result = [&](uint8_t r) {
        TPacketWriter w(QxCmd::EnterRoomResult, 1);
        w.WriteByte(r, "result");
        s.Send(w);
    };
    const QString login = s.LoginName;
    Room* room = Find(code);
    if (!room) {
        // An unknown code is created only when it equals the entering user's own login; anything
        // else answers EnterNoRoom.
        if (!SameLogin(code, login)) {
            result(EnterNoRoom);
            return;
        }
        // A user's own room comes into being when its owner enters it.
        Room fresh;
        fresh.Code = fresh.Owner = login;
        fresh.Name = login + QStringLiteral("的多人讨论组");
        fresh.Password = password;
        // No password makes the room '1', a password makes it '2' and needs that password from
        // non-managers; the owner is its first manager.
        fresh.OpenState = password.isEmpty() ? '1' : '2';
        fresh.Managers = {login};
        room = &(fRooms[LoginKey(code)] = fresh);
    }
    // A user already in the room skips the checks and only gets EnterOK and the room information
    // again.
    if (!MemberOf(*room, login)) {
        // Managers pass the closed, password and full checks.
        if (!IsManager(*room, login)) {
            if (room->OpenState == '0') {
                result(EnterClosed);
                return;
            }
            if (room->OpenState == '2' && password != room->Password) {
                result(EnterWrongPassword);
                return;
            }
            if (int(room->Members.size()) >= room->MaxMembers) {
                result(EnterFull);
                return;
            }
        }
        // One room at a time: entering another leaves the last.
        if (Room* last = RoomOf(login); last && last != room)
            RemoveMember(*last, login, true);
        const auto account = fAccounts.FindAccount(login);
        room->Members.push_back({login, account ? account->DisplayName : login, 0});
        fRoomOf.insert(LoginKey(login), LoginKey(room->Code));
        Watch(s);
        // The byte tells the other members whether the newcomer is a manager; the newcomer itself
        // is not sent this frame.
        const TPacketWriter entered = LoginAndByte(QxCmd::MemberEnteredRoom, login, IsManager(*room, login));
        for (const Member& m : room->Members)
            if (!SameLogin(m.Login, login))
                SendTo(m.Login, entered);
    }
    result(EnterOK);
    SendInfo(*room, login);
}

void TRoomService::Leave(TStandinSession& s, TPacketReader& body)
{
    const QString code = body.ReadShortText();
    LeaveRequests << s.LoginName;
    if (Room* room = Find(code); room && MemberOf(*room, s.LoginName))
        RemoveMember(*room, s.LoginName, true);
}

void TRoomService::RemoveMember(Room& room, const QString& login, bool tellOthers)
{
    const bool manager = IsManager(room, login);
    // The queue is dropped while the user is still a member, because DropFromQueue looks the
    // member up to close its voice port.
    DropFromQueue(room, login);
    std::erase_if(room.Members, [&](const Member& m) { return SameLogin(m.Login, login); });
    fRoomOf.remove(LoginKey(login));
    if (tellOthers) {
        const TPacketWriter left = LoginAndByte(QxCmd::MemberLeftRoom, login, manager);
        SendToAll(room, left);
        // The leaving user is no longer in Members, so it gets its own copy of the left frame.
        SendTo(login, left);
    }
    // The last member leaving erases the room, after which room no longer refers to a live entry
    // and callers must not use it.
    if (room.Members.empty())
        fRooms.erase(LoginKey(room.Code));
}

void TRoomService::CloseRoom(const QString& code)
{
    Room* room = Find(code);
    if (!room)
        return;
    // Members get no left frame here; their room entries and voice ports are cleaned up and the
    // room is erased.
    for (const Member& m : room->Members) {
        fRoomOf.remove(LoginKey(m.Login));
        CloseVoicePort(m.VoicePort);
    }
    fRooms.erase(LoginKey(code));
}

// ---- Room chat and its control texts ----

void TRoomService::Chat(TStandinSession& s, TPacketReader& body)
{
    const QString code = body.ReadShortText();
    const QString receiver = body.ReadShortText();
    const uint32_t id = body.ReadCardinal();
    const double time = body.ReadTime();
    const QString font = body.ReadShortText();
    const QString text = body.ReadLongText();
    Room* room = Find(code);
    const Member* sender = room ? MemberOf(*room, s.LoginName) : nullptr;
    if (!sender)
        return;  // no echo: the sender's message fails
    const bool manager = IsManager(*room, s.LoginName);
    // Read as the room windows read them: by the part before the first ",".
    const QStringList parts = text.split(QLatin1Char(','));
    const bool removeRoom = parts.front() == kRemoveRoom;
    const bool removeUser = parts.front() == kRemoveUser.chopped(1) && parts.size() >= 2;
    // Control texts count only from those who may give them.
    if ((removeRoom && !SameLogin(room->Owner, s.LoginName)) || (removeUser && !manager))
        return;
    // An allowed control text is delivered as an ordinary message before it takes effect.
    TPacketWriter w(QxCmd::RoomMessage, 64 + int(text.size()) * 2);
    w.WriteShortText(room->Code, "code");
    w.WriteShortText(sender->Login, "sender");
    w.WriteShortText(receiver, "receiver");
    w.WriteCardinal(id, "id");
    w.WriteTime(time, "time");
    w.WriteShortText(font, "font");
    w.WriteLongText(text, "text");
    // An empty receiver means public talk, which PublicTalk '0' limits to managers; a private
    // message needs PrivateTalk or a manager, and a receiver who is a member.
    if (receiver.isEmpty()) {
        if (room->PublicTalk == '0' && !manager)
            return;
        SendToAll(*room, w);
    } else {
        if ((room->PrivateTalk == '0' && !manager) || !MemberOf(*room, receiver))
            return;
        SendTo(receiver, w);
        // The sender gets a copy of a private message unless it wrote to itself, which already
        // delivered one.
        if (!SameLogin(receiver, s.LoginName))
            SendTo(s.LoginName, w);
    }
    if (removeRoom) {
        // The room and the room pointer are gone after this, so nothing may follow it.
        CloseRoom(room->Code);
    } else if (removeUser) {
        const QString removed = parts.at(1).trimmed();
        // The owner cannot be removed, and a login not in the room is ignored.
        if (!SameLogin(removed, room->Owner) && MemberOf(*room, removed))
            RemoveMember(*room, removed, true);
    }
}

// ---- The microphone queue ----

void TRoomService::JoinQueue(TStandinSession& s)
{
    Room* room = RoomOf(s.LoginName);
    if (!room) {
        SendError(s.LoginName, ErrorNotQueued);
        return;
    }
    // Joining twice changes nothing and sends nothing.
    for (const QueueEntry& e : room->Queue)
        if (SameLogin(e.Login, s.LoginName))
            return;
    room->Queue.push_back({MemberOf(*room, s.LoginName)->Login, 0, Now(), 0});
    // Everyone hears of the new waiter before GrantNext may hand it a slot at once.
    SendToAll(*room, LoginOnly(QxCmd::MicrophoneQueueTurn, room->Queue.back().Login));
    GrantNext(*room);
}

void TRoomService::CheckQueue(TStandinSession& s)
{
    ++KeepAlives;
    // Refreshes LastCheck on this user's entries; Sweep drops waiters whose LastCheck grows too
    // old.
    if (Room* room = RoomOf(s.LoginName))
        for (QueueEntry& e : room->Queue)
            if (SameLogin(e.Login, s.LoginName))
                e.LastCheck = Now();
}

void TRoomService::DropQueue(TStandinSession& s)
{
    ++GiveBacks;
    if (Room* room = RoomOf(s.LoginName))
        DropFromQueue(*room, s.LoginName);
}

bool TRoomService::DropFromQueue(Room& room, const QString& login)
{
    bool dropped = false;
    // Every entry of the login is erased, not just the first; a speaker's voice port is closed and
    // cleared on its member.
    for (auto it = room.Queue.begin(); it != room.Queue.end();) {
        if (!SameLogin(it->Login, login)) {
            ++it;
            continue;
        }
        if (it->Slot > 0)
            if (Member* m = MemberOf(room, login)) {
                CloseVoicePort(m->VoicePort);
                m->VoicePort = 0;
            }
        it = room.Queue.erase(it);
        dropped = true;
    }
    // When nothing was removed, no frame is sent and no slot is handed on.
    if (!dropped)
        return false;
    SendToAll(room, LoginOnly(QxCmd::MicrophoneQueueDrop, login));
    GrantNext(room);
    return true;
}

uint16_t TRoomService::OpenVoicePort() { return fVoiceHubs->Open(FirstVoicePort, LastVoicePort); }

void TRoomService::CloseVoicePort(uint16_t port)
{
    if (port)
        fVoiceHubs->Close(port);
}

void TRoomService::GrantNext(Room& room)
{
    // MaxSpeakers is clamped to 1..6, so 0 still allows one speaker and 9 allows six.
    const int most = qBound(1, MaxSpeakers, 6);
    for (QueueEntry& e : room.Queue) {
        if (SpeakerCount(room) >= most)
            return;
        if (e.Slot > 0)
            continue;
        // The first free slot.
        int slot = 1;
        // Picks the lowest slot no entry holds: with slots 1 and 3 taken, a waiter gets 2.
        for (; slot <= 6; ++slot)
            if (std::none_of(room.Queue.begin(), room.Queue.end(), [slot](const QueueEntry& q) { return q.Slot == slot; }))
                break;
        if (!Grant(room, e, slot))
            return;  // no voice port: stays first in line
    }
}

bool TRoomService::Grant(Room& room, QueueEntry& entry, int slot)
{
    Member* member = MemberOf(room, entry.Login);
    if (!member || slot < 1 || slot > 6)
        return false;
    const uint16_t port = OpenVoicePort();
    // The waiting user is told ErrorWaitRelay and its entry keeps slot 0, so a later GrantNext
    // retries it.
    if (port == 0) {
        SendError(entry.Login, ErrorWaitRelay);
        return false;
    }
    entry.Slot = slot;
    // Since marks the start of the turn, which both Sweep and SendInfo measure from.
    entry.Since = Now();
    member->VoicePort = port;
    TPacketWriter w(QxCmd::RoomTransferPermission, 64);
    w.WriteShortText(member->Login, "login");
    // Minutes are clamped into one byte, so 300 goes out as 255.
    w.WriteByte(uint8_t(qBound(0, room.TaxisMinutes, 255)), "minutes");
    w.WriteByte(uint8_t(slot), "number");
    w.WriteShortText(RelayAddress, "address");
    w.WriteWord(port, "port");
    SendToAll(room, w);
    return true;
}

bool TRoomService::GrantSlot(const QString& code, const QString& login, int slot)
{
    Room* room = Find(code);
    if (!room || !MemberOf(*room, login) || slot < 1 || slot > 6)
        return false;
    // Refused when the slot is already held or the login already speaks.
    for (const QueueEntry& e : room->Queue)
        if (e.Slot == slot || (SameLogin(e.Login, login) && e.Slot > 0))
            return false;
    auto it = std::find_if(room->Queue.begin(), room->Queue.end(), [&](const QueueEntry& e) { return SameLogin(e.Login, login); });
    // A login not in the queue is added as a waiter, without the queue-turn frame JoinQueue sends.
    if (it == room->Queue.end()) {
        room->Queue.push_back({MemberOf(*room, login)->Login, 0, Now(), 0});
        it = room->Queue.end() - 1;
    }
    return Grant(*room, *it, slot);
}

// Sends the given values to the whole room without checking or storing them; the casts truncate
// minutes and slot to a byte, so 300 minutes become 44.
void TRoomService::SendRawGrant(const QString& code, const QString& login, int minutes, int slot, uint16_t port)
{
    Room* room = Find(code);
    if (!room)
        return;
    TPacketWriter w(QxCmd::RoomTransferPermission, 64);
    w.WriteShortText(login, "login");
    w.WriteByte(uint8_t(minutes), "minutes");
    w.WriteByte(uint8_t(slot), "number");
    w.WriteShortText(RelayAddress, "address");
    w.WriteWord(port, "port");
    SendToAll(*room, w);
}

void TRoomService::Sweep()
{
    const qint64 now = Now();
    // Expired entries are collected first because DropFromQueue erases queue entries, which would
    // disturb the loops over the queues.
    std::vector<std::pair<QString, QString>> expired;  // (room code, login)
    for (auto& [key, room] : fRooms)
        for (const QueueEntry& e : room.Queue)
            if (e.Slot == 0 ? now - e.LastCheck > QueueTimeoutMs : now - e.Since > qint64(room.TaxisMinutes) * MinuteMs)
                expired.emplace_back(room.Code, e.Login);
    for (const auto& [code, login] : expired)
        if (Room* room = Find(code))
            DropFromQueue(*room, login);
}

// ---- Settings and invitations ----

void TRoomService::Settings(TStandinSession& s, TPacketReader& body)
{
    const QString code = body.ReadShortText();
    const QString affice = body.ReadShortText();
    const uint8_t publicTalk = body.ReadByte();
    const uint8_t privateTalk = body.ReadByte();
    const uint8_t openState = body.ReadByte();
    const QString note = body.ReadShortText();
    const QString name = body.ReadShortText();
    const uint16_t maxMembers = body.ReadWord();
    const uint16_t minutes = body.ReadWord();
    const QString password = body.ReadShortText();
    Room* room = Find(code);
    // Fields are read before the check so the whole body is consumed; an unknown room or a
    // non-manager gets no reply and no change.
    if (!room || !IsManager(*room, s.LoginName))
        return;
    // Accepts the characters '0', '1' and '2' and keeps the current value for anything else; the
    // two talk flags are then reduced to '0' or '1', so '2' means on.
    auto flag = [](uint8_t b, char fallback) { return b == '0' || b == '1' || b == '2' ? char(b) : fallback; };
    room->Affice = affice;
    room->PublicTalk = flag(publicTalk, room->PublicTalk) == '0' ? '0' : '1';
    room->PrivateTalk = flag(privateTalk, room->PrivateTalk) == '0' ? '0' : '1';
    room->OpenState = flag(openState, room->OpenState);
    room->Note = note;
    // A blank name, a zero member limit or zero minutes keep the current values, while note,
    // affice and password are always replaced, an empty password included.
    if (!name.trimmed().isEmpty())
        room->Name = name;
    if (maxMembers > 0)
        room->MaxMembers = maxMembers;
    if (minutes > 0)
        room->TaxisMinutes = minutes;
    room->Password = password;
}

void TRoomService::Invite(TStandinSession& s, TPacketReader& body)
{
    const QString code = body.ReadShortText();
    const QString invitee = body.ReadShortText().trimmed();
    Room* room = Find(code);
    if (!room || !MemberOf(*room, s.LoginName))
        return;
    // An unknown invitee is reported to the inviter; a known one who is offline is skipped by
    // SendTo without notice.
    if (!fAccounts.FindAccount(invitee)) {
        SendError(s.LoginName, ErrorNoSuchLogin);
        return;
    }
    TPacketWriter w(QxCmd::RoomInvitation, 32);
    w.WriteShortText(room->Code, "code");
    w.WriteShortText(s.LoginName, "inviter");
    // The flag tells the invitee whether entering will need a password.
    w.WriteFlag(room->OpenState == '2', "password");
    SendTo(invitee, w);
}

void TRoomService::Reject(TStandinSession& s, TPacketReader& body)
{
    const QString code = body.ReadShortText();
    const QString inviter = body.ReadShortText();
    // No membership check: the refusal is forwarded even for a room that is gone, echoing the code
    // as received.
    Room* room = Find(code);
    TPacketWriter w(QxCmd::RoomInvitationRefused, 32);
    w.WriteShortText(room ? room->Code : code, "code");
    w.WriteShortText(s.LoginName, "login");
    w.WriteFlag(room && room->OpenState == '2', "password");
    SendTo(inviter, w);
}
