/*
 * Keeps the table of logged-in sessions and answers the login request and the list requests a
 * client sends after it. A login is checked against the account store and recorded in fOnline
 * under the case-folded name. It is then announced to online friends, and a later login of the
 * same account drops the earlier session. The follow-up handlers first check that the session is
 * the live one for its login. The friend and department lists go out through SendInParts in frames
 * kept below MaxListFrame.
 */
#include "LoginService.h"

#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/AnsiText.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/store/AccountStore.h"

#include <QList>

const QString TLoginService::DroppedReason = QStringLiteral("您的帐号已在其他地方登录，您被迫下线");

namespace {

// Case folding makes differently cased spellings of one login share a single fOnline entry, so
// "Bob" and "bob" are the same user.
QString Key(const QString& login) { return login.toCaseFolded(); }

TPacketWriter EmptyFollowList(uint8_t code)
{
    TPacketWriter w(code, 6);
    w.WriteSmallInt(0, "total").WriteWord(0, "index").WriteSmallInt(0, "count");
    return w;
}

}  // namespace

TLoginService::TLoginService(TStandinServer& server, TAccountStore& store) : fServer(server), fStore(store)
{
    Install();
}

void TLoginService::SetSilent(bool silent) { fServer.Silent = silent; }
bool TLoginService::Silent() const { return fServer.Silent; }

TStandinSession* TLoginService::OnlineSession(const QString& login) const { return fOnline.value(Key(login)).data(); }

uint8_t TLoginService::StateOf(const QString& login, QString* leaveMessage) const
{
    if (leaveMessage)
        leaveMessage->clear();
    if (const TStandinSession* s = OnlineSession(login)) {
        if (leaveMessage && s->LoginState == 2)
            *leaveMessage = s->LeaveMessage;
        return s->LoginState;
    }
    // With no session, the answered account still reports state 1 (matched without regard to
    // case); an empty fAnswered never matches, so other logins report 0.
    return !fAnswered.isEmpty() && login.compare(fAnswered, Qt::CaseInsensitive) == 0 ? 1 : 0;
}

bool TLoginService::IsOnline(const TStandinSession& session) const
{
    // Compares pointers, so a session replaced by a later login of the same account is no longer
    // online even though its LoginName still matches.
    return !session.LoginName.isEmpty() && fOnline.value(Key(session.LoginName)).data() == &session;
}

bool TLoginService::DropUser(const QString& login)
{
    TStandinSession* session = OnlineSession(login);
    if (!session)
        return false;
    session->Close(QStringLiteral("dropped by the fault control"));
    return true;
}

void TLoginService::DropAll()
{
    const std::vector<TStandinSession*> sessions = fServer.Sessions();
    for (TStandinSession* s : sessions)
        s->Close(QStringLiteral("server restart"));
}

void TLoginService::Install()
{
    // A session that only answers once it is logged in.
    auto online = [this](void (TLoginService::*fn)(TStandinSession&)) {
        return [this, fn](TStandinSession& session, TPacketReader&) {
            if (IsOnline(session))
                (this->*fn)(session);
        };
    };

    fServer.SetHandler(QxCmd::LoginRequest, [this](TStandinSession& session, TPacketReader& body) {
        // Fields are read in wire order; the leave message exists only when the state is 2, so it
        // is read last and only then.
        session.ClientVersion = body.ReadCardinal();
        session.LoginName = body.ReadShortText();
        session.PasswordDigest = body.ReadShortText();
        session.LoginState = body.ReadByte();
        session.LeaveMessage = session.LoginState == 2 ? body.ReadShortText() : QString();
        // Silent mode keeps the parsed fields but sends no result, so the client is left waiting
        // for an answer.
        if (fServer.Silent)
            return;
        const auto account = fStore.FindAccount(session.LoginName);
        // An unknown account and a digest mismatch both answer result 4; digests are compared
        // without regard to case.
        if (!account || account->PasswordDigest.compare(session.PasswordDigest, Qt::CaseInsensitive) != 0) {
            HandleLogin(session, 4, QString());  // wrong name or password
            return;
        }
        // From here on keys, presence frames and friend records use the account's spelling instead
        // of what the client typed.
        session.LoginName = account->Login;  // the account's own spelling
        HandleLogin(session, uint8_t(account->ForcedResult), account->ResultMessage);
    });
    fServer.SetHandler(QxCmd::ServerUDPPortRequest, [this](TStandinSession& session, TPacketReader&) {
        if (!IsOnline(session))
            return;
        TPacketWriter w(QxCmd::ServerUDPPort, 2);
        w.WriteWord(UdpPort, "port");
        session.Send(w);
    });
    fServer.SetHandler(QxCmd::TeamListRequest, online(&TLoginService::SendTeamList));
    fServer.SetHandler(QxCmd::TeamInformationRequest, [this](TStandinSession& session, TPacketReader& body) {
        const int32_t id = body.ReadInteger();
        if (IsOnline(session))
            SendTeamInfo(session, id);
    });
    fServer.SetHandler(QxCmd::DepartmentListRequest, online(&TLoginService::SendDepartments));
    fServer.SetHandler(QxCmd::FriendListRequest, [this](TStandinSession& session, TPacketReader&) {
        if (!IsOnline(session))
            return;
        SendGroups(session);
        SendFriends(session);
    });
    fServer.SetHandler(QxCmd::FollowListRequest2, [this](TStandinSession& session, TPacketReader&) {
        if (IsOnline(session))
            session.Send(EmptyFollowList(QxCmd::FollowerList));
    });
    fServer.SetHandler(QxCmd::FollowListRequest1, [this](TStandinSession& session, TPacketReader&) {
        if (IsOnline(session))
            session.Send(EmptyFollowList(QxCmd::FollowedList));
    });
    fServer.SetHandler(QxCmd::BlacklistRequest, [this](TStandinSession& session, TPacketReader&) {
        if (!IsOnline(session))
            return;
        const QStringList blocked = fStore.Blacklist(session.LoginName);
        TPacketWriter w(QxCmd::Blacklist, 64);
        w.WriteSmallInt(int16_t(blocked.size()), "total").WriteWord(0, "index").WriteWord(0, "unused");
        // Logins go one per line after the total, a zero index and an unused word; the whole list
        // goes in one frame, not in parts.
        w.WriteTextToEnd(blocked.join(QLatin1Char('\n')), "logins");
        session.Send(w);
        // The blacklist answer marks the point where the client's contact lists are loaded, so
        // listeners run only after this reply was sent.
        for (const auto& listener : fContactsLoaded)
            listener(session);
    });
    fServer.SetHandler(QxCmd::WebTabRequest, [this](TStandinSession& session, TPacketReader&) {
        if (!IsOnline(session))
            return;
        TPacketWriter w(QxCmd::WebTabs, 1);
        w.WriteByte(0, "count");
        session.Send(w);
    });
    // Taken without an answer.
    for (uint8_t code : {QxCmd::SessionStartRequest, QxCmd::OwnCapabilityFlags})
        fServer.SetHandler(code, [](TStandinSession&, TPacketReader&) {});
}

