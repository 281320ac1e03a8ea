/*
 * Builds the picker tree as plain data: one node per group in the given order, filled with that
 * group's friends, then every leftover friend added to the first node. Logins are compared in
 * lower case through one set seeded with the own login. So the own login is skipped, and a login
 * that appears twice is placed only the first time. Place decides the order within a node.
 */
#include "chat/dialogs/pickers/PickerTree.h"

#include <QSet>

// For example, friends A (State 1), B (0) and C (2) added in that order give C, A, B: online and
// away friends in reverse order at the front, the rest in arrival order.
static void Place(std::vector<QString>& logins, const TPickerFriend& f)
{
    // Online and away friends go first, so the later-listed online ones end highest.
    if (f.State == 1 || f.State == 2)
        logins.insert(logins.begin(), f.Login);
    else
        logins.push_back(f.Login);
}

std::vector<TPickerNode> BuildPickerTree(const std::vector<TPickerGroupEntry>& groups,
                                         const std::vector<TPickerFriend>& friends, const QString& ownLogin,
                                         bool showGroups)
{
    std::vector<TPickerNode> nodes;
    QSet<QString> placed;
    placed.insert(ownLogin.toLower());
    if (showGroups) {
        for (const TPickerGroupEntry& g : groups) {
            TPickerNode node{g.Name, {}};
            for (const TPickerFriend& f : friends)
                if (f.GroupID == g.ID && !placed.contains(f.Login.toLower())) {
                    Place(node.Logins, f);
                    placed.insert(f.Login.toLower());
                }
            nodes.push_back(std::move(node));
        }
    }
    // When groups are hidden or the group list is empty, one root node with an empty caption is
    // added so leftovers have somewhere to go.
    if (nodes.empty())
        nodes.push_back(TPickerNode{});
    // Friends whose GroupID matches no listed group, and every friend when groups are hidden, go
    // to the first node.
    for (const TPickerFriend& f : friends)
        if (!placed.contains(f.Login.toLower())) {
            Place(nodes.front().Logins, f);
            placed.insert(f.Login.toLower());
        }
    return nodes;
}
