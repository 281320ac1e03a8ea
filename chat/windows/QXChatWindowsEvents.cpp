// The engine's pushed events as the main window routes them: toasts and
// system messages, team dialogs, and the room window's owner.
#include "chat/windows/QXChatWindows.h"

#include "chat/dialogs/ContactDialogs.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/pickers/AddUserForm.h"
#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/notices/UserCardForm.h"
#include "chat/rooms/MeetingRooms.h"
#include "chat/talking/TalkingForms.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/core/QuorvixSystemMessage.h"


bool TQXChatWindows::ShowNotifyAlert(const QString& text)
{
    // Returns false when no notice windows exist, which tells the caller the alert was not shown.
    if (!fNotices)
        return false;
    fNotices->ShowNotifyAlert(text);
    return true;
}

bool TQXChatWindows::ShowSystemMessage(const TQuorvixSystemMessage& message)
{
    // Same contract as ShowNotifyAlert: false only while nothing is attached.
    if (!fNotices)
        return false;
    fNotices->ShowSystemMessage(message);
    return true;
}

void TQXChatWindows::AddFriendRequest(const QString& login, const QString& tag)
{
    if (fDialogs)
        fDialogs->AddFriendRequest(login, tag);
}

void TQXChatWindows::RefreshTeamTalkingForms(const std::shared_ptr<TQuorvixTeam>& team)
{
    // A team window follows its record: members, name cards, notice, caption;
    // a team that is gone leaves its window disabled with the reason shown.
    if (team && fHosts.Talking)
        ::RefreshTeamTalkingForms(fHosts.Talking, *team);
}

void TQXChatWindows::ChooseUsers(const std::function<void(const QStringList&)>& done)
{
    if (!fHosts.Dialogs)
        return;
    ::ChooseUsers(*fHosts.Dialogs, fHosts.Dialogs->HostWindow(), [done](const QStringList& logins) {
        if (!logins.isEmpty() && done)
            done(logins);
    });
}

void TQXChatWindows::ShowTeamOptions(const std::shared_ptr<TQuorvixTeam>& team)
{
    if (fDialogs)
        fDialogs->ShowTeamOptions(team);
}

void TQXChatWindows::ShowTeamHistory(int teamId)
{
    // Opens the history on the team's messages through the notice windows.
    if (fNotices)
        fNotices->SelectHistoryTeam(teamId);
}

void TQXChatWindows::ShowCreateTeamWindow()
{
    if (fDialogs)
        fDialogs->ShowCreateTeamWindow();
}

void TQXChatWindows::JoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& team, const QString& login, const QString& tag)
{
    if (fDialogs)
        fDialogs->JoinTeamRequest(team, login, tag);
}

void TQXChatWindows::TeamInfoReady(const std::shared_ptr<TQuorvixTeam>& team)
{
    if (fDialogs)
        fDialogs->TeamInfoReady(team);
}

void TQXChatWindows::TeamGone(int teamId)
{
    if (fDialogs)
        fDialogs->TeamGone(teamId);
}

void TQXChatWindows::LogOutRooms()
{
    // Logs the rooms out but keeps the rooms object, whereas Detach also frees it.
    if (fRooms)
        fRooms->LogOut();
}
