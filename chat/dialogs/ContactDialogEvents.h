#pragma once
// The engine's events that the contact dialogs follow (profiles, team
// settings, join requests), as operations of one receiver, and the one place
// that connects an engine to it: the main window binds itself with it (it
// updates its pages and hands the dialogs their part), and any other host
// of the dialogs binds them the same way.
#include <QString>
#include <memory>

class TQuorvixClient;
class TQuorvixTeam;
class TQuorvixUser;

class IContactDialogEvents {
public:
    virtual ~IContactDialogEvents() = default;

    // A user's record (or its extended part) came in.
    virtual void UserInformationReady(const std::shared_ptr<TQuorvixUser>& user) = 0;
    virtual void TeamInfoReady(const std::shared_ptr<TQuorvixTeam>& team) = 0;
    virtual void JoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& team, const QString& login, const QString& tag) = 0;
};

// Hands those events of the engine to the receiver, which must outlive the
// engine's events.
void BindContactDialogEvents(TQuorvixClient& client, IContactDialogEvents& receiver);