void TLoginService::WhenContactsLoaded(std::function<void(TStandinSession& session)> listener)
{
    fContactsLoaded.push_back(std::move(listener));
}

void TLoginService::HandleLogin(TStandinSession& session, uint8_t result, const QString& message)
{
    // Results 0 and 1 count as success and carry the two server URLs; results 1, 2 and 5 end with
    // the message text. For example result 4 sends only the result byte, while result 1 sends the
    // byte, both URLs and the message.
    TPacketWriter w(QxCmd::LoginResult, 128);
    w.WriteByte(result, "result");
    const bool success = result == 0 || result == 1;
    if (success) {
        w.WriteShortText(HeadImageServerURL, "HeadImageServerURL");
        w.WriteShortText(FaceServerURL, "FaceServerURL");
    }
    if (result == 1 || result == 2 || result == 5)
        w.WriteTextToEnd(message, "message");
    if (!success) {
        session.Send(w);
        return;
    }
    // One session per account: the earlier one is told why and dropped.
    const QString key = Key(session.LoginName);
    // The earlier session leaves fOnline before it is closed, so when its close reaches
    // GoneOffline, IsOnline fails and no offline state is announced for the account now online
    // elsewhere.
    if (TStandinSession* earlier = fOnline.value(key).data(); earlier && earlier != &session) {
        fOnline.remove(key);
        TPacketWriter drop(QxCmd::Dropped, 64);
        drop.WriteTextToEnd(DroppedReason, "reason");
        earlier->Send(drop);
        earlier->Close(QStringLiteral("the account logged in elsewhere"));
    }
    fOnline.insert(key, &session);
    // The dynamic property marks sessions already connected, so a session that logs in twice gets
    // one Closed connection, not two.
    if (!session.property("qxWatchedByLogin").toBool()) {
        session.setProperty("qxWatchedByLogin", true);
        QObject::connect(&session, &TStandinSession::Closed, &fServer, [this](TStandinSession* s) { GoneOffline(s); });
    }
    session.Send(w);
    SendPresence(session.LoginName, session.LoginState, session.LeaveMessage);
}

void TLoginService::GoneOffline(TStandinSession* session)
{
    // A session replaced by a later login, or one that never logged in, changes nothing here.
    if (!IsOnline(*session))
        return;
    fOnline.remove(Key(session->LoginName));
    SendPresence(session->LoginName, 0, QString());
}

void TLoginService::SendPresence(const QString& login, uint8_t state, const QString& leaveMessage)
{
    TPacketWriter w(QxCmd::ContactStateChange, 64);
    w.WriteShortText(login, "login");
    w.WriteByte(state, "state");
    if (state == 2)
        w.WriteShortText(leaveMessage, "leave");
    // Goes to the online, open session of each owner the store lists as having login among its
    // friends.
    for (const QString& owner : fStore.FriendOf(login))
        if (TStandinSession* s = OnlineSession(owner); s && s->IsOpen())
            s->Send(w);
}

