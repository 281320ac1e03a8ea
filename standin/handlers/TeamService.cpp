#include "TeamService.h"
#include "standin/store/LoginKey.h"

#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/AnsiText.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/LoginService.h"

namespace {

// Separator of the records, managers and logins inside the multi-line texts, in both directions.
const QString NL = QStringLiteral("\n");

// Blank lines are dropped, so "a\n\nb\n" yields two entries; entries are not trimmed here, which
// is why callers trim each one.
QStringList Lines(const QString& text) { return text.split(NL, Qt::SkipEmptyParts); }

}  // namespace

TTeamService::TTeamService(TStandinServer& server, TAccountStore& accounts, TLoginService& login)
    : fServer(server), fAccounts(accounts), fLogin(login), fStore(accounts)
{
    Install();
}

// True only when the login service holds this very session for the login, so a replaced or stale
// session with the same login name is ignored.
bool TTeamService::Online(const TStandinSession& s) const { return fLogin.OnlineSession(s.LoginName) == &s; }

void TTeamService::Install()
{
    // Wraps a member handler so that a request from a session that is not online is dropped with
    // its body left unread.
    auto on = [this](uint8_t code, void (TTeamService::*fn)(TStandinSession&, TPacketReader&)) {
        fServer.SetHandler(code, [this, fn](TStandinSession& s, TPacketReader& body) {
            if (Online(s))
                (this->*fn)(s, body);
        });
    };
    on(QxCmd::CreateTeam, &TTeamService::Create);
    on(QxCmd::TeamDisbanded, &TTeamService::Disband);
    on(QxCmd::TeamQuit, &TTeamService::Quit);
    on(QxCmd::TeamSettings, &TTeamService::Edit);
    on(QxCmd::TeamMemberList, &TTeamService::SetMembers);
    on(QxCmd::TeamManagerList, &TTeamService::SetManagers);
    on(QxCmd::TeamSearch, &TTeamService::Search);
    on(QxCmd::JoinTeamRequest, &TTeamService::Join);
    on(QxCmd::JoinTeamResponse, &TTeamService::Answer);
    on(QxCmd::TeamNameCardChange, &TTeamService::SetCard);
    on(QxCmd::TeamMessage, &TTeamService::Message);
    // This request reads its id before the online check, unlike those registered through the
    // wrapper above.
    fServer.SetHandler(QxCmd::TeamInformationRequest, [this](TStandinSession& s, TPacketReader& body) {
        const int32_t id = body.ReadInteger();
        if (Online(s))
            SendInfo(s, id);
    });
}

// Logins with no online session, or whose session is closed, are skipped without notice; a login
// listed twice gets the frame twice.
void TTeamService::SendTo(const QStringList& logins, const TPacketWriter& frame)
{
    for (const QString& login : logins)
        if (TStandinSession* s = fLogin.OnlineSession(login); s && s->IsOpen())
            s->Send(frame);
}

// An unknown team id sends nothing; the recipients are the members the store holds at the moment
// of the call.
void TTeamService::SendToMembers(int32_t id, const TPacketWriter& frame)
{
    if (const auto team = fStore.Find(id))
        SendTo(team->Members, frame);
}

// Still builds a frame for an unknown id, with empty records, so callers can always send it.
TPacketWriter TTeamService::MemberList(int32_t id)
{
    const auto team = fStore.Find(id);
    TPacketWriter w(QxCmd::TeamMemberList, 256);
    w.WriteInteger(id, "team");
    w.WriteTextToEnd(team ? team->MemberRecords.join(NL) : QString(), "records");
    return w;
}

void TTeamService::SendInfo(TStandinSession& s, int32_t id)
{
    // An unknown team or a non-member gets no answer at all.
    const auto team = fStore.Find(id);
    // The notice and the member list are for members only.
    if (!team || !fStore.IsMember(id, s.LoginName))
        return;
    TPacketWriter w(QxCmd::TeamInformation, 512);
    w.WriteInteger(team->ID, "team");
    w.WriteShortText(team->Caption, "caption");
    w.WriteByte(team->Validate, "validate");
    // Bit 0: a conversation; bit 1: only managers change the members.
    w.WriteByte(uint8_t((team->Temporary ? 1 : 0) | (team->MembersNeedManager ? 2 : 0)), "kind");
    w.WriteShortText(team->CallBoard, "callboard");
    w.WriteShortText(team->Intro, "intro");
    w.WriteShortText(team->Creator, "creator");
    // The records are written to the end of the frame, so they must stay the last field.
    w.WriteLongText(team->Managers.join(NL), "managers");
    w.WriteTextToEnd(team->MemberRecords.join(NL), "records");
    s.Send(w);
}

