// Against the in-process stand-in: alice logged in, bob her friend. The
// manager finds records through the engine; bob's log-in and log-out reach
// alice as toasts.
#include "NoticeFixture.h"

#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/notices/SystemMessageForm.h"
#include "engine/core/QuorvixSystemMessage.h"
#include "standin/http/StandinHttpServer.h"
#include "standin/store/SystemMessageSeed.h"
#include "chat/notices/AlertForm.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "standin/StandinServer.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/ContactService.h"
#include "engine/core/QuorvixMessage.h"
#include "engine/net/BlockingTCPServer.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"
#include "tests/support/LoopbackClient.h"

#include <QLabel>
#include <QLineEdit>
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
        fChat = std::make_unique<TChatService>(*fServer, *fLogin, *fAccounts);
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
        qxloopback::PointAt(client, fServer->Port());
        ASSERT_TRUE(qxloopback::LogIn(client, login, QStringLiteral("pw")));
        // Messages go through the server.
        for (const auto& entry : client.Listeners)
            entry.Object->Close();
        client.Listeners.Clear();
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
    std::unique_ptr<TChatService> fChat;
    std::unique_ptr<TQuorvixClient> fBob;
};

TEST_F(OnlineTest, HiddenGroupsKeepFriendsInAFolderAndOthersGoUnderTheStrangers)
{
    // Groups hidden: the friends still have their nodes, in one friends folder.
    fHost.Groups = false;
    TMessagesManagerForm manager(&fHost);
    ASSERT_GE(manager.tvSenders->topLevelItemCount(), 3);
    QTreeWidgetItem* friends = manager.tvSenders->topLevelItem(0);
    QTreeWidgetItem* strangers = manager.tvSenders->topLevelItem(1);
    EXPECT_EQ(friends->text(0), QStringLiteral("我的好友"));
    EXPECT_EQ(strangers->text(0), QStringLiteral("陌生人"));
    manager.SelectUserNode(QStringLiteral("BOB"));
    ASSERT_NE(manager.SelectedNode(), nullptr);
    EXPECT_EQ(manager.SelectedNode()->parent(), friends);
    EXPECT_EQ(manager.SelectedNode()->text(0), QStringLiteral("B<bob>"));
    EXPECT_EQ(friends->childCount(), 1);
    // A login the engine knows but that has no node goes with the strangers,
    // once, whatever its letter case.
    ASSERT_TRUE(fClient->GetUser(QStringLiteral("dave"), true));
    manager.SelectUserNode(QStringLiteral("DAVE"));
    ASSERT_NE(manager.SelectedNode(), nullptr);
    EXPECT_EQ(manager.SelectedNode()->parent(), strangers);
    manager.SelectUserNode(QStringLiteral("Dave"));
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

TEST_F(OnlineTest, PushedBroadcastsAndAdvertisementStackStoreAndReopen)
{
    const QString web = fTemp.path() + QStringLiteral("/www");
    QDir().mkpath(web);
    TStandinHttpServer http(web);
    ASSERT_TRUE(http.Listen(0));
    const QString adUrl = WriteDemoAdvertisementPage(web, http.BaseURL());
    TNoticeWindows windows(&fHost);
    // What the main window does with a pushed message: store it and show it.
    fClient->OnReceivedSystemMessage = [&](QObject*, const std::shared_ptr<TQuorvixSystemMessage>& m) {
        fHistory->AddSystemMessage(m->MessageID, m->ShowUrl, m->DisplayMode, m->Left, m->Top, m->Width, m->Height,
                                   m->Title, m->Content, m->Url, m->AutoClose);
        windows.ShowSystemMessage(*m);
    };
    for (int i = 1; i <= 4; ++i) {
        TContactStore::SystemMessage m;
        m.MessageID = 500 + i;
        m.ShowUrl = i == 4 ? 1 : 0;
        m.ShowAtOnce = true;
        m.DisplayMode = 1;
        m.Width = 300;
        m.Height = 120;
        m.AutoClose = i == 2 ? 1 : 0;
        m.Title = QStringLiteral("广播 %1").arg(i);
        m.Content = QStringLiteral("<p>第 %1 条</p>").arg(i);
        m.Url = i == 4 ? adUrl : QString();
        fContactService->PushSystemMessage(QStringLiteral("alice"), m);
    }
    ASSERT_TRUE(qxtest::WaitFor([] { return SystemMessageForms().size() == 4; }, 10000));
    const auto forms = SystemMessageForms();
    EXPECT_EQ(forms[0]->PlacedRect().top(), 877);
    EXPECT_EQ(forms[1]->PlacedRect().top(), 754);
    EXPECT_EQ(forms[2]->PlacedRect().top(), 631);
    // The advertisement's page comes from the web server.
    TSystemMessageForm* ad = forms[3];
    ASSERT_TRUE(qxtest::WaitFor([&] { return ad->PageCompleted(); }, 20000));
    EXPECT_TRUE(RunScript(ad->WebBrowser, QStringLiteral("document.body.innerText")).toString().contains(
        QStringLiteral("演示服务器")));
    // The second closes after its second.
    EXPECT_TRUE(qxtest::WaitFor([] { return SystemMessageForms().size() == 3; }, 15000));

    // The manager's system row reopens the closed one; an open one is only raised.
    TMessagesManagerForm* manager = windows.ShowMessagesManager();
    manager->tvSenders->setCurrentItem(manager->SystemNode());
    ASSERT_EQ(manager->Rows()->rowCount(), 4);
    emit manager->lvContents->doubleClicked(manager->Rows()->index(1, 0));
    EXPECT_EQ(SystemMessageForms().size(), 4u);
    emit manager->lvContents->doubleClicked(manager->Rows()->index(0, 0));
    EXPECT_EQ(SystemMessageForms().size(), 4u);
    fClient->OnReceivedSystemMessage = nullptr;
    windows.FreeAll();
}

TEST_F(OnlineTest, FortyFiveMessagesFromBobInAlicesManager)
{
    // What the main window does with every message: it goes to the history.
    fClient->OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) {
        fHistory->AddMessage(-1, m->FromLoginName, m->ToLoginName, m->SendTime, m->Font, m->Text);
    };
    fBob = NewClient(QStringLiteral("bob"));
    LogIn(*fBob, QStringLiteral("bob"));
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto u = fBob->FindUser(QStringLiteral("alice"));
        return u && u->State == 1;
    }));
    const auto box = fBob->FindUser(QStringLiteral("alice"))->GetPtoPBox();
    const QString font = QStringLiteral("\"黑体\", 11, [fsBold], [clBlue]");
    for (int i = 1; i <= 45; ++i)
        box->SendChatMessage(font, i == 45 ? QStringLiteral("脸 [IMG:00112233445566778899aabbccddeeff]")
                                           : QStringLiteral("第 %1 条").arg(i));
    ASSERT_TRUE(qxtest::WaitFor(
        [&] { return fHistory->GetMessagesPage(-1, QStringLiteral("alice"), QStringLiteral("bob"), 2.0, 0, 1, 20).TotalCount == 45; },
        20000));

    TMessagesManagerForm manager(&fHost);
    manager.show();
    manager.SelectUserNode(QStringLiteral("bob"));
    EXPECT_EQ(manager.lblPages->text(), QStringLiteral("45 条记录。第 3 页，共 3 页"));
    ASSERT_EQ(manager.Rows()->rowCount(), 5);
    EXPECT_EQ(manager.Rows()->Caption(4), QStringLiteral("B<bob>"));  // the record, found while logged in
    EXPECT_EQ(manager.Rows()->Content(4), QStringLiteral("脸 [图片]"));
    manager.edKeyword->setText(QStringLiteral("8899aabb"));
    manager.btSearchClick();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !manager.Searching(); }, 10000));
    ASSERT_EQ(manager.Rows()->rowCount(), 1);
    EXPECT_EQ(manager.Rows()->Content(0), QStringLiteral("脸 [图片]"));
    fClient->OnReceivedMessage = nullptr;
}
