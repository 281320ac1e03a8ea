// The teams page: team records from the engine, what the user is told about
// joins, requests, disbanding and leaving, the page's menu, the create limit
// and the block flags of TeamConfig.xml.
#include "MainFormEvents.h"

#include "MainForm.h"
#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/UserFolders.h"
#include "platform/Logs.h"
#include "shell/events/TeamConfig.h"
#include "shell/events/TeamRules.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListItems.h"
#include "ui/contacts/QuorvixContacterListView.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

namespace {

// The team list's item key is the decimal team number, so team 42 gets "42". Add, Find and IndexOf
// all use it, so they agree.
QString TeamKey(int teamId)
{
    return QString::number(teamId);
}

}  // namespace

// Hooks the engine's team callbacks to the handlers here, dropping the sender argument and, for a
// quit, the extra string. Then it builds the team page's actions and menu.
void TMainFormEvents::BindTeamEvents()
{
    BindContactDialogEvents(fClient, *this);
    fClient.OnJoinedTeam = [this](QObject*, const std::shared_ptr<TQuorvixTeam>& t) { QuorvixClientJoinedTeam(t); };
    fClient.OnJoinTeamResponse = [this](QObject*, int id, const QString& login, const QString& tag, bool accepted) {
        QuorvixClientJoinTeamResponse(id, login, tag, accepted);
    };
    fClient.OnTeamDisbanded = [this](QObject*, const std::shared_ptr<TQuorvixTeam>& t) { QuorvixClientTeamDisbanded(t); };
    fClient.OnTeamQuitted = [this](QObject*, const std::shared_ptr<TQuorvixTeam>& t, const QString&) {
        QuorvixClientTeamQuitted(t);
    };
    fClient.OnModifyRemarkTeamNameResult = [this](QObject*, int id, const QString& login, const QString& card,
                                                  uint8_t result) {
        QuorvixClientModifyRemarkTeamNameResult(id, login, card, result);
    };

    // The page's menu and the create action.
    auto action = [this](const char* name, const QString& caption, void (TMainFormEvents::*handler)()) {
        auto* a = new QAction(caption, &fForm);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    actSendTeamMessage = action("actSendTeamMessage", QStringLiteral("开始群对话(&S)..."),
                                &TMainFormEvents::actSendTeamMessageExecute);
    actSeeTeamInformation = action("actSeeTeamInformation", QStringLiteral("查看/修改群资料(&D)..."),
                                   &TMainFormEvents::actSeeTeamInformationExecute);
    acStopTeamMsg = action("acStopTeamMsg", QStringLiteral("阻止群消息"), &TMainFormEvents::acStopTeamMsgExecute);
    actShowTeamHistory = action("actShowTeamHistory", QStringLiteral("查看群消息历史记录(&H)..."),
                                &TMainFormEvents::actShowTeamHistoryExecute);
    actQuitTeam = action("actQuitTeam", QStringLiteral("退出该群(&X)"), &TMainFormEvents::actQuitTeamExecute);
    actDisbandTeam = action("actDisbandTeam", QStringLiteral("解散该群(&R)"), &TMainFormEvents::actDisbandTeamExecute);
    actQuitOrDisbandTeams = action("actQuitOrDisbandTeams", QStringLiteral("退出 / 解散选中的群(&Q)"),
                                   &TMainFormEvents::actQuitOrDisbandTeamsExecute);
    actCreateTeam = action("actCreateTeam", QStringLiteral("创建群"), &TMainFormEvents::actCreateTeamExecute);
    // Owned by the form. Before each showing, ppTeamListViewPopup sets which entries are visible.
    ppTeamListView = new QMenu(&fForm);
    ppTeamListView->setObjectName(QStringLiteral("ppTeamListView"));
    ppTeamListView->addActions({actSendTeamMessage, actSeeTeamInformation, acStopTeamMsg, actShowTeamHistory,
                                actQuitTeam, actDisbandTeam, actQuitOrDisbandTeams});
    connect(ppTeamListView, &QMenu::aboutToShow, this, &TMainFormEvents::ppTeamListViewPopup);
}

TQuorvixContacterListView* TMainFormEvents::TeamListView()
{
    return fForm.TeamListView;
}

void TMainFormEvents::BindTeamListView()
{
    // Binds once per list view. A call with no view, or with the view already bound, does nothing;
    // a new view replaces the remembered one.
    TQuorvixContacterListView* view = fForm.TeamListView;
    if (!view || view == fBoundTeamView)
        return;
    fBoundTeamView = view;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The teams list answers with its own menu only, not the contacts' one it was made with.
    disconnect(view, &QWidget::customContextMenuRequested, &fForm, nullptr);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& p) { ppTeamListView->popup(view->mapToGlobal(p)); });
    // A double-click opens the chat of the selected team. With none or several selected, nothing
    // opens.
    view->OnItemDoubleClick = [this](TQuorvixContacterListItem*) { actSendTeamMessageExecute(); };
}

