/*
 * Decides, from plain strings, who may edit a team's member and manager lists, which member
 * buttons a selected row enables, and whether a list of row logins differs from a team's stored
 * entries. TeamMemberButtons builds on MayEditTeamLists, so both use the same edit rule.
 */
#include "chat/dialogs/teams/TeamOptionsRules.h"

bool MayEditTeamLists(const QString& login, const QString& creator, const QString& managers)
{
    if (login.compare(creator, Qt::CaseInsensitive) == 0)
        return true;
    // The text is wrapped in line ends so that only a whole line matches: login "bo" fails against
    // "abo\nbob". Unlike the creator test, this match is case-sensitive. Blank manager text gives
    // false.
    return !managers.trimmed().isEmpty() &&
           (QLatin1Char('\n') + managers + QLatin1Char('\n')).contains(QLatin1Char('\n') + login + QLatin1Char('\n'));
}

TTeamMemberButtons TeamMemberButtons(const QString& ownLogin, const QString& creator, const QString& managers,
                                     const QString& selected, bool selectedIsManager, bool selectedIsFriend)
{
    TTeamMemberButtons b;
    const bool mayEdit = MayEditTeamLists(ownLogin, creator, managers);
    b.SelMember = mayEdit;
    // With no selection, only SelMember can be on.
    if (selected.isEmpty())
        return b;
    const bool isCreator = selected.compare(creator, Qt::CaseInsensitive) == 0;
    const bool isSelf = selected.compare(ownLogin, Qt::CaseInsensitive) == 0;
    b.RemoveMember = mayEdit && !isCreator && !isSelf;
    b.AddToManagers = mayEdit && !isCreator && !selectedIsManager;
    b.RemoveFromManagers = mayEdit && selectedIsManager && !isCreator && !isSelf;
    // Adding a friend needs no edit rights, only that the row is not a friend yet.
    b.AddFriend = !selectedIsFriend;
    return b;
}

// Compares the two lists as sets, both ways, so order and duplicates do not count: rows ["A","a"]
// against "a\n\n" give false.
bool TeamListDiffers(const QStringList& rows, const QString& teamEntries)
{
    QStringList entries;
    for (const QString& e : teamEntries.split(QLatin1Char('\n')))
        if (!e.trimmed().isEmpty())
            entries << e.trimmed();
    for (const QString& r : rows)
        if (!entries.contains(r, Qt::CaseInsensitive))
            return true;
    for (const QString& e : entries)
        if (!rows.contains(e, Qt::CaseInsensitive))
            return true;
    return false;
}
