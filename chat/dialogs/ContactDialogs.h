#pragma once
// The main window's road to the contact and team dialogs: one object over
// the main window's host. The main window forwards the engine's requests,
// confirmations and team changes here and opens the dialogs through it.
#include "chat/dialogs/ContactDialogEvents.h"
#include "chat/dialogs/common/DialogHost.h"

#include <memory>

class TQuorvixTeam;
class TQuorvixUser;
class TSearchForm;
class TSearchTeamForm;
class TCreateTeamForm;
class TGroupManagerForm;
class TTeamOptionsForm;
class TSeeInformationForm;
class TOptionsForm;

class TContactDialogs : public IContactDialogEvents {
public:
    explicit TContactDialogs(IDialogHost& host) : fHost(host) {}
    // The host's dialogs go with it: they hold the host.
    ~TContactDialogs() override;
    TContactDialogs(const TContactDialogs&) = delete;
    TContactDialogs& operator=(const TContactDialogs&) = delete;

    TSearchForm* ShowSearchWindow();
    TSearchTeamForm* ShowSearchTeamWindow();
    TCreateTeamForm* ShowCreateTeamWindow();
    TGroupManagerForm* ShowGroupManager();
    // The create-group menu item.
    void StartAddGroup();
    TSeeInformationForm* ShowUserInformation(const QString& login);
    TTeamOptionsForm* ShowTeamOptions(const std::shared_ptr<TQuorvixTeam>& team);
    void ShowAddFriend(const QString& login, const QString& name, const QString& groupId, bool stayOnTop);
    // The options dialog on a page (0 own profile, 2 hints, 5 network); nullptr when it is open already.
    TOptionsForm* ShowOptionsForm(int startPage = 0);
    // The open options dialog (the main window reloads it when the own profile changes), nullptr when none.
    TOptionsForm* OptionsWindow();

    // Engine events, as the main window receives them.
    void AddFriendRequest(const QString& login, const QString& tag);
    void JoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& team, const QString& login, const QString& tag) override;
    void GroupAdded(const QString& groupId, const QString& name);
    void GroupDeleted(const QString& groupId);
    void GroupRenamed(const QString& groupId, const QString& name);
    void UserInformationReady(const std::shared_ptr<TQuorvixUser>& user) override;
    void TeamInfoReady(const std::shared_ptr<TQuorvixTeam>& team) override;
    // A team disbanded or left: its settings and join requests close.
    void TeamGone(int teamId);

    void ApplySkin(const QString& skinName);
    // At log-out: the per-target windows go.
    void FreeAll();

private:
    IDialogHost& fHost;
};