// Prefers the creator's show name when the user is known and the name is not empty. Otherwise it
// falls back to the raw creator login.
QString TMainFormEvents::CreatorName(const TQuorvixTeam& team) const
{
    if (const std::shared_ptr<TQuorvixUser> creator = fClient.FindUser(team.Creator)) {
        const QString name = creator->GetShowName();
        if (!name.isEmpty())
            return name;
    }
    return team.Creator;
}

// An alert goes both to the notify popup and to the form's system notices.
void TMainFormEvents::Alert(const QString& text)
{
    fWindows.ShowNotifyAlert(text);
    fForm.AddSystemNotice(text);
}

void TMainFormEvents::UserInformationReady(const std::shared_ptr<TQuorvixUser>& user)
{
    fForm.QuorvixClientUserInformationReady(user);
}

// Creates or refreshes the team's item: keyed by team number, with state stLeave so that the
// member count shows as the leave message. Data keeps the team so that SelectedTeams can return
// it. It then updates the group captions, the open windows and the block flag.
void TMainFormEvents::QuorvixClientTeamInfoReady(const std::shared_ptr<TQuorvixTeam>& team)
{
    if (!team || !TeamListView())
        return;
    TQuorvixContacterListItems& items = TeamListView()->Items();
    items.Add(TeamKey(team->TeamID));
    if (TQuorvixContacterListItem* item = items.Find(TeamKey(team->TeamID))) {
        item->SetWatchword(TeamRules::TeamWatchword(*team));
        item->SetLoginState(stLeave);
        item->LeaveMessage = TeamRules::MemberCountText(*team);
        item->SetDisplayName(TeamRules::TeamDisplayName(*team));
        item->Data = team;
        item->Repaint();
    }
    fForm.UpdateGroupCaptions();
    fWindows.TeamInfoReady(team);
    fWindows.RefreshTeamTalkingForms(team);
    // Starts from the record's flag. When ReadTeamStopped finds an entry in TeamConfig.xml, that
    // saved value overrides the record's.
    bool stopped = team->BlockMessages;
    const QString file = TeamConfig::FileName(fClient.Settings().Folders().GetUserFolder());
    if (TeamConfig::ReadTeamStopped(file, team->TeamID, stopped))
        team->BlockMessages = stopped;
}

void TMainFormEvents::QuorvixClientJoinedTeam(const std::shared_ptr<TQuorvixTeam>& team)
{
    if (!team)
        return;
    Alert(TeamRules::JoinedText(*team, CreatorName(*team)));
    fWindows.RefreshTeamTalkingForms(team);
}

// A join request becomes a system notice, and its window goes through fWindows.
void TMainFormEvents::QuorvixClientJoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& team, const QString& login,
                                                   const QString& tag)
{
    if (!team)
        return;
    fForm.AddSystemNotice(TeamRules::JoinRequestNotice(login, *team));
    fWindows.JoinTeamRequest(team, login, tag);
}

// An acceptance gives only a notice. A refusal also gives an alert that carries the tag.
void TMainFormEvents::QuorvixClientJoinTeamResponse(int teamId, const QString& login, const QString& tag, bool accepted)
{
    if (accepted) {
        fForm.AddSystemNotice(TeamRules::JoinAcceptedNotice(login, teamId));
        return;
    }
    fForm.AddSystemNotice(TeamRules::JoinRefusedNotice(login, teamId));
    fWindows.ShowNotifyAlert(TeamRules::JoinRefusedAlert(login, teamId, tag));
}

void TMainFormEvents::TeamGone(const std::shared_ptr<TQuorvixTeam>& team, const QString& text)
{
    // A team the page never showed gets no item change and no notice, but its
    // open windows (chat, settings, join requests) follow it all the same.
    const int index = TeamListView() ? TeamListView()->Items().IndexOf(TeamKey(team->TeamID)) : -1;
    if (index >= 0) {
        TeamListView()->Items().Delete(index);
        Alert(text);
        fForm.UpdateGroupCaptions();
    }
    // Windows are matched by team number, whether or not the list showed the team.
    fWindows.TeamGone(team->TeamID);
    fWindows.RefreshTeamTalkingForms(team);
}

