// TQuorvixClient: teams (records kept in Teams, their requests and the
// server's team commands) and team messages through the server.
#include "QuorvixClient.h"

#include "engine/model/ContactModel.h"
#include "engine/model/PlausibleLogin.h"
#include "engine/model/SearchTeamResultRecord.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/ProtocolError.h"
#include "engine/protocol/QuorvixException.h"
#include "platform/AnsiText.h"
#include "platform/DayTime.h"
#include "platform/TickCount.h"

namespace {

// Line break that joins login lists into the text sent at the end of a body and splits the search
// results received.
const QString NL = QStringLiteral("\n");

// Teams and the pending team messages are keyed by the decimal text of a number, e.g. team 1024
// under "1024"; every lookup, test and removal goes through the same form.
QString TeamKey(int32_t id) { return QString::number(id); }

QString NotMember(int32_t id) { return QStringLiteral("您已不是群 ") + TeamKey(id) + QStringLiteral(" 的成员"); }

// Body holding only the team id, shared by the disband, quit and information requests.
TPacketWriter TeamOnly(uint8_t code, int32_t id)
{
    TPacketWriter w(code, 4);
    w.WriteInteger(id, "TeamID");
    return w;
}

}  // namespace

// Wraps a member function in a lambda that captures this, so the dispatcher calls it on this
// client with the packet's body reader; the room and team handler tables both register through it.
void TQuorvixClient::SetProcessHandler(uint8_t code, void (TQuorvixClient::*process)(TPacketReader&))
{
    fDispatcher.SetHandler(code, [this, process](TPacketReader& b) { (this->*process)(b); });
}

void TQuorvixClient::InstallTeamHandlers()
{
    auto on = [this](uint8_t code, void (TQuorvixClient::*process)(TPacketReader&)) { SetProcessHandler(code, process); };
    on(QxCmd::CreateTeamResult, &TQuorvixClient::ProcessCreateTeamResult);
    on(QxCmd::TeamInformation, &TQuorvixClient::ProcessTeamInfo);
    on(QxCmd::TeamDisbanded, &TQuorvixClient::ProcessTeamDisbanded);
    on(QxCmd::TeamQuit, &TQuorvixClient::ProcessTeamQuitted);
    on(QxCmd::TeamSettings, &TQuorvixClient::ProcessTeamInfoChanged);
    on(QxCmd::TeamMemberList, &TQuorvixClient::ProcessTeamMembers);
    on(QxCmd::TeamManagerList, &TQuorvixClient::ProcessTeamManagers);
    on(QxCmd::TeamSearchResult, &TQuorvixClient::ProcessSearchTeamResult);
    on(QxCmd::JoinTeamRequest, &TQuorvixClient::ProcessJoinTeamRequest);
    on(QxCmd::JoinTeamResponse, &TQuorvixClient::ProcessJoinTeamResponse);
    on(QxCmd::TeamMemberJoined, &TQuorvixClient::ProcessTeamMemberJoined);
    on(QxCmd::TeamCreationPermission, &TQuorvixClient::ProcessCanCreateTeams);
    on(QxCmd::TeamNameCardChangeResult, &TQuorvixClient::ProcessModifyRemarkTeamNameResult);
    on(QxCmd::TeamMessage, &TQuorvixClient::ProcessTeamMessage);
}

// Returns an empty pointer when the team is not listed; every caller here tests for that before
// use.
std::shared_ptr<TQuorvixTeam> TQuorvixClient::FindTeam(int32_t ATeamID) const
{
    return fModel->Teams.Find(TeamKey(ATeamID));
}

// ---- Requests ----

void TQuorvixClient::CreateTeam(const QString& ACaption, const QString& ACallBoard, const QString& AIntro,
                                const QStringList& AMembers, bool ATemporary, uint8_t AValidate)
{
    CheckLoggedIn();
    TPacketWriter w(QxCmd::CreateTeam, 64);
    w.WriteShortText(ACaption, "Caption");
    w.WriteByte(AValidate, "Validate");
    w.WriteFlag(ATemporary, "Temporary");
    w.WriteShortText(ACallBoard, "CallBoard");
    w.WriteShortText(AIntro, "Intro");
    // The member logins are joined by line breaks and fill the rest of the body, so this must stay
    // the last field; e.g. logins a and b go as a, a line break, b.
    w.WriteTextToEnd(AMembers.join(NL), "Members");
    SendFrame(w);
}

