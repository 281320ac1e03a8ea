#pragma once
// Accounts of the messenger benchmarks on the stand-in: an owner and its
// friends in one group. Header only: just the benchmarks that link the
// stand-in include it.
#include "standin/store/AccountStore.h"

#include <QString>
#include <functional>

namespace qxbench {

// The owner (password "pw") with the group "我的好友" ("1") and count friends
// in it; friend i logs in as friendLogin(i) and is named "联系人<i>".
inline void SeedOwnerAndFriends(TAccountStore& store, const QString& owner, int count,
                                const std::function<QString(int)>& friendLogin)
{
    TAccountStore::Account o;
    o.Login = owner;
    store.AddAccount(o, QStringLiteral("pw"));
    store.AddGroup(owner, QStringLiteral("1"), QStringLiteral("我的好友"));
    for (int i = 0; i < count; ++i) {
        TAccountStore::Account a;
        a.Login = friendLogin(i);
        a.DisplayName = QStringLiteral("联系人%1").arg(i);
        store.AddAccount(a, QStringLiteral("pw"));
        store.AddFriend(owner, a.Login, QStringLiteral("1"));
    }
}

}  // namespace qxbench
