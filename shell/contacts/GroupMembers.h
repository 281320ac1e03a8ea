#pragma once
// The user's custom groups in display order, each a name with its member
// logins. Names and logins compare without regard to letter case. The first
// group listing a login is found through an index, because every contact
// placed on the pages asks for it.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TGroupMembers {
public:
    struct TGroup {
        QString Name;
        QStringList Members;
        QString ID;  // the server's group id, empty for a group of our own
    };

    int Count() const { return int(fGroups.size()); }
    const TGroup& operator[](int index) const { return fGroups[index]; }
    const QList<TGroup>& Groups() const { return fGroups; }
    // Index of the group with this name, or -1.
    int IndexOf(const QString& name) const;
    // Index of the group with this server id, or -1.
    int IndexOfID(const QString& id) const;
    // Appends an empty group (or returns the existing one's index).
    int AddGroup(const QString& name, const QString& id = QString());
    void RemoveGroup(int index);
    // A new name for a group; false when another group already has it.
    bool RenameGroup(int index, const QString& name);
    void AddMember(int index, const QString& login);
    // True when the login was listed there.
    bool RemoveMember(int index, const QString& login);
    void Clear();
    void Assign(const QList<TGroup>& groups);
    // Index of the first group (in order) listing the login, or -1.
    int GroupOf(const QString& login) const;

private:
    void Reindex() const;
    QList<TGroup> fGroups;
    mutable QHash<QString, int> fFirstGroup;  // folded login -> first group
    mutable bool fDirty = true;
    // Folded logins of each group, beside fGroups: a friend list of
    // thousands adds every member with a duplicate check.
    QList<QSet<QString>> fKeys;
};
