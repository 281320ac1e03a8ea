#pragma once
// The stand-in of the messenger benchmarks, with an owner and its friends in
// one group. Header only: just the benchmarks that link the stand-in include it.
#include "standin/StandinServer.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"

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

// Login, chat and contact services of an in-process stand-in.
struct TBenchStandin {
    explicit TBenchStandin(const QString& folder)
        : Server(folder), Login(Server, Store), Chat(Server, Login, Store), Contacts(Store),
          ContactService(Server, Login, Store, Contacts)
    {
    }
    // Listens on a free loopback port and seeds the owner with count friends.
    bool Start(const QString& owner, int count, const std::function<QString(int)>& friendLogin)
    {
        if (!Server.Listen(0))
            return false;
        SeedOwnerAndFriends(Store, owner, count, friendLogin);
        return true;
    }

    TStandinServer Server;
    TAccountStore Store;
    TLoginService Login;
    TChatService Chat;
    TContactStore Contacts;
    TContactService ContactService;
};

}  // namespace qxbench
