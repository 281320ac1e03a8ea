#pragma once
// Two or three engines and an in-process stand-in server with the chat relay,
// offline messages, the UDP address echo and the contact service (an engine
// asks for a contact's record when it comes online), on loopback, with
// shrunken timings.
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"
#include "support/TestSupport.h"
#include "tests/support/LoopbackClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class ChatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        qputenv("XDG_CONFIG_HOME", (fTemp.path() + QStringLiteral("/config")).toUtf8());
        // Peers offer each other loopback only.
        TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
        fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
        fStore = std::make_unique<TAccountStore>();
        MakeServices();
        ASSERT_TRUE(fServer->Listen(0));
        for (const char* login : {"alice", "bob", "mallory"}) {
            TAccountStore::Account a;
            a.Login = QString::fromLatin1(login);
            a.DisplayName = a.Login;
            fStore->AddAccount(a, QStringLiteral("pw"));
        }
        fStore->AddGroup(QStringLiteral("alice"), QStringLiteral("1"), QStringLiteral("我的好友"));
        fStore->AddGroup(QStringLiteral("bob"), QStringLiteral("1"), QStringLiteral("我的好友"));
        fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
        fStore->AddFriend(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("1"));
    }

    // The services of the stand-in on fServer and fStore.
    void MakeServices()
    {
        fLogin = std::make_unique<TLoginService>(*fServer, *fStore);
        fChat = std::make_unique<TChatService>(*fServer, *fLogin, *fStore);
        fContacts = std::make_unique<TContactStore>(*fStore);
        fContactService = std::make_unique<TContactService>(*fServer, *fLogin, *fStore, *fContacts);
    }

    // Ends the stand-in: its services first, then what they use.
    void DropServer()
    {
        fContactService.reset();
        fContacts.reset();
        fChat.reset();
        fLogin.reset();
        fStore.reset();
        fServer.reset();
    }

    void TearDown() override
    {
        fClients.clear();
        qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    }

    static Timing FastTiming() { return qxloopback::ChatTiming(); }

    TQuorvixClient& NewClient(const Timing& timing = FastTiming())
    {
        const QString folder = fTemp.path() + QStringLiteral("/client%1/").arg(fNextFolder++);
        EXPECT_TRUE(qxtest::SeedSettingsFiles(folder));
        auto client = std::make_unique<TQuorvixClient>(nullptr, folder, timing);
        qxloopback::PointAt(*client, fServer->Port());
        fClients.push_back(std::move(client));
        return *fClients.back();
    }

    static bool LoginAndWait(TQuorvixClient& c, const QString& login)
    {
        bool got = false;
        c.OnGettedFriendList = [&](QObject*) { got = true; };
        c.Login(login, QStringLiteral("pw"), 1, QString(), false);
        const bool ok = qxtest::WaitFor([&] { return got; });
        c.OnGettedFriendList = nullptr;
        return ok;
    }

    // Alice and Bob logged in, talking through the server only.
    std::pair<TQuorvixClient*, TQuorvixClient*> AliceAndBobOnRelay(const Timing& aliceTiming = FastTiming())
    {
        TQuorvixClient& a = NewClient(aliceTiming);
        TQuorvixClient& b = NewClient();
        EXPECT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
        EXPECT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
        CloseListeners(a, false);
        CloseListeners(b, false);
        return {&a, &b};
    }

    // Closes the engine's peer listeners. keepEntries: the engine still offers
    // them (with no port), as a peer behind a firewall would.
    static void CloseListeners(TQuorvixClient& c, bool keepEntries)
    {
        for (const auto& entry : c.Listeners)
            entry.Object->Close();
        if (!keepEntries)
            c.Listeners.Clear();
    }

    static std::shared_ptr<TQuorvixPtoPBox> BoxFor(TQuorvixClient& c, const QString& peer)
    {
        return c.GetUser(peer, false)->GetPtoPBox();
    }

    QTemporaryDir fTemp;
    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TLoginService> fLogin;
    std::unique_ptr<TChatService> fChat;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    std::vector<std::unique_ptr<TQuorvixClient>> fClients;
    int fNextFolder = 0;
};
