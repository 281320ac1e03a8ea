#pragma once
// The texts and rules of the teams page without widgets: what the user is
// told when a team is joined, refused, disbanded or left, the member count
// line, name-card edits of the member records and the create limit.
#include <QString>
#include <memory>
#include <vector>

class TQuorvixTeam;

namespace TeamRules {

// "N个成员": the non-blank lines of the member login list.
QString MemberCountText(const TQuorvixTeam& team);
// The page item's two lines: "多人对话" and nothing for a temporary team.
QString TeamDisplayName(const TQuorvixTeam& team);
QString TeamWatchword(const TQuorvixTeam& team);

// creatorName: the creator's shown name (or login).
QString JoinedText(const TQuorvixTeam& team, const QString& creatorName);
// name: "您" when the user created the team, else the creator's shown name.
QString DisbandedText(const TQuorvixTeam& team, const QString& name);
QString QuittedText(const TQuorvixTeam& team);
QString JoinRequestNotice(const QString& login, const TQuorvixTeam& team);
QString JoinAcceptedNotice(const QString& login, int teamId);
QString JoinRefusedNotice(const QString& login, int teamId);
QString JoinRefusedAlert(const QString& login, int teamId, const QString& reason);

// The member records ("\n"-separated "login" or "login@card" lines) with the
// login's name card set to card; records without the login come back unchanged.
QString ApplyNameCard(const QString& records, const QString& login, const QString& card);

// Permanent teams the login created (letter case ignored).
int OwnedTeamCount(const std::vector<std::shared_ptr<TQuorvixTeam>>& teams, const QString& login);
// How many permanent teams the member type allows: its decimal value + 1.
// An empty or non-numeric type (the profile has not arrived) counts as 0.
int AllowedTeamCount(const QString& memberType);
QString CreateLimitText(int count);

// What the teams page's popup shows for a selection.
struct TTeamPopup {
    bool Single = false;         // chat, settings, history, block
    bool Quit = false;
    bool Disband = false;
    bool QuitOrDisbandSelected = false;
    QString InformationCaption;  // of the settings action
    QString BlockCaption;
};
// team: the selected team when exactly one is selected.
TTeamPopup PopupFor(int selected, const TQuorvixTeam* team, const QString& ownLogin);

}  // namespace TeamRules
