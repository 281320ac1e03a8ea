/*
 * Turns the contact and account frames of logged-in sessions into updates of the contact and
 * account stores, and answers them with frames for the sender, for the users who list the sender,
 * or for one named user. The constructor first hooks the login service (the head-image address and
 * the friend-record decoration), then installs the handlers, so logins that follow already get the
 * decorated friend list. A friend request either adds the friend at once, is refused, or is parked
 * in the store. HandleAnswer or a reply add-back takes it out again, and SendSessionStart repeats
 * the parked requests to the target. The registration frames are the only ones served before
 * login.
 */
#include "ContactService.h"

#include "engine/crypto/Md5.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/model/PlausibleLogin.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/AnsiText.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/LoginService.h"
#include "standin/http/StandinHttpServer.h"
#include "standin/store/AccountStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

// Texts sent as the message of a refusal or a registration result.
const QString TContactService::RefusedByAll = QStringLiteral("对方不允许任何人添加其为好友");
const QString TContactService::NameTaken = QStringLiteral("该用户名已被注册");
const QString TContactService::WrongCode = QStringLiteral("验证码错误");
const QString TContactService::Registered = QStringLiteral("注册成功");
const QString TContactService::BadLogin =
    QStringLiteral("用户名无效：请使用不超过11位的数字账号，或以英文字母开头、由英文字母、数字和 _ - . @ 组成的名字");

namespace {

// Placeholder that fills each empty part of a remark.
const QString kNone = QStringLiteral("NONE");
// Registration result bytes written into the result frame.
constexpr uint8_t kRegOK = 0;
constexpr uint8_t kRegNameExists = 4;
constexpr uint8_t kRegOther = 5;

// The remark text as the client reads it: each of three parts ends in "NONE".
QString RemarkWire(const QString& stored)
{
    // A stored remark passes through as it is; only an empty one becomes "NONE\nNONE\nNONE".
    if (!stored.isEmpty())
        return stored;
    return kNone + QLatin1Char('\n') + kNone + QLatin1Char('\n') + kNone;
}

// The 22 lines of 0x2A from the 17 the client sends with 0x2B.
QString ExLines(const TContactStore::Profile& p)
{
    QStringList in = p.ExLines;
    while (in.size() < 17)
        in << QString();
    // An empty second line is filled with the sex kept in the profile.
    if (in[1].isEmpty())
        in[1] = QString::number(p.Sex);
    QStringList out = in.mid(0, 15);
    out << QString() << QString() << QStringLiteral("127.0.0.1") << QString() << p.MemberType;
    out << (in[15].isEmpty() ? p.ValidateType : in[15]) << in[16];
    return out.join(QLatin1Char('\n'));
}

// A frame whose body is one short text. The group-delete answer also uses it, carrying a group id
// in that field.
TPacketWriter LoginFrame(uint8_t code, const QString& login)
{
    TPacketWriter w(code, 32);
    w.WriteShortText(login, "login");
    return w;
}

}  // namespace

TContactService::TContactService(TStandinServer& server, TLoginService& login, TAccountStore& accounts,
                                 TContactStore& store, TStandinHttpServer* http)
    : fServer(server), fLogin(login), fAccounts(accounts), fStore(store), fHttp(http)
{
    // Without a web server the login service's head-image address is left as it was.
    if (fHttp)
        fLogin.HeadImageServerURL = fHttp->BaseURL() + QStringLiteral("/head");
    // The friend list carries what this service keeps about each friend.
    fLogin.DecorateFriendRecord = [this](const QString& owner, QStringList& r) {
        // r[0] is the friend's login, and the record must have at least 12 fields, since indexes
        // up to 11 are written.
        const auto p = fStore.FindProfile(r[0]);
        const QStringList remark = RemarkWire(fStore.Remark(owner, r[0])).split(QLatin1Char('\n'));
        r[7] = remark.value(0);
        // value(…, kNone) fills the second and third parts with "NONE" when a stored remark has
        // fewer than three lines.
        r[8] = remark.value(1, kNone);
        r[9] = remark.value(2, kNone);
        // Without a profile, fields 5, 6, 10 and 11 keep what the login service put there.
        if (!p)
            return;
        r[5] = QString::number(p->HeadImageType);
        r[6] = p->HeadImageHash;
        r[10] = p->HasCamera ? QStringLiteral("1") : QStringLiteral("0");
        r[11] = p->HasMicrophone ? QStringLiteral("1") : QStringLiteral("0");
    };
    // Runs last, so the handlers are installed only after both login-service hooks are set.
    Install();
}