void TQuorvixClient::DisbandTeam(int32_t ATeamID)
{
    CheckLoggedIn();
    // The same command code is sent here and handled by ProcessTeamDisbanded when the server
    // announces the end of a team.
    SendFrame(TeamOnly(QxCmd::TeamDisbanded, ATeamID));
}

void TQuorvixClient::QuitTeam(int32_t ATeamID)
{
    CheckLoggedIn();
    SendFrame(TeamOnly(QxCmd::TeamQuit, ATeamID));
}

void TQuorvixClient::ModifyTeamInfo(int32_t ATeamID, const QString& ACaption, const QString& ACallBoard,
                                    const QString& AIntro, uint8_t AValidate)
{
    CheckLoggedIn();
    TPacketWriter w(QxCmd::TeamSettings, 64);
    // Fields go in the order ProcessTeamInfoChanged reads from the same command code: id, caption,
    // validate, call board, intro.
    w.WriteInteger(ATeamID, "TeamID");
    w.WriteShortText(ACaption, "Caption");
    w.WriteByte(AValidate, "Validate");
    w.WriteShortText(ACallBoard, "CallBoard");
    w.WriteShortText(AIntro, "Intro");
    SendFrame(w);
}

// Shared by SetTeamMembers and SetTeamManagers; the command code alone tells the two lists apart,
// and the joined logins fill the rest of the body.
void TQuorvixClient::SendTeamLoginList(uint8_t code, int32_t ATeamID, const QStringList& ALogins)
{
    CheckLoggedIn();
    TPacketWriter w(code, 64);
    w.WriteInteger(ATeamID, "TeamID");
    w.WriteTextToEnd(ALogins.join(NL), "Logins");
    SendFrame(w);
}

void TQuorvixClient::SetTeamMembers(int32_t ATeamID, const QStringList& ALogins)
{
    SendTeamLoginList(QxCmd::TeamMemberList, ATeamID, ALogins);
}

void TQuorvixClient::SetTeamManagers(int32_t ATeamID, const QStringList& ALogins)
{
    SendTeamLoginList(QxCmd::TeamManagerList, ATeamID, ALogins);
}

void TQuorvixClient::SearchTeams(uint8_t ASearchType, const QString& AKeyword, uint8_t AMatch, int32_t APageIndex)
{
    CheckLoggedIn();
    TPacketWriter w(QxCmd::TeamSearch, 32);
    w.WriteByte(ASearchType, "SearchType");
    w.WriteShortText(AKeyword, "Keyword");
    w.WriteInteger(APageIndex, "PageIndex");
    w.WriteByte(AMatch, "Match");
    SendFrame(w);
}

void TQuorvixClient::JoinTeam(int32_t ATeamID, const QString& AMessage)
{
    CheckLoggedIn();
    // A team already listed is refused before anything is sent.
    if (fModel->Teams.Contains(TeamKey(ATeamID)))
        throw EQuorvixException(QStringLiteral("%1 已在群列表中").arg(ATeamID));
    TPacketWriter w(QxCmd::JoinTeamRequest, 32);
    w.WriteInteger(ATeamID, "TeamID");
    w.WriteShortText(AMessage, "Message");
    SendFrame(w);
}

