#pragma once
// An engine and an in-process stand-in server on loopback: a program folder
// seeded from tests/fixtures/settings, an in-memory account store, and
// shrunken timings so that supervision and reconnection run in moments.
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/settings/ClientSettings.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "support/TestSupport.h"
#include "tests/support/LoopbackClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        qputenv("XDG_CONFIG_HOME", (fTemp.path() + QStringLiteral("/config")).toUtf8());
        fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
        fStore = std::make_unique<TAccountStore>();
        fService = std::make_unique<TLoginService>(*fServer, *fStore);
        ASSERT_TRUE(fServer->Listen(0));
        AddAccount(QStringLiteral("alice"), QStringLiteral("secret"));
        AddAccount(QStringLiteral("bob"), QStringLiteral("bobpw"));
        AddAccount(QStringLiteral("carol"), QStringLiteral("carolpw"));
        fStore->AddGroup(QStringLiteral("alice"), QStringLiteral("1"), QStringLiteral("我的好友"));
        fStore->AddGroup(QStringLiteral("alice"), QStringLiteral("2"), QStringLiteral("同事"));
        fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
        fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("carol"), QStringLiteral("2"));
        fStore->AddFriend(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("1"));
    }

    void TearDown() override
    {
        fClients.clear();
        // Let the closed sessions' deferred deletions run before the server goes.
        qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    }

    void AddAccount(const QString& login, const QString& password, int forcedResult = 0,
                    const QString& message = QString())
    {
        TAccountStore::Account a;
        a.Login = login;
        a.DisplayName = login + QStringLiteral("的名字");
        a.ForcedResult = forcedResult;
        a.ResultMessage = message;
        fStore->AddAccount(a, password);
    }

    static Timing FastTiming() { return qxloopback::FastTiming(); }

    // A program folder of its own for each engine.
    QString NewProgramFolder()
    {
        const QString folder = fTemp.path() + QStringLiteral("/client%1/").arg(fNextFolder++);
        EXPECT_TRUE(qxtest::SeedSettingsFiles(folder));
        return folder;
    }

    TQuorvixClient& NewClient(const QString& folder = QString())
    {
        auto client = std::make_unique<TQuorvixClient>(nullptr, folder.isEmpty() ? NewProgramFolder() : folder,
                                                       FastTiming());
        qxloopback::PointAt(*client, fServer->Port());
        fClients.push_back(std::move(client));
        return *fClients.back();
    }

    // Logs in and waits for the friend list, or for a refusal. A loaded machine
    // may take long: the wait lasts as long as the engine itself waits for the
    // login's answer, and as long again for the list that follows it.
    static bool LoginAndWait(TQuorvixClient& c, const QString& login, const QString& password)
    {
        bool got = false, refused = false;
        const auto previousResult = c.OnLoginResult;
        c.OnGettedFriendList = [&](QObject*) { got = true; };
        c.OnLoginResult = [&](QObject* sender, TQuorvixLoginResultType result, const QString& text) {
            refused = result != rtLoginOK && result != rtCanUpdate;
            if (previousResult)
                previousResult(sender, result, text);
        };
        c.Login(login, password, 1, QString(), false);
        qxtest::WaitFor([&] { return got || refused; }, 2 * int(c.Times().ConnectTimeout));
        c.OnGettedFriendList = nullptr;
        c.OnLoginResult = previousResult;
        return got;
    }

    QTemporaryDir fTemp;
    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TLoginService> fService;
    std::vector<std::unique_ptr<TQuorvixClient>> fClients;
    int fNextFolder = 0;
};