// The path is relative to the web folder: "head/", then the MD5 hex of the login's ANSI bytes,
// then "/<hash>.JPG". The extension is .JPG for every type.
QString TContactService::HeadImagePath(const QString& login, const QString& hash)
{
    return QStringLiteral("head/") + Md5Hex(ToAnsi(login)) + QLatin1Char('/') + hash + QStringLiteral(".JPG");
}

bool TContactService::IsOnline(const TStandinSession& session) const
{
    // The session must be the one the login service maps to its login name. A session whose name
    // is now held by another session fails this check, and its frames are ignored.
    return !session.LoginName.isEmpty() && fLogin.OnlineSession(session.LoginName) == &session;
}

void TContactService::SendToUser(const QString& login, const TPacketWriter& frame)
{
    // The frame is dropped without notice when the user has no session or the connection is
    // closed.
    if (TStandinSession* s = fLogin.OnlineSession(login); s && s->IsOpen())
        s->Send(frame);
}

void TContactService::SendToWatchers(const QString& login, const TPacketWriter& frame, bool includeSelf)
{
    // FriendOf gives the owners that list login. Login itself is skipped (compared
    // case-insensitively) so that only includeSelf decides whether it is told, and it is never
    // told twice.
    for (const QString& owner : fAccounts.FriendOf(login))
        if (owner.compare(login, Qt::CaseInsensitive) != 0)
            SendToUser(owner, frame);
    if (includeSelf)
        SendToUser(login, frame);
}

TPacketWriter TContactService::UserInformation(const QString& viewer, const TContactStore::Profile& p) const
{
    // The remark sent is the one the viewer keeps about p, not one of p's own.
    TPacketWriter w(QxCmd::UserInformation, 128);
    w.WriteShortText(p.Login, "login").WriteShortText(p.DisplayName, "name").WriteShortText(p.Watchword, "watchword");
    w.WriteShortText(RemarkWire(fStore.Remark(viewer, p.Login)), "remark");
    w.WriteShortText(p.HeadImageHash, "hash").WriteByte(p.HeadImageType, "type");
    w.WriteFlag(p.HasCamera, "camera").WriteFlag(p.HasMicrophone, "microphone");
    return w;
}

TPacketWriter TContactService::FriendAdded(const QString& owner, const QString& login, const QString& group) const
{
    // With no profile, the login stands in as the name and type 255 is sent, the same value the
    // head-image clear handler stores.
    const auto p = fStore.FindProfile(login);
    TPacketWriter w(QxCmd::AddFriendDone, 128);
    w.WriteShortText(p ? p->Login : login, "login");
    w.WriteShortText(p ? p->DisplayName : login, "name").WriteShortText(p ? p->Watchword : QString(), "watchword");
    w.WriteShortText(RemarkWire(fStore.Remark(owner, login)), "remark");
    w.WriteShortText(p ? p->HeadImageHash : QString(), "hash").WriteByte(p ? p->HeadImageType : 255, "type");
    w.WriteFlag(p && p->HasCamera, "camera").WriteFlag(p && p->HasMicrophone, "microphone");
    w.WriteShortText(group, "group");
    return w;
}

TPacketWriter TContactService::Answer(const QString& login, bool accepted, const QString& message)
{
    TPacketWriter w(QxCmd::AddFriendResponse, 64);
    w.WriteShortText(login, "login").WriteFlag(accepted, "accepted").WriteShortText(message, "message");
    return w;
}

