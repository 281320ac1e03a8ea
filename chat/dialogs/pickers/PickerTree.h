#pragma once
// The contents of the member picker's tree, free of widgets: groups in the
// group list's order, each with its friends, online friends above the
// others; friends in no listed group go under the first group (at the root
// when groups are not shown); the own login never appears.
#include <QString>
#include <vector>

struct TPickerFriend {
    QString Login;
    QString GroupID;
    int State = 0;
};

struct TPickerGroupEntry {
    QString ID;
    QString Name;
};

struct TPickerNode {
    QString Caption;           // group name; empty for the root
    std::vector<QString> Logins;
};

// One node per group (or a single root node when groups are not shown).
std::vector<TPickerNode> BuildPickerTree(const std::vector<TPickerGroupEntry>& groups,
                                         const std::vector<TPickerFriend>& friends, const QString& ownLogin,
                                         bool showGroups);