void TMainFormEvents::QuorvixClientTeamDisbanded(const std::shared_ptr<TQuorvixTeam>& team)
{
    if (!team)
        return;
    const std::shared_ptr<TQuorvixUser> me = fClient.Myself();
    // The login is compared ignoring case, so "Ann" and "ann" count as the creator.
    const bool mine = me && me->LoginName.compare(team->Creator, Qt::CaseInsensitive) == 0;
    TeamGone(team, TeamRules::DisbandedText(*team, mine ? QStringLiteral("您") : CreatorName(*team)));
}

void TMainFormEvents::QuorvixClientTeamQuitted(const std::shared_ptr<TQuorvixTeam>& team)
{
    if (team)
        TeamGone(team, TeamRules::QuittedText(*team));
}

void TMainFormEvents::QuorvixClientModifyRemarkTeamNameResult(int teamId, const QString& login, const QString& card,
                                                              uint8_t result)
{
    // A result for an unknown team is ignored.
    const std::shared_ptr<TQuorvixTeam> team = fClient.FindTeam(teamId);
    if (!team)
        return;
    // A refused card must not show as if it had been taken (the server sends 1 for success).
    if (result != 0)
        team->MemberRecords = TeamRules::ApplyNameCard(team->MemberRecords, login, card);
    // The windows are refreshed whether or not the card was applied.
    fWindows.RefreshTeamTalkingForms(team);
}

// The caption is kept in fLastBoxText and shown as a login message.
void TMainFormEvents::QuorvixClientCanCreateTeams(const QString& caption)
{
    fLastBoxText = caption;
    fForm.ShowLoginMessage(caption);
}

// Returns a team only when exactly one is selected. With two selected it gives null, so
// single-team actions do nothing.
std::shared_ptr<TQuorvixTeam> TMainFormEvents::SelectedTeam() const
{
    const QList<std::shared_ptr<TQuorvixTeam>> teams = SelectedTeams();
    return teams.size() == 1 ? teams.first() : nullptr;
}

// Skips items with no Data yet, which TeamInfoReady has not filled. The cast relies on Data
// holding a team, as TeamInfoReady sets it.
QList<std::shared_ptr<TQuorvixTeam>> TMainFormEvents::SelectedTeams() const
{
    QList<std::shared_ptr<TQuorvixTeam>> teams;
    if (!fForm.TeamListView)
        return teams;
    TQuorvixContacterListItems& items = fForm.TeamListView->Items();
    for (int i = 0; i < items.Count(); ++i) {
        TQuorvixContacterListItem* item = items.GetObject(i);
        if (item && item->GetSelected() && item->Data)
            teams.append(std::static_pointer_cast<TQuorvixTeam>(item->Data));
    }
    return teams;
}

void TMainFormEvents::ppTeamListViewPopup()
{
    const QList<std::shared_ptr<TQuorvixTeam>> teams = SelectedTeams();
    // Single-team entries show only when p.Single is set; quit, disband and the many-team entry
    // follow their own flags.
    const TeamRules::TTeamPopup p =
        TeamRules::PopupFor(int(teams.size()), teams.size() == 1 ? teams.first().get() : nullptr, fClient.LoginName());
    for (QAction* a : {actSendTeamMessage, actSeeTeamInformation, actShowTeamHistory, acStopTeamMsg})
        a->setVisible(p.Single);
    actQuitTeam->setVisible(p.Quit);
    actDisbandTeam->setVisible(p.Disband);
    actQuitOrDisbandTeams->setVisible(p.QuitOrDisbandSelected);
    // Captions change only for a single team. Otherwise they keep their last text, unseen.
    if (p.Single) {
        actSeeTeamInformation->setText(p.InformationCaption);
        acStopTeamMsg->setText(p.BlockCaption);
    }
}

void TMainFormEvents::actSendTeamMessageExecute()
{
    if (const auto team = SelectedTeam())
        fWindows.OpenTeamTalkingForm(team->TeamID, true);
}

void TMainFormEvents::actSeeTeamInformationExecute()
{
    if (const auto team = SelectedTeam())
        fWindows.ShowTeamOptions(team);
}

void TMainFormEvents::actShowTeamHistoryExecute()
{
    if (const auto team = SelectedTeam())
        fWindows.ShowTeamHistory(team->TeamID);
}

// Toggles the block flag. The caption reads the flag after SetTeamStopped has changed the record.
void TMainFormEvents::acStopTeamMsgExecute()
{
    const auto team = SelectedTeam();
    if (!team)
        return;
    SetTeamStopped(team->TeamID, !team->BlockMessages);
    acStopTeamMsg->setText(team->BlockMessages ? QStringLiteral("取消屏蔽群消息") : QStringLiteral("屏蔽群消息"));
}