void TContactService::AddFriendAndTell(const QString& owner, const QString& login, const QString& group)
{
    // The friend is stored under the profile's spelling of the login when there is a profile.
    const auto p = fStore.FindProfile(login);
    fStore.AddFriend(owner, p ? p->Login : login, group);
    SendToUser(owner, FriendAdded(owner, login, group));
    // The new friend's presence, as the friend list would have shown it.
    QString leaveMessage;
    // A zero state sends no presence frame. Only state 2 carries the leave message, as in the
    // own-state handler.
    if (const uint8_t state = fLogin.StateOf(login, &leaveMessage)) {
        const TStandinSession* s = fLogin.OnlineSession(login);
        TPacketWriter w(QxCmd::ContactStateChange, 32);
        w.WriteShortText(s ? s->LoginName : (p ? p->Login : login), "login").WriteByte(state, "state");
        if (state == 2)
            w.WriteShortText(leaveMessage, "leave");
        SendToUser(owner, w);
    }
}

void TContactService::Install()
{
    // Registers a handler that only runs for a logged-in session.
    auto online = [this](uint8_t code, auto fn) {
        fServer.SetHandler(code, [this, fn](TStandinSession& s, TPacketReader& b) {
            if (IsOnline(s))
                fn(s, b);
        });
    };

    online(QxCmd::UserInformationRequest, [this](TStandinSession& s, TPacketReader& b) {
        // The first byte is skipped, and the rest of the body, trimmed, is the login. An unknown
        // login gets no answer.
        b.ReadByte();
        const QString login = b.ReadTextToEnd().trimmed();
        if (const auto p = fStore.FindProfile(login))
            s.Send(UserInformation(s.LoginName, *p));
    });
    online(QxCmd::OwnStateChange, [this](TStandinSession& s, TPacketReader& b) {
        // Only state 2 reads a leave message; any other state clears it. Others hear of it through
        // SendPresence, and the sender gets its own confirmation below.
        s.LoginState = b.ReadByte();
        s.LeaveMessage = s.LoginState == 2 ? b.ReadShortText() : QString();
        fLogin.SendPresence(s.LoginName, s.LoginState, s.LeaveMessage);
        TPacketWriter w(QxCmd::ContactStateChange, 32);
        w.WriteShortText(s.LoginName, "login").WriteByte(s.LoginState, "state");
        if (s.LoginState == 2)
            w.WriteShortText(s.LeaveMessage, "leave");
        s.Send(w);  // the owner's confirmation of its own state
    });
    online(QxCmd::OwnCapabilityFlags, [this](TStandinSession& s, TPacketReader& b) {
        const bool camera = b.ReadFlag();
        const bool microphone = b.ReadFlag();
        fStore.SetCapabilities(s.LoginName, camera, microphone);
        TPacketWriter w(QxCmd::ContactCapabilityFlags, 32);
        w.WriteShortText(s.LoginName, "login").WriteFlag(camera, "camera").WriteFlag(microphone, "microphone");
        // includeSelf is false, so the sender is not echoed its own capabilities, unlike the name,
        // head-image and version changes.
        SendToWatchers(s.LoginName, w, false);
    });
    online(QxCmd::OwnDisplayNameAndWatchword, [this](TStandinSession& s, TPacketReader& b) {
        const QString name = b.ReadShortText();
        const QString watchword = b.ReadShortText();
        fStore.SetNameAndWatchword(s.LoginName, name, watchword);
        TPacketWriter w(QxCmd::ContactDisplayName, 64);
        w.WriteShortText(s.LoginName, "login").WriteShortText(name, "name").WriteShortText(watchword, "watchword");
        SendToWatchers(s.LoginName, w, true);
    });
    online(QxCmd::OwnHeadImageCleared, [this](TStandinSession& s, TPacketReader&) {
        // An empty hash with type 255 is how a cleared head image is stored and announced.
        fStore.SetHeadImage(s.LoginName, QString(), 255);
        TPacketWriter w(QxCmd::HeadImageChanged, 32);
        w.WriteShortText(s.LoginName, "login").WriteShortText(QString(), "hash").WriteByte(255, "type");
        SendToWatchers(s.LoginName, w, true);
    });
    online(QxCmd::ExtendedInformationRequest, [this](TStandinSession& s, TPacketReader& b) {
        const QString login = b.ReadShortText();
        const auto p = fStore.FindProfile(login);
        if (!p)
            return;
        TPacketWriter w(QxCmd::ExtendedInformation, 256);
        w.WriteShortText(p->Login, "login").WriteCardinal(p->Version, "version").WriteByte(p->Secret, "secret");
        // ExLines pads and reshapes the stored lines into the layout the client reads.
        w.WriteTextToEnd(ExLines(*p), "profile");
        s.Send(w);
    });
    online(QxCmd::OwnExtendedInformation, [this](TStandinSession& s, TPacketReader& b) {
        const uint32_t version = b.ReadCardinal();
        const uint8_t secret = b.ReadByte();
        QStringList lines = b.ReadTextToEnd().split(QLatin1Char('\n'));
        // A body ending in a newline splits into a trailing empty element. It is dropped so only
        // the lines sent are stored.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        fStore.SetExProfile(s.LoginName, version, secret, lines);
        TPacketWriter w(QxCmd::ExtendedInformationVersion, 32);
        w.WriteShortText(s.LoginName, "login").WriteCardinal(version, "version");
        SendToWatchers(s.LoginName, w, true);
    });
    online(QxCmd::ContactRemark, [this](TStandinSession& s, TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString text = b.ReadShortText();
        // The remark belongs to the sender alone, so only the sender is told.
        fStore.SetRemark(s.LoginName, login, text);
        TPacketWriter w(QxCmd::ContactRemark, 64);
        w.WriteShortText(login, "login").WriteShortText(text, "remark");
        s.Send(w);
    });
    online(QxCmd::UserSearch, [this](TStandinSession& s, TPacketReader& b) { HandleSearch(s, b); });
    online(QxCmd::AddFriendRequest, [this](TStandinSession& s, TPacketReader& b) { HandleAddFriend(s, b); });
    online(QxCmd::AddFriendResponse, [this](TStandinSession& s, TPacketReader& b) { HandleAnswer(s, b); });
    online(QxCmd::DeleteFriend, [this](TStandinSession& s, TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString group = b.ReadShortText();
        // Only the sender's entry is removed; the other user keeps the sender listed. The group is
        // echoed from the request.
        fStore.RemoveFriend(s.LoginName, login);
        TPacketWriter w(QxCmd::DeleteFriendDone, 32);
        w.WriteShortText(login, "login").WriteShortText(group, "group");
        s.Send(w);
    });
    online(QxCmd::AddToBlacklist, [this](TStandinSession& s, TPacketReader& b) {
        const QString login = b.ReadShortText();
        // Blacklisting also drops the sender's friend entry for that login before blocking it.
        fStore.RemoveFriend(s.LoginName, login);
        fStore.Block(s.LoginName, login);
        s.Send(LoginFrame(QxCmd::AddedToBlacklist, login));
    });
    online(QxCmd::RemoveFromBlacklist, [this](TStandinSession& s, TPacketReader& b) {
        const QString login = b.ReadShortText();
        fStore.Unblock(s.LoginName, login);
        s.Send(LoginFrame(QxCmd::RemovedFromBlacklist, login));
    });
    online(QxCmd::MoveFriendToAnotherGroup, [this](TStandinSession& s, TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString oldGroup = b.ReadShortText();
        const QString newGroup = b.ReadShortText();
        // When the store cannot move the friend, no answer is sent.
        if (!fStore.MoveFriend(s.LoginName, login, newGroup))
            return;
        TPacketWriter w(QxCmd::MoveFriendDone, 32);
        w.WriteShortText(login, "login").WriteShortText(oldGroup, "old").WriteShortText(newGroup, "new");
        s.Send(w);
    });
    online(QxCmd::AddGroup, [this](TStandinSession& s, TPacketReader& b) {
        const QString name = b.ReadShortText();
        // The store assigns the group id that goes back to the client.
        const QString id = fStore.AddGroup(s.LoginName, name);
        TPacketWriter w(QxCmd::AddGroupDone, 32);
        w.WriteShortText(name, "name").WriteShortText(id, "id");
        s.Send(w);
    });
    online(QxCmd::DeleteGroup, [this](TStandinSession& s, TPacketReader& b) {
        const QString id = b.ReadShortText();
        // A group the store does not delete gets no answer.
        if (fStore.DeleteGroup(s.LoginName, id))
            s.Send(LoginFrame(QxCmd::DeleteGroupDone, id));
    });
    online(QxCmd::RenameGroup, [this](TStandinSession& s, TPacketReader& b) {
        const QString id = b.ReadShortText();
        const QString name = b.ReadShortText();
        if (!fStore.RenameGroup(s.LoginName, id, name))
            return;
        TPacketWriter w(QxCmd::RenameGroupDone, 32);
        w.WriteShortText(name, "name").WriteShortText(id, "id");
        s.Send(w);
    });
    auto followList = [](uint8_t code, const QStringList& logins) {
        // The whole list goes out as one page: total and count are both its size, and the index is
        // 0.
        TPacketWriter w(code, 64);
        w.WriteSmallInt(int16_t(logins.size()), "total").WriteWord(0, "index").WriteSmallInt(int16_t(logins.size()), "count");
        w.WriteTextToEnd(logins.join(QLatin1Char('\n')), "logins");
        return w;
    };
    online(QxCmd::FollowListRequest2, [this, followList](TStandinSession& s, TPacketReader&) {
        s.Send(followList(QxCmd::FollowerList, fStore.Followers(s.LoginName)));
    });
    online(QxCmd::FollowListRequest1, [this, followList](TStandinSession& s, TPacketReader&) {
        s.Send(followList(QxCmd::FollowedList, fStore.Followed(s.LoginName)));
    });
    auto followResult = [](uint8_t code, const QString& login, bool ok) {
        TPacketWriter w(code, 32);
        w.WriteLongText(login, "login").WriteFlag(ok, "result");
        return w;
    };
    online(QxCmd::FollowUser, [this, followResult](TStandinSession& s, TPacketReader& b) {
        const QString login = b.ReadShortText();
        // The follow is stored only for an existing account, and the result flag reports that
        // existence.
        const bool exists = fAccounts.FindAccount(login).has_value();
        if (exists)
            fStore.Follow(s.LoginName, login);
        s.Send(followResult(QxCmd::FollowResult, login, exists));
    });
    online(QxCmd::StopFollowingUser, [this, followResult](TStandinSession& s, TPacketReader& b) {
        const QString login = b.ReadShortText();
        // The result flag is whatever Unfollow returns.
        s.Send(followResult(QxCmd::StopFollowResult, login, fStore.Unfollow(s.LoginName, login)));
    });
    online(QxCmd::WebTabRequest, [this](TStandinSession& s, TPacketReader&) {
        const auto tabs = fStore.WebTabs();
        QStringList lines;
        for (const auto& t : tabs)
            lines << t.Caption << t.IconFileName << t.Method << t.PostFields << t.URL;
        TPacketWriter w(QxCmd::WebTabs, 256);
        w.WriteByte(uint8_t(tabs.size()), "count").WriteTextToEnd(lines.join(QLatin1Char('\n')), "tabs");
        s.Send(w);
    });
    online(QxCmd::SessionStartRequest, [this](TStandinSession& s, TPacketReader&) { SendSessionStart(s); });
    online(QxCmd::ChangePassword, [this](TStandinSession& s, TPacketReader& b) {
        const QString oldDigest = b.ReadShortText();
        const QString newPassword = b.ReadShortText();
        TPacketWriter w(QxCmd::ChangePasswordResult, 32);
        // The new password is echoed back only when the store accepts the old digest.
        const bool changed = fStore.ChangePassword(s.LoginName, oldDigest, newPassword);
        w.WriteFlag(changed, "changed");
        if (changed)
            w.WriteShortText(newPassword, "password");
        s.Send(w);
    });

    // Registration runs before any login.
    fServer.SetHandler(QxCmd::RegistrationStart, [this](TStandinSession& s, TPacketReader&) {
        // bounded(1000, 10000) excludes its upper bound, so a random code has four digits
        // (1000..9999).
        const QString code = RegistrationCode.isEmpty()
                                 ? QString::number(QRandomGenerator::global()->bounded(1000, 10000))
                                 : RegistrationCode;
        // The code lives on the session, so it belongs to this connection only, and a new start
        // replaces it.
        s.setProperty("qxRegCode", code);
        TPacketWriter w(QxCmd::RegistrationCodeImage, 8);
        // The leading byte 1 marks the code as sent as text.
        w.WriteByte(1, "is text").WriteTextToEnd(code, "code");
        s.Send(w);
    });
    fServer.SetHandler(QxCmd::RegistrationData, [this](TStandinSession& s, TPacketReader& b) {
        TAccountStore::Account a;
        a.Login = b.ReadShortText().trimmed();
        a.PasswordDigest = b.ReadShortText();
        a.DisplayName = b.ReadShortText();
        const QString code = b.ReadShortText();
        const QString expected = s.property("qxRegCode").toString();
        TPacketWriter w(QxCmd::RegistrationResult, 64);
        w.WriteShortText(a.Login, "login");
        // The checks run in order: code, then login form, then existing account. An empty expected
        // code means no start was seen on this connection, or the code was already used; both
        // count as a wrong code.
        if (expected.isEmpty() || code != expected) {
            w.WriteByte(kRegOther, "result").WriteShortText(WrongCode, "message");
        } else if (!IsPlausibleLogin(a.Login)) {
            // The clients drop records of any other login as damaged.
            w.WriteByte(kRegOther, "result").WriteShortText(BadLogin, "message");
        } else if (fAccounts.FindAccount(a.Login)) {
            w.WriteByte(kRegNameExists, "result").WriteShortText(NameTaken, "message");
        } else {
            // An empty display name becomes the login.
            if (a.DisplayName.isEmpty())
                a.DisplayName = a.Login;
            fAccounts.AddAccount(a);
            // The code is cleared only on success, so one code registers one account, while failed
            // tries can reuse it.
            s.setProperty("qxRegCode", QVariant());
            w.WriteByte(kRegOK, "result").WriteShortText(Registered, "message");
        }
        s.Send(w);
    });
}