void TTeamService::PushCanCreateTeams(const QString& login, const QString& caption)
{
    // The caption is cut to 255 bytes so its length fits the single length byte: a 300-byte
    // caption goes out as length 255 and its first 255 bytes.
    const QByteArray bytes = ToAnsi(caption).left(255);
    TPacketWriter w(QxCmd::TeamCreationPermission, 2 + int(bytes.size()));
    w.WriteByte(uint8_t(bytes.size()), "length");
    w.WriteByte(0, "unused");
    w.WriteBytes(bytes, "caption");
    SendTo({login}, w);
}

void TTeamService::Create(TStandinSession& s, TPacketReader& body)
{
    const QString caption = body.ReadShortText();
    const uint8_t validate = body.ReadByte();
    const bool temporary = body.ReadByte() == 1;
    const QString callBoard = body.ReadShortText();
    const QString intro = body.ReadShortText();
    QStringList members;
    // Each listed login is trimmed and kept only if it has an account, is not the sender and is
    // not already kept in another case; with sender "me", " bob\nBOB\nme" becomes ["bob"] when bob
    // exists.
    for (const QString& login : Lines(body.ReadTextToEnd()))
        if (fAccounts.FindAccount(login.trimmed()) && !SameLogin(login.trimmed(), s.LoginName) &&
            !members.contains(login.trimmed(), Qt::CaseInsensitive))
            members << login.trimmed();

    // Without the right the creation is refused with the permission notice,
    // which carries the requested caption.
    if (!temporary && !fAccounts.CanCreateTeams(s.LoginName)) {
        PushCanCreateTeams(s.LoginName, caption);
        return;
    }
    // Both the success and the failure answers begin with the requested caption.
    TPacketWriter w(QxCmd::CreateTeamResult, 64);
    w.WriteShortText(caption, "caption");
    QString cause;
    // The checks run in order and the first failing one gives the cause; the member limit counts
    // the creator, so with a limit of 100 at most 99 others pass.
    if (caption.trimmed().isEmpty())
        cause = QStringLiteral("群名称不能为空");
    else if (validate > 2)
        cause = QStringLiteral("群的加入方式无效");
    else if (1 + members.size() > TTeamStore::MaxMembers)
        cause = QStringLiteral("群成员不能超过 %1 人").arg(TTeamStore::MaxMembers);
    if (!cause.isEmpty()) {
        w.WriteByte(0, "created");
        w.WriteTextToEnd(cause, "cause");
        s.Send(w);
        return;
    }
    // The creator is passed apart from the filtered members, who never include the sender.
    const int32_t id = fStore.Create(caption, validate, temporary, callBoard, intro, s.LoginName, members);
    w.WriteByte(1, "created");
    w.WriteInteger(id, "team");
    s.Send(w);
    // The others learn of it through the member list, which makes their
    // clients ask for the team.
    const TPacketWriter list = MemberList(id);
    SendTo(members, list);
    // For a conversation each invited member also gets the permission notice carrying the caption.
    if (temporary)
        for (const QString& m : members)
            PushCanCreateTeams(m, caption);
}

// Only the creator disbands; the notice goes out before the store drops the team, while its member
// list can still be read.
void TTeamService::Disband(TStandinSession& s, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const auto team = fStore.Find(id);
    if (!team || !SameLogin(team->Creator, s.LoginName))
        return;
    TPacketWriter w(QxCmd::TeamDisbanded, 4);
    w.WriteInteger(id, "team");
    SendTo(team->Members, w);
    fStore.Disband(id);
}

// The notice carries the store's spelling of the login and goes out before the removal; when the
// last member quits, the team is disbanded.
void TTeamService::Quit(TStandinSession& s, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const auto team = fStore.Find(id);
    if (!team || !fStore.IsMember(id, s.LoginName))
        return;
    TPacketWriter w(QxCmd::TeamQuit, 32);
    w.WriteInteger(id, "team");
    w.WriteTextToEnd(fStore.Spelling(s.LoginName), "login");
    SendTo(team->Members, w);  // the quitter included
    fStore.RemoveMember(id, s.LoginName);
    if (fStore.MemberCount(id) == 0)
        fStore.Disband(id);
}

// The whole body is read before the checks; a non-manager, an empty caption or a join mode above 2
// is ignored without any answer.
void TTeamService::Edit(TStandinSession& s, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString caption = body.ReadShortText();
    const uint8_t validate = body.ReadByte();
    const QString callBoard = body.ReadShortText();
    const QString intro = body.ReadShortText();
    if (!fStore.IsManager(id, s.LoginName) || caption.trimmed().isEmpty() || validate > 2)
        return;
    fStore.UpdateInfo(id, caption, validate, callBoard, intro);
    TPacketWriter w(QxCmd::TeamSettings, 128);
    w.WriteInteger(id, "team");
    w.WriteShortText(caption, "caption");
    w.WriteByte(validate, "validate");
    w.WriteShortText(callBoard, "callboard");
    w.WriteShortText(intro, "intro");
    SendToMembers(id, w);
}