// The box is non-modal and deletes itself when closed. onOk runs only for Ok, so Cancel or closing
// the box does nothing. fLastBoxText keeps the question.
void TMainFormEvents::AskThen(const QString& text, std::function<void()> onOk)
{
    fLastBoxText = text;
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), text,
                                QMessageBox::Ok | QMessageBox::Cancel, &fForm);
    box->setObjectName(QStringLiteral("TeamQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [onOk = std::move(onOk)](int result) {
        if (result == QMessageBox::Ok)
            onOk();
    });
    box->open();
}

void TMainFormEvents::actQuitTeamExecute()
{
    const auto team = SelectedTeam();
    if (!team)
        return;
    // Only the team number is kept, so the request after Ok goes to whichever team has that number
    // then.
    const int id = team->TeamID;
    AskThen(QStringLiteral("确定要退出该群吗?"), [this, id] {
        // A throw shows its message as a critical login message.
        try {
            fClient.QuitTeam(id);
        } catch (const std::exception& e) {
            fForm.ShowLoginMessage(QString::fromUtf8(e.what()), QMessageBox::Critical);
        }
    });
}

void TMainFormEvents::actDisbandTeamExecute()
{
    const auto team = SelectedTeam();
    if (!team)
        return;
    const int id = team->TeamID;
    AskThen(QStringLiteral("确定要解散该群吗?"), [this, id] {
        try {
            fClient.DisbandTeam(id);
        } catch (const std::exception& e) {
            fForm.ShowLoginMessage(QString::fromUtf8(e.what()), QMessageBox::Critical);
        }
    });
}

// Ownership is decided when the action fires, by comparing the creator with the login name
// ignoring case. Own teams are disbanded and the others are quit.
void TMainFormEvents::actQuitOrDisbandTeamsExecute()
{
    QList<QPair<int, bool>> chosen;  // team number, own team
    for (const auto& team : SelectedTeams())
        chosen.append({team->TeamID, team->Creator.compare(fClient.LoginName(), Qt::CaseInsensitive) == 0});
    if (chosen.isEmpty())
        return;
    AskThen(QStringLiteral("确定要退出 / 解散选中的群吗?"), [this, chosen] {
        try {
            // A throw ends the loop. Teams after the failing one get no request, and those before
            // it stay sent.
            for (const auto& [id, own] : chosen) {
                if (own)
                    fClient.DisbandTeam(id);
                else
                    fClient.QuitTeam(id);
            }
        } catch (const std::exception& e) {
            fForm.ShowLoginMessage(QString::fromUtf8(e.what()), QMessageBox::Critical);
        }
    });
}

// Counts the teams the user owns in the engine's model and compares that with the allowed count
// for the member type, which is empty with no own record. Below the limit, the create window
// opens. Otherwise the limit text shows; for example, with 3 allowed and 3 owned, the text shows.
void TMainFormEvents::actCreateTeamExecute()
{
    std::vector<std::shared_ptr<TQuorvixTeam>> teams;
    const TKeyedList<TQuorvixTeam>& list = fClient.Model().Teams;
    for (int i = 0; i < list.Count(); ++i)
        teams.push_back(list.At(i));
    const int count = TeamRules::OwnedTeamCount(teams, fClient.LoginName());
    const std::shared_ptr<TQuorvixUser> me = fClient.Myself();
    if (count < TeamRules::AllowedTeamCount(me ? me->MemberType : QString())) {
        fWindows.ShowCreateTeamWindow();
        return;
    }
    fLastBoxText = TeamRules::CreateLimitText(count);
    fForm.ShowLoginMessage(fLastBoxText);
}

// An unknown team counts as not blocked.
bool TMainFormEvents::IsTeamStopped(int teamId) const
{
    const std::shared_ptr<TQuorvixTeam> team = fClient.FindTeam(teamId);
    return team && team->BlockMessages;
}

// Updates the record when the team is known, and writes TeamConfig.xml either way. A failed write
// is logged with its error text.
void TMainFormEvents::SetTeamStopped(int teamId, bool stopped)
{
    if (const std::shared_ptr<TQuorvixTeam> team = fClient.FindTeam(teamId))
        team->BlockMessages = stopped;
    QString error;
    if (!TeamConfig::SetTeamStopped(TeamConfig::FileName(fClient.Settings().Folders().GetUserFolder()), teamId,
                                    stopped, &error))
        AppendLog(QStringLiteral("team block not saved: %1").arg(error), fForm.ProgramFolder());
}