void TContactService::HandleSearch(TStandinSession& s, TPacketReader& b)
{
    // Search type 0 drops hits whose state is 0 before counting.
    const uint8_t type = b.ReadByte();
    const QString key = b.ReadShortText();
    const int32_t page = b.ReadInteger();
    const bool partial = b.ReadByte() == 1;
    const uint8_t sex = b.ReadByte();
    std::vector<TContactStore::Hit> hits = fStore.Search(type, key, partial, sex);
    if (type == 0)
        std::erase_if(hits, [this](const auto& h) { return fLogin.StateOf(h.Login) == 0; });
    const int total = int(hits.size());
    // Ceiling division. Example: 23 hits with a page size of 10 give 3 pages, and page 3 lists
    // hits 20..22.
    const int pages = (total + SearchPageSize - 1) / SearchPageSize;
    QString text;
    // Pages are counted from 1, as the search windows ask for them.
    for (int i = (page - 1) * SearchPageSize; page >= 1 && i < total && i < page * SearchPageSize; ++i) {
        const auto& h = hits[size_t(i)];
        text += h.Login + QLatin1Char('\n') + QString::number(h.Sex) + QLatin1Char('\n') + h.DisplayName +
                QLatin1Char('\n') + h.Watchword + QLatin1Char('\n') + QString::number(fLogin.StateOf(h.Login)) +
                QLatin1Char('\n');
    }
    TPacketWriter w(QxCmd::UserSearchResult, 256);
    w.WriteInteger(total, "records").WriteInteger(pages, "pages").WriteInteger(page, "page");
    w.WriteTextToEnd(text, "hits");
    s.Send(w);
}