void TQuorvixClient::ResponseJoinTeam(int32_t ATeamID, const QString& ALoginName, bool AAccepted,
                                      const QString& AReason)
{
    CheckLoggedIn();
    const QString id = TeamKey(ATeamID);
    // Tests in order: the team is listed, the caller manages it, the applicant is not yet a
    // member, and there is room; the first that fails throws and nothing is sent.
    const auto team = FindTeam(ATeamID);
    if (!team)
        throw EQuorvixException(NotMember(ATeamID));
    if (!team->IsManager(LoginName()))
        throw EQuorvixException(QStringLiteral("您已不是群 ") + id + QStringLiteral(" 的管理员"));
    const QString applicant = ALoginName.trimmed();
    if (team->IsMember(applicant))
        throw EQuorvixException(ALoginName + QStringLiteral("已经是群 ") + id + QStringLiteral(" 的成员了"));
    // A team holding exactly MaxTeamMembers members is already full.
    if (team->MemberCount() >= TQuorvixTeam::MaxTeamMembers)
        throw EQuorvixException(QStringLiteral("群 ") + id + QStringLiteral(" 的成员人数已满"));
    TPacketWriter w(QxCmd::JoinTeamResponse, 32);
    w.WriteInteger(ATeamID, "TeamID");
    w.WriteShortText(applicant, "LoginName");
    w.WriteFlag(AAccepted, "Accepted");
    w.WriteShortText(AReason, "Reason");
    SendFrame(w);
}

void TQuorvixClient::ModifyRemarkTeamName(int32_t ATeamID, const QString& ALoginName, const QString& ARemarkName)
{
    TPacketWriter w(QxCmd::TeamNameCardChange, 32);
    w.WriteInteger(ATeamID, "TeamID");
    w.WriteShortText(ALoginName, "LoginName");
    w.WriteLongText(ARemarkName, "RemarkName");
    SendFrame(w);
}

void TQuorvixClient::RequestTeamInfo(int32_t ATeamID) { SendFrame(TeamOnly(QxCmd::TeamInformationRequest, ATeamID)); }

void TQuorvixClient::SendTeamMessage(int32_t ATeamID, const QString& AFont, const QString& AText)
{
    CheckLoggedIn();
    if (!fModel->Teams.Contains(TeamKey(ATeamID)))
        throw EQuorvixException(NotMember(ATeamID));
    // Built before the record is kept: a text too long for its field is
    // refused without leaving a pending record behind.
    auto message = std::make_shared<TQuorvixTeamMessage>(ATeamID, LoginName(), AFont, AText);
    // The new id is also the pending record's key, in the same decimal form ProcessTeamMessage
    // uses to remove it.
    message->MessageID = NewMessageID(PendingTeamMessages);
    message->SendTime = NowDays();
    TPacketWriter w(QxCmd::TeamMessage, 64);
    w.WriteInteger(message->TeamID, "TeamID");
    w.WriteCardinal(message->MessageID, "MessageID");
    w.WriteTime(message->SendTime, "SendTime");
    w.WriteShortText(message->Font, "Font");
    w.WriteLongText(message->Text, "Text");
    // Kept before the event and the send, so an echo handled after the send finds the record; it
    // stays pending until that echo removes it.
    PendingTeamMessages.Add(QString::number(message->MessageID), message);
    DoSendedTeamMessage(message);
    SendFrame(w);
}

// ---- Server commands ----

void TQuorvixClient::ProcessCreateTeamResult(TPacketReader& body)
{
    const QString caption = body.ReadShortText();
    const bool created = body.ReadFlag();
    int32_t id = 0;
    QString cause;
    // The flag picks the rest of the body: a created team's id, or else a cause text running to
    // the end.
    if (created)
        id = body.ReadInteger();
    else
        cause = body.ReadTextToEnd();
    // A team already listed is left as it is; only an unknown id gets a bare record holding just
    // its id.
    if (created && !FindTeam(id)) {
        // The record exists before anyone hears of the team: the asker opens its window on it.
        auto team = std::make_shared<TQuorvixTeam>();
        team->TeamID = id;
        fModel->Teams.Add(TeamKey(id), team);
    }
    DoCreateTeamResult(caption, created, id, cause);
    // Requested after the event, so the window opened on the bare record is filled from the
    // information this asks for.
    if (created)
        RequestTeamInfo(id);
}

