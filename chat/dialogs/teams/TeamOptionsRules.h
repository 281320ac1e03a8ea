#pragma once
// The rules of the team settings window, free of widgets: who may edit the
// lists, which member buttons a selection enables, and whether a list
// differs from the team's.
#include <QString>
#include <QStringList>

// Whether login may edit the member and manager lists of a team with that
// creator and manager text (logins joined by "\n").
bool MayEditTeamLists(const QString& login, const QString& creator, const QString& managers);

struct TTeamMemberButtons {
    bool SelMember = false;
    bool RemoveMember = false;
    bool AddToManagers = false;
    bool RemoveFromManagers = false;
    bool AddFriend = false;
};

// selected: the selected row's login (empty: no selection); selectedIsManager:
// its manager mark; selectedIsFriend: it is in the friend list.
TTeamMemberButtons TeamMemberButtons(const QString& ownLogin, const QString& creator, const QString& managers,
                                     const QString& selected, bool selectedIsManager, bool selectedIsFriend);

// Whether the rows' logins differ from the team's entries ("\n"-joined text),
// ignoring letter case and blank entries.
bool TeamListDiffers(const QStringList& rows, const QString& teamEntries);