void TContactService::HandleAddFriend(TStandinSession& s, TPacketReader& b)
{
    // An unknown login gets a refusal naming it.
    const QString login = b.ReadShortText().trimmed();
    const QString group = b.ReadShortText();
    const QString message = b.ReadShortText();
    const bool reply = b.ReadFlag();
    const auto target = fStore.FindProfile(login);
    if (!target) {
        s.Send(Answer(login, false, QStringLiteral("用户 %1 不存在").arg(login)));
        return;
    }
    TStandinSession* targetSession = fLogin.OnlineSession(target->Login);
    // blocked means the target has blacklisted the sender.
    const bool blocked = fStore.IsBlocked(target->Login, s.LoginName);
    // Someone adding back a user who asked first needs no new question.
    if (!blocked && reply) {
        // TakeRequest looks for a request from the target to the sender. When one is parked, the
        // sender adds the target. The target adds the sender back, into the group the target chose
        // when asking, only if it does not list the sender yet.
        if (const auto asked = fStore.TakeRequest(s.LoginName, target->Login)) {
            AddFriendAndTell(s.LoginName, target->Login, group);
            s.Send(Answer(target->Login, true, message));
            if (!fStore.FriendGroup(target->Login, s.LoginName)) {
                AddFriendAndTell(target->Login, s.LoginName, asked->GroupID);
                SendToUser(target->Login, Answer(s.LoginName, true, message));
            }
            return;
        }
    }
    // A blocked sender is refused here only while the target is offline. With the target online,
    // the request falls through to the code below.
    if (blocked && !targetSession) {
        s.Send(Answer(target->Login, false, QStringLiteral("被阻止（您在对方的黑名单中）")));
        return;
    }
    // Validation type "0" adds the friend at once, in the sender's list only.
    if (!blocked && target->ValidateType == QLatin1String("0")) {
        AddFriendAndTell(s.LoginName, target->Login, group);
        s.Send(Answer(target->Login, true, message));
        return;
    }
    if (!blocked && target->ValidateType == QLatin1String("2")) {
        s.Send(Answer(target->Login, false, RefusedByAll));
        return;
    }
    // Confirmation needed (or a blocked requester, whose refusal the target's
    // client sends): the question waits in the store until it is answered.
    fStore.AddRequest(target->Login, {s.LoginName, group, message});
    if (targetSession) {
        TPacketWriter w(QxCmd::AddFriendRequestIn, 64);
        w.WriteShortText(s.LoginName, "login").WriteShortText(message, "message");
        targetSession->Send(w);
    }
}

