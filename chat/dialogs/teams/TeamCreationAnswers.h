#pragma once
// The engine has one team-creation result event, but several windows may be
// waiting at once (the create-team wizard, chat windows starting a
// multi-person conversation). Each asker gets the answer to its own request:
// the server answers in the order the requests went out, so the first waiting
// asker of the same caption takes it. An asker that is gone by then loses its
// answer; it never reaches another window.
#include <QString>
#include <functional>

class QObject;
class TQuorvixClient;

using TTeamCreationAnswer = std::function<void(bool created, int teamId, const QString& cause)>;

// Call right after the creation request of the caption went out.
void AwaitTeamCreation(TQuorvixClient& client, const QString& caption, QObject* asker, TTeamCreationAnswer answer);
// The asker waits no more (its request was refused another way, or it gave up).
void ForgetTeamCreations(TQuorvixClient& client, QObject* asker);
