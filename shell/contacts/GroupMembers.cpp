/*
 * Keeps the custom groups and, beside each one, a set of case-folded member logins used for
 * duplicate checks. Membership changes mark the login index dirty, and GroupOf rebuilds it on the
 * next query. fGroups and fKeys must stay the same length and order, so each add, remove, clear
 * and assign updates both.
 */
#include "GroupMembers.h"

namespace {
// Case folding, so logins differing only in letter case share one key.
QString Fold(const QString& s) { return s.toCaseFolded(); }
}  // namespace

int TGroupMembers::IndexOf(const QString& name) const
{
    for (int i = 0; i < fGroups.size(); ++i)
        if (fGroups[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TGroupMembers::IndexOfID(const QString& id) const
{
    // An empty id matches nothing, so groups without a server id are never found by it.
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < fGroups.size(); ++i)
        if (fGroups[i].ID == id)
            return i;
    return -1;
}

// A name already present, in any case, returns that group's index and leaves its id unchanged.
int TGroupMembers::AddGroup(const QString& name, const QString& id)
{
    const int existing = IndexOf(name);
    if (existing >= 0)
        return existing;
    fGroups.append({name, {}, id});
    fKeys.append(QSet<QString>());
    return int(fGroups.size()) - 1;
}

void TGroupMembers::RemoveGroup(int index)
{
    // Removing a group shifts the later groups' indexes, so the login index is marked for
    // rebuilding.
    fGroups.removeAt(index);
    fKeys.removeAt(index);
    fDirty = true;
}

bool TGroupMembers::RenameGroup(int index, const QString& name)
{
    const int other = IndexOf(name);
    // Renaming a group to its own name in another case passes, since other equals index.
    if (other >= 0 && other != index)
        return false;
    fGroups[index].Name = name;
    return true;
}

void TGroupMembers::AddMember(int index, const QString& login)
{
    const QString key = Fold(login);
    // The first spelling of a login is kept in Members; later spellings differing only in case are
    // dropped.
    if (fKeys[index].contains(key))
        return;
    fKeys[index].insert(key);
    fGroups[index].Members.append(login);
    fDirty = true;
}

bool TGroupMembers::RemoveMember(int index, const QString& login)
{
    QStringList& members = fGroups[index].Members;
    for (int i = 0; i < members.size(); ++i)
        if (members[i].compare(login, Qt::CaseInsensitive) == 0) {
            members.removeAt(i);
            // Only the first case-insensitive match is removed; AddMember keeps one per folded
            // key.
            fKeys[index].remove(Fold(login));
            fDirty = true;
            return true;
        }
    return false;
}

void TGroupMembers::Clear()
{
    fGroups.clear();
    fKeys.clear();
    fDirty = true;
}

void TGroupMembers::Assign(const QList<TGroup>& groups)
{
    fGroups.clear();
    fKeys.clear();
    for (const TGroup& g : groups) {
        fGroups.append({g.Name, {}, g.ID});
        fKeys.append(QSet<QString>());
        for (const QString& login : g.Members)
            AddMember(int(fGroups.size()) - 1, login);
    }
    fDirty = true;
}

int TGroupMembers::GroupOf(const QString& login) const
{
    if (fDirty)
        Reindex();
    return fFirstGroup.value(Fold(login), -1);
}

void TGroupMembers::Reindex() const
{
    // The folded logins are at hand per group; walked from the last group, so
    // the first group in order writes last and wins.
    fFirstGroup.clear();
    // A login in groups 1 and 3 is written 3 first, then 1, so GroupOf returns 1.
    for (int g = int(fKeys.size()) - 1; g >= 0; --g)
        for (const QString& key : fKeys[g])
            fFirstGroup.insert(key, g);
    fDirty = false;
}