void TContactService::HandleAnswer(TStandinSession& s, TPacketReader& b)
{
    // Both names are trimmed and looked up as the request's requester and target, so an answer
    // that matches no parked request does nothing.
    const QString requester = b.ReadShortText().trimmed();
    const QString group = b.ReadShortText();
    const bool accepted = b.ReadFlag();
    const QString reason = b.ReadShortText();
    // The request is taken out of the store whether it is accepted or refused.
    const auto request = fStore.TakeRequest(s.LoginName, requester);
    if (!request)
        return;  // nothing asked: nothing to answer
    if (accepted) {
        // The requester gets the accepting user, in the group the requester chose when asking.
        AddFriendAndTell(request->Requester, s.LoginName, request->GroupID);
        // The one who accepts may take the requester into a group of its own.
        if (!group.isEmpty() && group != QLatin1String("0") && !fStore.FriendGroup(s.LoginName, request->Requester))
            AddFriendAndTell(s.LoginName, request->Requester, group);
    }
    // The requester hears the answer either way, but only while online.
    SendToUser(request->Requester, Answer(s.LoginName, accepted, reason));
}

void TContactService::SendSessionStart(TStandinSession& s)
{
    // Requests is read without taking, so a request is repeated at every session start until it is
    // answered. System messages are taken, so each is sent once. The advertisement is sent every
    // time.
    for (const auto& r : fStore.Requests(s.LoginName)) {
        TPacketWriter w(QxCmd::AddFriendRequestIn, 64);
        w.WriteShortText(r.Requester, "login").WriteShortText(r.Message, "message");
        s.Send(w);
    }
    for (const auto& m : fStore.TakeSystemMessages(s.LoginName))
        s.Send(SystemMessageFrame(m));
    if (const auto ad = fStore.FindAdvertisement())
        s.Send(AdvertisementFrame(*ad));
}