void TQuorvixClient::ProcessTeamInfo(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString caption = body.ReadShortText();
    const uint8_t validate = body.ReadByte();
    // Bit 0: a conversation; bit 1: only managers change the members.
    const uint8_t kind = body.ReadByte();
    // E.g. kind 3 sets both; kind 2 leaves the team not temporary but lets only managers change
    // the members.
    const bool temporary = (kind & 0x01) != 0;
    const bool membersNeedManager = (kind & 0x02) != 0;
    const QString callBoard = body.ReadShortText();
    const QString intro = body.ReadShortText();
    const QString creator = body.ReadShortText();
    const QString managers = body.ReadLongText();
    // The member records run to the end of the body, so they are read last.
    const QString records = body.ReadTextToEnd();
    // The whole body is read before the list changes: a short one adds nothing.
    auto team = FindTeam(id);
    // Remembered before the record is added, so DoJoinedTeam is raised only for a team first seen
    // in this packet, and only after DoTeamInfoReady.
    const bool isNew = !team;
    if (isNew) {
        team = std::make_shared<TQuorvixTeam>();
        team->TeamID = id;
        fModel->Teams.Add(TeamKey(id), team);
    }
    team->Caption = caption;
    team->Validate = validate;
    team->Temporary = temporary;
    team->MembersNeedManager = membersNeedManager;
    team->CallBoard = callBoard;
    team->Intro = intro;
    team->Creator = creator;
    team->Managers = managers;
    team->Members = records;
    team->RebuildMembers();
    DoTeamInfoReady(team);
    if (isNew)
        DoJoinedTeam(team);
}

void TQuorvixClient::ProcessTeamDisbanded(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    // Removal hands back the record, which the event still receives although the list no longer
    // holds it; an unknown id raises nothing.
    const auto team = fModel->Teams.Remove(TeamKey(id));
    if (team)
        DoTeamDisbanded(team);
}

void TQuorvixClient::ProcessTeamQuitted(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString login = body.ReadTextToEnd();
    const auto team = FindTeam(id);
    if (!team)
        return;
    // Login names compare without case. Our own quit raises the event while the team is still
    // listed and only then removes it.
    if (login.compare(LoginName(), Qt::CaseInsensitive) == 0) {
        DoTeamQuitted(team, login);
        fModel->Teams.Remove(TeamKey(id));
        return;
    }
    // Another member left: both of the team's member removals run before DoTeamInfoReady, so the
    // window sees the team without that login.
    team->RemoveMember(login);
    team->RemoveMemberRecord(login);
    DoTeamInfoReady(team);
}

void TQuorvixClient::ProcessTeamInfoChanged(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString caption = body.ReadShortText();
    const uint8_t validate = body.ReadByte();
    const QString callBoard = body.ReadShortText();
    const QString intro = body.ReadShortText();
    // The whole body is read before the lookup, and a team that is not listed is ignored; the
    // temporary kind is not part of this command and stays as it was.
    const auto team = FindTeam(id);
    if (!team)
        return;
    team->Caption = caption;
    team->Validate = validate;
    team->CallBoard = callBoard;
    team->Intro = intro;
    DoTeamInfoReady(team);
}

void TQuorvixClient::ProcessTeamMembers(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString records = body.ReadTextToEnd();
    const auto team = FindTeam(id);
    if (!team) {
        RequestTeamInfo(id);  // the user was just added to it
        return;
    }
    team->Members = records;
    team->RebuildMembers();
    // If the new list no longer holds our login we were removed: the quit event is raised first
    // and the team is dropped after it, as in ProcessTeamQuitted.
    if (team->IsMember(LoginName())) {
        DoTeamInfoReady(team);
        return;
    }
    DoTeamQuitted(team, LoginName());
    fModel->Teams.Remove(TeamKey(id));
}

void TQuorvixClient::ProcessTeamManagers(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    // Only the manager text is replaced; the member records are not rebuilt here.
    const QString managers = body.ReadTextToEnd();
    if (const auto team = FindTeam(id)) {
        team->Managers = managers;
        DoTeamInfoReady(team);
    }
}