// Replaces the whole member list at once. With creator c and wanted [" a", "A", "zz"], where zz
// has no account, the new list is [c, a].
void TTeamService::SetMembers(TStandinSession& s, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QStringList wanted = Lines(body.ReadTextToEnd());
    const auto team = fStore.Find(id);
    // Managers always; other members unless the team keeps its members to its managers.
    const bool membersInvite = team && (team->Temporary || !team->MembersNeedManager);
    if (!team || !(fStore.IsManager(id, s.LoginName) || (membersInvite && fStore.IsMember(id, s.LoginName))))
        return;
    // The creator always stays; logins without an account cannot be members.
    QStringList members{team->Creator};
    for (const QString& raw : wanted) {
        const QString login = raw.trimmed();
        if (fAccounts.FindAccount(login) && !members.contains(login, Qt::CaseInsensitive))
            members << login;
    }
    // The limit counts the creator placed first in the list.
    if (members.size() > TTeamStore::MaxMembers) {
        s.Send(MemberList(id));  // refused: the manager's view goes back to the list as it is
        return;
    }
    fStore.SetMembers(id, members);
    QStringList told = members;
    for (const QString& old : team->Members)
        if (!members.contains(old, Qt::CaseInsensitive))
            told << old;  // removed members learn it from the list without them
    SendTo(told, MemberList(id));
}

// The creator is always the first manager and only current members are kept; the list is read back
// from the store before it is announced.
void TTeamService::SetManagers(TStandinSession& s, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QStringList wanted = Lines(body.ReadTextToEnd());
    const auto team = fStore.Find(id);
    if (!team || !fStore.IsManager(id, s.LoginName))
        return;
    QStringList managers{team->Creator};
    for (const QString& raw : wanted)
        if (fStore.IsMember(id, raw.trimmed()))
            managers << raw.trimmed();
    fStore.SetManagers(id, managers);
    TPacketWriter w(QxCmd::TeamManagerList, 64);
    w.WriteInteger(id, "team");
    w.WriteTextToEnd(fStore.Find(id)->Managers.join(NL), "managers");
    SendToMembers(id, w);
}

// Pages are the hit count divided by SearchPageSize, rounded up: with 25 hits and a page size of
// 10 there are 3 pages, and page 3 holds hits 20 to 24.
void TTeamService::Search(TStandinSession& s, TPacketReader& body)
{
    const uint8_t type = body.ReadByte();
    const QString keyword = body.ReadShortText();
    const int32_t page = body.ReadInteger();
    const bool partial = body.ReadByte() == 1;
    const auto hits = fStore.Search(type, keyword, partial);
    const int count = int(hits.size());
    const int pages = (count + SearchPageSize - 1) / SearchPageSize;
    QString lines;
    // Pages are counted from 1, as the search windows ask for them.
    for (int i = (page - 1) * SearchPageSize; page >= 1 && i < count && i < page * SearchPageSize; ++i) {
        const auto& t = hits[size_t(i)];
        // Each hit takes four lines, and newlines are removed from every field so that a field can
        // never split into further lines.
        for (const QString& line : {QString::number(t.ID), t.Caption, t.Intro, t.Creator})
            lines += QString(line).remove(QLatin1Char('\n')) + NL;
    }
    TPacketWriter w(QxCmd::TeamSearchResult, 12 + int(lines.size()) * 2);
    w.WriteInteger(count, "count");
    w.WriteInteger(pages, "pages");
    w.WriteInteger(page, "page");
    w.WriteTextToEnd(lines, "results");
    s.Send(w);
}

// The answer reaches only the applicant, and only while it is online.
void TTeamService::SendJoinAnswer(const QString& applicant, int32_t id, const QString& answerer, bool accepted,
                                  const QString& reason)
{
    TPacketWriter w(QxCmd::JoinTeamResponse, 64);
    w.WriteInteger(id, "team");
    w.WriteShortText(answerer, "answerer");
    w.WriteFlag(accepted, "accepted");
    w.WriteShortText(reason, "reason");
    SendTo({applicant}, w);
}