TPacketWriter TContactService::SystemMessageFrame(const TContactStore::SystemMessage& m)
{
    TPacketWriter w(QxCmd::SystemMessage, 256);
    // The client reads the fields in exactly this order.
    w.WriteInteger(m.MessageID, "id").WriteByte(m.ShowUrl, "showurl").WriteFlag(m.ShowAtOnce, "atonce");
    w.WriteByte(m.DisplayMode, "mode").WriteSmallInt(m.Left, "left").WriteSmallInt(m.Top, "top");
    w.WriteSmallInt(m.Width, "width").WriteSmallInt(m.Height, "height").WriteSmallInt(m.Delay, "delay");
    w.WriteSmallInt(m.AutoClose, "autoclose").WriteByte(m.MaxShowCount, "maxshow");
    w.WriteShortText(m.Title, "title").WriteLongText(m.Content, "content").WriteLongText(m.Url, "url");
    return w;
}

TPacketWriter TContactService::AdvertisementFrame(const TContactStore::Advertisement& a)
{
    TPacketWriter w(QxCmd::Advertisement, 256);
    w.WriteFlag(a.MainVisible, "main");
    // The URL and height of each area are written only when that area is visible.
    if (a.MainVisible)
        w.WriteLongText(a.MainUrl, "main url").WriteSmallInt(a.MainHeight, "main height");
    w.WriteFlag(a.ChatVisible, "chat");
    if (a.ChatVisible)
        w.WriteLongText(a.ChatUrl, "chat url").WriteSmallInt(a.ChatHeight, "chat height");
    w.WriteFlag(a.SearchVisible, "search");
    if (a.SearchVisible)
        w.WriteLongText(a.SearchUrl, "search url").WriteLongText(a.SearchHint, "search hint");
    return w;
}

