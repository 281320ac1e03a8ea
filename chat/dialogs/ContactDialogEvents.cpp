/*
 * Fills the engine's callbacks with lambdas that forward to the receiver through a pointer;
 * assigning them replaces any earlier binding.
 */
#include "chat/dialogs/ContactDialogEvents.h"

#include "engine/core/QuorvixClient.h"

void BindContactDialogEvents(TQuorvixClient& client, IContactDialogEvents& receiver)
{
    IContactDialogEvents* r = &receiver;
    // Basic and extended user records both reach UserInformationReady, and the QObject sender is
    // dropped.
    auto user = [r](QObject*, const std::shared_ptr<TQuorvixUser>& u) { r->UserInformationReady(u); };
    client.OnUserInformationReady = user;
    client.OnUserExInformationReady = user;
    client.OnTeamInfoReady = [r](QObject*, const std::shared_ptr<TQuorvixTeam>& t) { r->TeamInfoReady(t); };
    client.OnJoinTeamRequest = [r](QObject*, const std::shared_ptr<TQuorvixTeam>& t, const QString& login,
                                   const QString& tag) { r->JoinTeamRequest(t, login, tag); };
}