// A conversation is answered as a team that does not exist; a sender who is already a member gets
// no answer.
void TTeamService::Join(TStandinSession& s, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString message = body.ReadShortText();
    const auto team = fStore.Find(id);
    if (!team || team->Temporary) {
        SendJoinAnswer(s.LoginName, id, QString(), false, QStringLiteral("群 %1 不存在").arg(id));
        return;
    }
    if (fStore.IsMember(id, s.LoginName))
        return;
    // Join mode 2 refuses everyone, 1 records a request and tells the managers who are online, and
    // any other value admits the sender at once.
    if (team->Validate == 2) {
        SendJoinAnswer(s.LoginName, id, team->Creator, false, QStringLiteral("该群不允许任何人加入"));
        return;
    }
    if (fStore.MemberCount(id) >= TTeamStore::MaxMembers) {
        SendJoinAnswer(s.LoginName, id, team->Creator, false, QStringLiteral("群成员人数已满"));
        return;
    }
    if (team->Validate == 1) {
        fStore.AddRequest(id, s.LoginName, message);
        TPacketWriter w(QxCmd::JoinTeamRequest, 64);
        w.WriteInteger(id, "team");
        w.WriteShortText(s.LoginName, "applicant");
        w.WriteShortText(message, "message");
        SendTo(team->Managers, w);
        return;
    }
    // The joined notice goes out before the store adds the sender, so the newcomer learns of it
    // from the answer alone.
    TPacketWriter joined(QxCmd::TeamMemberJoined, 32);
    joined.WriteInteger(id, "team");
    joined.WriteShortText(s.LoginName, "login");
    SendTo(team->Members, joined);
    fStore.AddMember(id, s.LoginName);
    SendJoinAnswer(s.LoginName, id, team->Creator, true, QString());
}

void TTeamService::Answer(TStandinSession& s, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    // The applicant is respelled by the store, so a differently cased name matches its request.
    const QString applicant = fStore.Spelling(body.ReadShortText().trimmed());
    const bool accepted = body.ReadFlag();
    const QString reason = body.ReadShortText();
    const auto team = fStore.Find(id);
    // Only a manager answers, and only a request that is waiting.
    if (!team || !fStore.IsManager(id, s.LoginName) || fStore.IsMember(id, applicant) ||
        !fStore.TakeRequest(id, applicant))
        return;
    if (!accepted) {
        SendJoinAnswer(applicant, id, s.LoginName, false, reason);
        return;
    }
    // Adding fails when the team is full, and the applicant is then refused even though a manager
    // accepted.
    if (!fStore.AddMember(id, applicant)) {
        SendJoinAnswer(applicant, id, s.LoginName, false, QStringLiteral("群成员人数已满"));
        return;
    }
    TPacketWriter joined(QxCmd::TeamMemberJoined, 32);
    joined.WriteInteger(id, "team");
    joined.WriteShortText(applicant, "login");
    SendTo(team->Members, joined);  // the members before the applicant
    SendJoinAnswer(applicant, id, s.LoginName, true, reason);
}

void TTeamService::SetCard(TStandinSession& s, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString login = body.ReadShortText();
    const QString card = body.ReadLongText();
    // Allowed only for a member's card without a newline, which would break the newline-joined
    // records, set by that member itself or by a manager.
    const bool allowed = fStore.IsMember(id, login) && !card.contains(QLatin1Char('\n')) &&
                         (SameLogin(login, s.LoginName) || fStore.IsManager(id, s.LoginName));
    if (allowed)
        fStore.SetCard(id, login, card);
    // The sender always gets the result with the flag set; only a change that is made reaches the
    // members as a fresh member list.
    TPacketWriter w(QxCmd::TeamNameCardChangeResult, 64);
    w.WriteInteger(id, "team");
    w.WriteShortText(login, "login");
    w.WriteLongText(card, "card");
    w.WriteFlag(allowed, "result");
    s.Send(w);
    if (allowed)
        SendToMembers(id, MemberList(id));
}

void TTeamService::Message(TStandinSession& s, TPacketReader& body)
{
    // Every field is read in its fixed order before the membership check.
    const int32_t id = body.ReadInteger();
    const uint32_t messageID = body.ReadCardinal();
    const double time = body.ReadTime();
    const QString font = body.ReadShortText();
    const QString text = body.ReadLongText();
    if (!fStore.IsMember(id, s.LoginName))
        return;  // no echo: the sender's message fails
    TPacketWriter w(QxCmd::TeamMessage, 64 + int(text.size()) * 2);
    w.WriteInteger(id, "team");
    // The sender is named by the store's spelling of its login, not as the session gives it.
    w.WriteShortText(fStore.Spelling(s.LoginName), "sender");
    w.WriteCardinal(messageID, "id");
    w.WriteTime(time, "time");
    w.WriteShortText(font, "font");
    w.WriteLongText(text, "text");
    SendToMembers(id, w);  // the sender's copy is its acknowledgement
}
