// Against the in-process stand-in: alice logged in, bob her friend. The
// manager finds records through the engine; bob's log-in and log-out reach
// alice as toasts.
#include "NoticeFixture.h"

#include "chat/manager/MessagesManagerForm.h"
#include "chat/notices/AlertForm.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "standin/StandinServer.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"

#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

class OnlineTest : public NoticeTest {
protected:
    void SetUp() override
    {
        NoticeTest::SetUp();
        TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
        fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
        fAccounts = std::make_unique<TAccountStore>();
        fLogin = std::make_unique<TLoginService>(*fServer, *fAccounts);
        fContacts = std::make_unique<TContactStore>(*fAccounts);
        fContactService = std::make_unique<TContactService>(*fServer, *fLogin, *fAccounts, *fContacts);
        ASSERT_TRUE(fServer->Listen(0));
        for (const auto& [login, name] : {std::pair{"alice", "A"}, std::pair{"bob", "B"}}) {
            TAccountStore::Account a;
            a.Login = QString::fromLatin1(login);
            a.DisplayName = QString::fromLatin1(name);
            fAccounts->AddAccount(a, QStringLiteral("pw"));
            fAccounts->AddGroup(a.Login, QStringLiteral("1"), QStringLiteral("我的好友"));
        }
        fAccounts->AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
        fAccounts->AddFriend(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("1"));
        LogIn(*fClient, QStringLiteral("alice"));
        OpenHistory(QStringLiteral("alice"));
    }
    void TearDown() override
    {
        TAlertForm::FreeAll();
        fBob.reset();
        fClient.reset();
        qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    }
    void LogIn(TQuorvixClient& client, const QString& login)
    {
        client.SetServerAddress(QStringLiteral("127.0.0.1"));
        client.SetServerPort(fServer->Port());
        client.SetMainListenPort(0);
        client.SetUsePort80(false);
        client.SetUsePort443(false);
        client.SetAutoConnect(false);
        bool got = false;
        client.OnGettedFriendList = [&](QObject*) { got = true; };
        client.Login(login, QStringLiteral("pw"), 1, QString(), false);
        ASSERT_TRUE(qxtest::WaitFor([&] { return got; }));
        client.OnGettedFriendList = nullptr;
    }
    std::unique_ptr<TQuorvixClient> NewClient(const QString& name)
    {
        const QString folder = fTemp.path() + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(folder);
        for (const char* file : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"})
            QFile::copy(qxtest::FixturePath(QStringLiteral("settings/") + QLatin1String(file)), folder + QLatin1String(file));
        return std::make_unique<TQuorvixClient>(nullptr, folder);
    }

    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fAccounts;
    std::unique_ptr<TLoginService> fLogin;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    std::unique_ptr<TQuorvixClient> fBob;
};

TEST_F(OnlineTest, FriendWithoutANodeGoesUnderTheStrangers)
{
    // Groups hidden: friends have no nodes; the second top-level node is the blacklist.
    fHost.Groups = false;
    TMessagesManagerForm manager(&fHost);
    ASSERT_GE(manager.tvSenders->topLevelItemCount(), 2);
    QTreeWidgetItem* strangers = manager.tvSenders->topLevelItem(0);
    QTreeWidgetItem* blacklist = manager.tvSenders->topLevelItem(1);
    EXPECT_EQ(strangers->text(0), QStringLiteral("陌生人"));
    EXPECT_EQ(blacklist->text(0), QStringLiteral("黑名单"));
    manager.SelectUserNode(QStringLiteral("BOB"));
    ASSERT_NE(manager.SelectedNode(), nullptr);
    EXPECT_EQ(manager.SelectedNode()->parent(), strangers);
    EXPECT_EQ(manager.SelectedNode()->text(0), QStringLiteral("B<bob>"));
    EXPECT_EQ(blacklist->childCount(), 0);
    // Asked again in another letter case: the same node, no second one.
    manager.SelectUserNode(QStringLiteral("Bob"));
    EXPECT_EQ(strangers->childCount(), 1);
}

TEST_F(OnlineTest, BobLoggingInAndOutShowsToastsOnAlice)
{
    TAlertForm::Timing().StepMs = 2;
    TAlertForm::Timing().WaitCycles = 100000;
    std::vector<QString> seen;
    // What the main window does on a friend's change between online and offline.
    std::map<QString, int> last;
    fClient->OnUserInformationReady = [&](QObject*, const std::shared_ptr<TQuorvixUser>& user) {
        const bool offline = user->State == 0 || user->State == 3;
        const auto it = last.find(user->LoginName);
        const bool changed = it == last.end() ? !offline : (it->second == 0 || it->second == 3) != offline;
        last[user->LoginName] = user->State;
        if (changed)
            if (auto* toast = ShowOnlineOfflineAlert(&fHost, user))
                seen.push_back(toast->lblMsg->text());
    };
    fBob = NewClient(QStringLiteral("bob"));
    LogIn(*fBob, QStringLiteral("bob"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !seen.empty(); }, 10000));
    EXPECT_EQ(seen.front(), QStringLiteral("刚刚上线"));
    fBob->Logout();
    ASSERT_TRUE(qxtest::WaitFor([&] { return seen.size() >= 2; }, 10000));
    EXPECT_EQ(seen[1], QStringLiteral("刚刚下线"));
    ASSERT_EQ(TAlertForm::Alerts().size(), 2u);
    EXPECT_EQ(TAlertForm::Alerts()[0]->y(), 1000 - 89);
    EXPECT_EQ(TAlertForm::Alerts()[1]->y(), 1000 - 2 * 89);
    fClient->OnUserInformationReady = nullptr;
}