QString TContactService::SetHeadImage(const QString& login, const QByteArray& picture, uint8_t type)
{
    // The hash is the MD5 of the picture bytes. Without a web server no file is written, but the
    // store and the watchers are still updated. A failed open is ignored.
    const QString hash = Md5Hex(picture);
    if (fHttp) {
        const QString file = QDir(fHttp->Folder()).filePath(HeadImagePath(login, hash));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(picture);
    }
    fStore.SetHeadImage(login, hash, type);
    TPacketWriter w(QxCmd::HeadImageChanged, 64);
    w.WriteShortText(login, "login").WriteShortText(hash, "hash").WriteByte(type, "type");
    SendToWatchers(login, w, true);
    return hash;
}

void TContactService::PushSystemMessage(const QString& target, const TContactStore::SystemMessage& message)
{
    // The message is stored before any sending. An empty target is sent at once to every online
    // session.
    fStore.AddSystemMessage(target, message);
    if (target.isEmpty()) {
        for (TStandinSession* s : fServer.Sessions())
            if (IsOnline(*s))
                s->Send(SystemMessageFrame(message));
    } else if (fLogin.OnlineSession(target)) {
        // For a named online target, its stored messages are taken, and the one with this
        // message's ID is sent.
        for (const auto& m : fStore.TakeSystemMessages(target))
            if (m.MessageID == message.MessageID)
                SendToUser(target, SystemMessageFrame(m));
    }
}

void TContactService::PushAdvertisement(const TContactStore::Advertisement& ad)
{
    // Stored first, so sessions that start later get the advertisement from SendSessionStart.
    fStore.SetAdvertisement(ad);
    for (TStandinSession* s : fServer.Sessions())
        if (IsOnline(*s))
            s->Send(AdvertisementFrame(ad));
}

bool TContactService::SendProcedureResult(const QString& login, const QString& name, const QString& argIn,
                                          const QString& argOut)
{
    // False only when the login has no online session.
    if (!fLogin.OnlineSession(login))
        return false;
    TPacketWriter w(QxCmd::DatabaseProcedureResult, 128);
    w.WriteShortText(name, "procedure").WriteLongText(argIn, "in").WriteLongText(argOut, "out");
    SendToUser(login, w);
    return true;
}