void TQuorvixClient::ProcessSearchTeamResult(TPacketReader& body)
{
    const int32_t recordCount = body.ReadInteger();
    const int32_t pageCount = body.ReadInteger();
    const int32_t pageIndex = body.ReadInteger();
    // E.g. three lines each ended by a line break split into four pieces, the last empty; an empty
    // text gives one empty piece and, after removeLast, no records.
    QStringList lines = body.ReadTextToEnd().split(NL);
    lines.removeLast();  // the empty piece after the final line break
    // Each team takes four lines, in the order of the record's fields: 8 lines make two records,
    // while 6 leave 2 over and throw.
    constexpr int kLinesPerTeam = 4;
    // An incomplete last group is checked before any record is built; the
    // error reaches the dispatcher's report and no event is raised.
    if (lines.size() % kLinesPerTeam != 0)
        throw EProtocolError(QStringLiteral("群搜索结果的最后一个群不完整：%1 行").arg(lines.size() % kLinesPerTeam));
    std::vector<TSearchTeamResultRecord> records;
    records.reserve(size_t(lines.size() / kLinesPerTeam));
    for (qsizetype i = 0; i < lines.size(); i += kLinesPerTeam)
        records.push_back({lines[i], lines[i + 1], lines[i + 2], lines[i + 3]});
    DoSearchTeamResult(recordCount, pageCount, pageIndex, records);
}

void TQuorvixClient::ProcessJoinTeamRequest(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString applicant = body.ReadShortText();
    const QString message = body.ReadShortText();
    const auto team = FindTeam(id);
    // Requests for a team that is not listed, or from someone already a member, raise no event.
    if (team && !team->IsMember(applicant))
        DoJoinTeamRequest(team, applicant, message);
}

void TQuorvixClient::ProcessJoinTeamResponse(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString answerer = body.ReadShortText();
    const bool accepted = body.ReadFlag();
    const QString reason = body.ReadShortText();
    // An accepted request only asks for the team's information; no team record is made here, and
    // the event follows the request.
    if (accepted)
        RequestTeamInfo(id);
    DoJoinTeamResponse(id, answerer, reason, accepted);
}

void TQuorvixClient::ProcessTeamMemberJoined(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString login = body.ReadShortText();
    const auto team = FindTeam(id);
    if (!team)
        return;
    // A trailing line break is cut first so the append leaves no empty line: e.g. members text a
    // plus a line break becomes a, then a, a line break, b when b joins.
    if (team->Members.endsWith(NL))
        team->Members.chop(1);
    team->Members += NL + login;
    team->AddMemberRecord(login);
    DoTeamInfoReady(team);
}

void TQuorvixClient::ProcessCanCreateTeams(TPacketReader& body)
{
    // One length byte, one skipped byte, then that many bytes, at most 255, turned into text by
    // FromAnsi.
    const int n = body.ReadByte();
    body.Skip(1);
    DoCanCreateTeams(FromAnsi(body.ReadBytes(n)));
}

void TQuorvixClient::ProcessModifyRemarkTeamNameResult(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString login = body.ReadShortText();
    const QString card = body.ReadLongText();
    const uint8_t result = body.ReadByte();
    DoModifyRemarkTeamNameResult(this, id, login, card, result);
}

void TQuorvixClient::ProcessTeamMessage(TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const QString sender = body.ReadShortText();
    const uint32_t messageID = body.ReadCardinal();
    const double time = body.ReadTime();
    const QString font = body.ReadShortText();
    const QString text = body.ReadLongText();
    // Login names compare without case; an echo whose id is not pending removes nothing.
    if (sender.compare(LoginName(), Qt::CaseInsensitive) == 0) {
        // The server's echo of our own message is its acknowledgement.
        PendingTeamMessages.Remove(QString::number(messageID));
        return;
    }
    if (!AcceptRecord(sender, {font, text}, "群消息"))
        return;
    auto message = std::make_shared<TQuorvixTeamMessage>(id, sender, font, text);
    // A received message takes a local tick count as its id; the sender's id read above only
    // matters for acknowledging our own messages.
    message->MessageID = TickCount();
    message->SendTime = time;
    DoReceivedTeamMessage(message);  // dropped when the team is not listed
}
