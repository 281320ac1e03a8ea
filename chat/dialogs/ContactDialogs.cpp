/*
 * Forwards each dialog request, with its host, to the free functions of the dialog modules, so
 * every window it opens is tied to that host. Engine events reach only this host's windows: the
 * group manager, pending add-friend and request forms, profile and team windows, and the options
 * dialog. The registries are process-wide, so loops over them filter by host.
 */
#include "chat/dialogs/ContactDialogs.h"

#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/groups/GroupManagerForm.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "chat/dialogs/profile/SeeInformationForm.h"
#include "chat/dialogs/requests/AddFriendForm.h"
#include "chat/dialogs/requests/AddFriendRequestForm.h"
#include "chat/dialogs/search/SearchForm.h"
#include "chat/dialogs/search/SearchTeamForm.h"
#include "chat/dialogs/teams/CreateTeamForm.h"
#include "chat/dialogs/teams/TeamOptionsForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"

TContactDialogs::~TContactDialogs() { DeleteHostDialogs(fHost); }

TSearchForm* TContactDialogs::ShowSearchWindow() { return ::ShowSearchWindow(fHost); }
TSearchTeamForm* TContactDialogs::ShowSearchTeamWindow() { return ::ShowSearchTeamWindow(fHost); }
TCreateTeamForm* TContactDialogs::ShowCreateTeamWindow() { return ::ShowCreateTeamWindow(fHost); }
TGroupManagerForm* TContactDialogs::ShowGroupManager() { return ::ShowGroupManager(fHost); }
void TContactDialogs::StartAddGroup() { ::StartAddGroup(fHost); }

TOptionsForm* TContactDialogs::ShowOptionsForm(int startPage) { return ::ShowOptionsForm(fHost, startPage); }

TOptionsForm* TContactDialogs::OptionsWindow() { return ::OptionsWindow(fHost); }

TSeeInformationForm* TContactDialogs::ShowUserInformation(const QString& login)
{
    return ::ShowUserInformation(fHost, login);
}

TTeamOptionsForm* TContactDialogs::ShowTeamOptions(const std::shared_ptr<TQuorvixTeam>& team)
{
    return ::ShowTeamOptions(fHost, team);
}

void TContactDialogs::ShowAddFriend(const QString& login, const QString& name, const QString& groupId, bool stayOnTop)
{
    ShowAddFriendForm(fHost, login, name, groupId, stayOnTop);
}

void TContactDialogs::AddFriendRequest(const QString& login, const QString& tag)
{
    ShowAddFriendRequest(fHost, login, tag);
}

void TContactDialogs::JoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& team, const QString& login,
                                      const QString& tag)
{
    // A null team has no id or caption to show, so its join request is dropped.
    if (team)
        ShowJoinTeamRequest(fHost, team->TeamID, team->Caption, login, tag);
}

void TContactDialogs::GroupAdded(const QString& groupId, const QString& name)
{
    // Only this host's group manager, if it is open, updates its list.
    if (TGroupManagerForm* f = GroupManagerWindow(fHost))
        f->GroupAdded(groupId, name);
    // Friend requests waiting for a group may now be confirmed.
    for (TAddFriendForm* f : AddFriendFormList())
        if (&f->Host() == &fHost)
            f->GroupAdded(groupId);
    // Request forms of other hosts share this list and are skipped like the add-friend forms
    // above.
    for (TAddFriendRequestForm* f : RequestFormList())
        if (&f->Host() == &fHost)
            f->GroupAdded(groupId);
}

void TContactDialogs::GroupDeleted(const QString& groupId)
{
    if (TGroupManagerForm* f = GroupManagerWindow(fHost))
        f->GroupDeleted(groupId);
}

void TContactDialogs::GroupRenamed(const QString& groupId, const QString& name)
{
    if (TGroupManagerForm* f = GroupManagerWindow(fHost))
        f->GroupRenamed(groupId, name);
}

void TContactDialogs::UserInformationReady(const std::shared_ptr<TQuorvixUser>& user)
{
    // Only the team-member refresh is guarded against a null user; the profile refresh receives it
    // as is.
    RefreshSeeInformationForm(fHost, user);
    if (user)
        RefreshTeamOptionsMember(fHost, *user);
    // The own profile changed: the open options dialog shows it (pending edits go).
    if (TOptionsForm* options = OptionsWindow();
        options && user && user->LoginName.compare(fHost.Client().LoginName(), Qt::CaseInsensitive) == 0) {
        // The login match ignores case, so a record for "ABC" reloads the options of login "abc".
        // The head image loads before the settings.
        options->LoadHeadImage();
        options->LoadAllSettings();
    }
}

void TContactDialogs::TeamInfoReady(const std::shared_ptr<TQuorvixTeam>& team) { RefreshTeamOptionsForm(fHost, team); }

void TContactDialogs::TeamGone(int teamId)
{
    // Both calls act on this host's windows for that team id only.
    CloseTeamOptionsForm(fHost, teamId);
    FreeJoinTeamRequestForms(fHost, teamId);
}

void TContactDialogs::ApplySkin(const QString& skinName)
{
    // Unlike the other calls here, the skin calls take no host.
    ApplySkinToAddFriendForms(skinName);
    ApplySkinToRequestForms(skinName);
    ApplySkinToTeamOptionsForms(skinName);
    ApplySkinToSeeInformationForms(skinName);
}

void TContactDialogs::FreeAll()
{
    // Only team-option and profile windows are freed here; search, group and options windows are
    // not touched.
    FreeAllTeamOptionsForms(fHost);
    FreeAllSeeInformationForms(fHost);
}
