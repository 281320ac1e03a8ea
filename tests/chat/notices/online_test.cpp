// Against the in-process stand-in: alice logged in, bob her friend. The
// manager finds records through the engine; the toasts of bob's log-in and
// log-out stack on alice's screen.
#include "NoticeFixture.h"

#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/notices/AlertForm.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "standin/StandinServer.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/ContactService.h"
#include "engine/net/BlockingTCPServer.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"
#include "platform/DayTime.h"
#include "tests/support/LoopbackClient.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

// Runs the in-process TStandinServer with alice and bob as mutual friends. Alice's client logs in,
// and then her history is opened.
class OnlineTest : public NoticeTest {
protected:
    void SetUp() override
    {
        NoticeTest::SetUp();
        // The local address list is forced to the loopback address.
        TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
        // The stores and services are built on the server in dependency order, all before it
        // starts listening.
        fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
        fAccounts = std::make_unique<TAccountStore>();
        fLogin = std::make_unique<TLoginService>(*fServer, *fAccounts);
        fContacts = std::make_unique<TContactStore>(*fAccounts);
        fContactService = std::make_unique<TContactService>(*fServer, *fLogin, *fAccounts, *fContacts);
        fChat = std::make_unique<TChatService>(*fServer, *fLogin, *fAccounts);
        // Port 0 lets the system pick a free port, which LogIn reads back through Port().
        ASSERT_TRUE(fServer->Listen(0));
        // Each account gets the password pw and a group 1 named 我的好友, the folder the manager puts
        // friends in.
        for (const auto& [login, name] : {std::pair{"alice", "A"}, std::pair{"bob", "B"}}) {
            TAccountStore::Account a;
            a.Login = QString::fromLatin1(login);
            a.DisplayName = QString::fromLatin1(name);
            fAccounts->AddAccount(a, QStringLiteral("pw"));
            fAccounts->AddGroup(a.Login, QStringLiteral("1"), QStringLiteral("我的好友"));
        }
        // The friendship is added in both directions, so each user appears in the other's group.
        fAccounts->AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
        fAccounts->AddFriend(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("1"));
        LogIn(*fClient, QStringLiteral("alice"));
        OpenHistory(QStringLiteral("alice"));
    }
    void TearDown() override
    {
        // Frees the toasts and destroys bob's client, then alice's. It then gives the server up to
        // 3 seconds to drop their sessions before the fixture's members are destroyed.
        TAlertForm::FreeAll();
        fBob.reset();
        fClient.reset();
        qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    }
    void LogIn(TQuorvixClient& client, const QString& login)
    {
        // Points the client at the port the server picked, then logs in with the shared password.
        qxloopback::PointAt(client, fServer->Port());
        ASSERT_TRUE(qxloopback::LogIn(client, login, QStringLiteral("pw")));
        // Messages go through the server.
        for (const auto& entry : client.Listeners)
            entry.Object->Close();
        client.Listeners.Clear();
    }
    std::unique_ptr<TQuorvixClient> NewClient(const QString& name)
    {
        // Each extra client gets its own folder with copies of the fixture settings files, so it
        // does not share alice's folder.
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
    std::unique_ptr<TChatService> fChat;
    std::unique_ptr<TQuorvixClient> fBob;
};

TEST_F(OnlineTest, HiddenGroupsKeepFriendsInAFolderAndOthersGoUnderTheStrangers)
{
    // Groups hidden: the friends still have their nodes, in one friends folder.
    fHost.Groups = false;
    // The form is never shown; only its tree is read.
    TMessagesManagerForm manager(&fHost);
    // The friends folder comes first and the strangers folder second.
    ASSERT_GE(manager.tvSenders->topLevelItemCount(), 3);
    QTreeWidgetItem* friends = manager.tvSenders->topLevelItem(0);
    QTreeWidgetItem* strangers = manager.tvSenders->topLevelItem(1);
    EXPECT_EQ(friends->text(0), QStringLiteral("我的好友"));
    EXPECT_EQ(strangers->text(0), QStringLiteral("陌生人"));
    manager.SelectUserNode(QStringLiteral("BOB"));
    ASSERT_NE(manager.SelectedNode(), nullptr);
    EXPECT_EQ(manager.SelectedNode()->parent(), friends);
    EXPECT_EQ(manager.SelectedNode()->text(0), QStringLiteral("B<bob>"));
    // Bob is the only friend, so the friends folder has exactly one child.
    EXPECT_EQ(friends->childCount(), 1);
    // A login the engine knows but that has no node goes with the strangers,
    // once, whatever its letter case.
    ASSERT_TRUE(fClient->GetUser(QStringLiteral("dave"), true));
    manager.SelectUserNode(QStringLiteral("DAVE"));
    ASSERT_NE(manager.SelectedNode(), nullptr);
    EXPECT_EQ(manager.SelectedNode()->parent(), strangers);
    // Another letter case reaches the same node, so the strangers folder still has one child.
    manager.SelectUserNode(QStringLiteral("Dave"));
    EXPECT_EQ(strangers->childCount(), 1);
}

TEST_F(OnlineTest, BobLoggingInAndOutShowsStackedToastsOnAlice)
{
    // Short animation steps and many wait cycles keep the first toast up while the second one is
    // shown.
    TAlertForm::Timing().StepMs = 2;
    TAlertForm::Timing().WaitCycles = 100000;
    // The main window asks for a toast on each change of a friend between
    // online and offline; here each is asked once bob's record has changed.
    auto bobIs = [&](bool online) {
        // Polls for up to 10 seconds until bob's record in alice's client has State 1 when online
        // is wanted, or any other state when offline is wanted.
        return qxtest::WaitFor([&] {
            const auto u = fClient->FindUser(QStringLiteral("bob"));
            return u && (u->State == 1) == online;
        }, 10000);
    };
    fBob = NewClient(QStringLiteral("bob"));
    LogIn(*fBob, QStringLiteral("bob"));
    ASSERT_TRUE(bobIs(true));
    // The alert is requested here directly, as the main window would request it once bob's record
    // shows him online.
    TAlertForm* on = ShowOnlineOfflineAlert(&fHost, fClient->FindUser(QStringLiteral("bob")));
    ASSERT_NE(on, nullptr);
    // The label text follows the state read from bob's record.
    EXPECT_EQ(static_cast<TOnlineOfflineAlertForm*>(on)->lblMsg->text(), QStringLiteral("刚刚上线"));
    fBob->Logout();
    ASSERT_TRUE(bobIs(false));
    TAlertForm* off = ShowOnlineOfflineAlert(&fHost, fClient->FindUser(QStringLiteral("bob")));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(static_cast<TOnlineOfflineAlertForm*>(off)->lblMsg->text(), QStringLiteral("刚刚下线"));
    // Both toasts are still open, and each sits 89 pixels above the previous one: 1000 - 89 = 911
    // for the first and 1000 - 178 = 822 for the second.
    ASSERT_EQ(TAlertForm::Alerts().size(), 2u);
    EXPECT_EQ(TAlertForm::Alerts()[0]->y(), 1000 - 89);
    EXPECT_EQ(TAlertForm::Alerts()[1]->y(), 1000 - 2 * 89);
}

TEST_F(OnlineTest, FortyFiveMessagesFromBobInAlicesManager)
{
    // Bob's messages as alice's history holds them (the arrival road that
    // stores them is the chat windows' own, tested with them).
    const QString font = QStringLiteral("\"黑体\", 11, [fsBold], [clBlue]");
    // The messages start a day ago and are one minute apart.
    const double start = NowDays() - 1;
    // The newest message, i == 45, carries an image tag.
    for (int i = 1; i <= 45; ++i)
        fHistory->AddMessage(-1, QStringLiteral("bob"), QStringLiteral("alice"), start + i / 1440.0, font,
                             i == 45 ? QStringLiteral("脸 [IMG:00112233445566778899aabbccddeeff]")
                                     : QStringLiteral("第 %1 条").arg(i));

    TMessagesManagerForm manager(&fHost);
    manager.show();
    manager.SelectUserNode(QStringLiteral("bob"));
    // At 20 per page, 45 messages split into 20, 20 and 5, and the manager opens on page 3.
    EXPECT_EQ(manager.lblPages->text(), QStringLiteral("45 条记录。第 3 页，共 3 页"));
    ASSERT_EQ(manager.Rows()->rowCount(), 5);
    EXPECT_EQ(manager.Rows()->Caption(4), QStringLiteral("B<bob>"));  // the record, found while logged in
    EXPECT_EQ(manager.Rows()->Content(4), QStringLiteral("脸 [图片]"));
    // The keyword is a piece of the image tag's raw text, so only message 45 matches, even though
    // its row shows [图片].
    manager.edKeyword->setText(QStringLiteral("8899aabb"));
    manager.btSearchClick();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !manager.Searching(); }, 10000));
    ASSERT_EQ(manager.Rows()->rowCount(), 1);
    EXPECT_EQ(manager.Rows()->Content(0), QStringLiteral("脸 [图片]"));
}