void TLoginService::SendTeamList(TStandinSession& session)
{
    const std::vector<int32_t> ids = fStore.TeamsOf(session.LoginName);
    TPacketWriter w(QxCmd::TeamList, 2 + 4 * int(ids.size()));
    w.WriteSmallInt(int16_t(ids.size()), "count");
    for (int32_t id : ids)
        w.WriteInteger(id, "team");
    session.Send(w);
}

void TLoginService::SendTeamInfo(TStandinSession& session, int32_t id)
{
    const auto team = fStore.FindTeam(id);
    if (!team)
        return;
    TPacketWriter w(QxCmd::TeamInformation, 256);
    w.WriteInteger(team->ID, "team");
    w.WriteShortText(team->Caption, "caption");
    w.WriteByte(team->Validate, "validate");
    w.WriteByte(0, "temporary");
    w.WriteShortText(team->CallBoard, "callboard");
    w.WriteShortText(team->Intro, "intro");
    w.WriteShortText(team->Creator, "creator");
    w.WriteLongText(team->Managers.join(QLatin1Char('\n')), "managers");
    w.WriteTextToEnd(team->Members.join(QLatin1Char('\n')), "members");
    session.Send(w);
}

void TLoginService::SendDepartments(TStandinSession& session)
{
    QList<QStringList> records;
    for (const auto& d : fStore.Departments())
        records << QStringList{d.ID, d.ParentID, d.Name};
    SendInParts(session, QxCmd::DepartmentList, records);
}

void TLoginService::SendGroups(TStandinSession& session)
{
    QList<QStringList> records;
    for (const auto& g : fStore.Groups(session.LoginName))
        records << QStringList{g.ID, g.Name};
    // A user without groups gets no group list frame, whereas SendInParts alone would send one
    // empty frame.
    if (!records.isEmpty())
        SendInParts(session, QxCmd::GroupList, records);
}

void TLoginService::SendFriends(TStandinSession& session)
{
    QList<QStringList> records;
    auto record = [this, &session](const TAccountStore::Friend& f) {
        QString leaveMessage;
        const uint8_t state = StateOf(f.Login, &leaveMessage);
        // Fifteen lines per record: login, state, leave text, display name, watchword, then fixed
        // values, branch id, group id and the display name again.
        QStringList lines{f.Login,
                           QString::number(state),
                           leaveMessage,
                           f.DisplayName,
                           f.Watchword,
                           QStringLiteral("255"),
                           QString(),
                           QStringLiteral("NONE"),
                           QStringLiteral("NONE"),
                           QStringLiteral("NONE"),
                           QStringLiteral("0"),
                           QStringLiteral("0"),
                           f.BranchID,
                           f.GroupID,
                           f.DisplayName};
        if (DecorateFriendRecord)
            DecorateFriendRecord(session.LoginName, lines);
        return lines;
    };
    // The user's own record comes first: the client finds itself in the list.
    const auto own = fStore.FindAccount(session.LoginName);
    // The own record falls back to the login as display name when no account is found; its state
    // is the session's own, since the session is already in fOnline.
    records << record({session.LoginName, QString(), own ? own->DisplayName : session.LoginName,
                       own ? own->Watchword : QString(), own ? own->BranchID : QString()});
    for (const auto& f : fStore.Friends(session.LoginName))
        if (f.Login.compare(session.LoginName, Qt::CaseInsensitive) != 0)
            records << record(f);
    LastFriendListFrames = SendInParts(session, QxCmd::FriendList, records);
}

int TLoginService::SendInParts(TStandinSession& session, uint8_t code, const QList<QStringList>& records)
{
    // Frame overhead: the packet header plus the three 2-byte heads (total, index, count).
    constexpr int kHeads = TPacketWriter::HeaderLength + 6;
    int frames = 0;
    int index = 0;
    qsizetype next = 0;
    // A do-while, so even an empty list sends one frame with total 0 and count 0.
    do {
        QByteArray text;
        int count = 0;
        while (next < records.size()) {
            // Records are converted to ANSI before measuring, so the limit counts bytes as sent,
            // not characters.
            const QByteArray lines = ToAnsi(records[next].join(QLatin1Char('\n')));
            const qsizetype grown = text.size() + (count ? 1 : 0) + lines.size();
            // A record waits for the next frame when adding it would reach MaxListFrame, but each
            // frame takes at least one record, so an oversized record still goes out alone. With
            // 6000-byte records, two fit (heads plus 12001 bytes) and the third starts a new
            // frame.
            if (count > 0 && kHeads + grown >= MaxListFrame)
                break;
            if (count)
                text += '\n';
            text += lines;
            ++count;
            ++next;
        }
        TPacketWriter w(code, int(6 + text.size()));
        w.WriteSmallInt(int16_t(records.size()), "total");
        w.WriteWord(uint16_t(index++), "index");
        w.WriteSmallInt(int16_t(count), "count");
        w.WriteBytes(text, "records");
        session.Send(w);
        ++frames;
    } while (next < records.size());
    return frames;
}
