/*
 * Checks the services the server pushes or answers beyond plain contacts: system messages and
 * advertisements held for delivery at login, web tabs with their icon requests, follow lists and
 * attend results, stored-procedure results, password change before a reconnection, and
 * registration with a server-issued code. Server state is prepared through fContactService,
 * fContacts and fServer before the client logs in wherever the data must already be waiting at
 * login. Client callbacks fill local variables and qxtest::WaitFor polls for them. The last two
 * tests use the stores without a server, reopening the same SQLite file to check what persists.
 */
#include "ContactsFixture.h"

#include "engine/core/QuorvixSystemMessage.h"
#include "engine/model/WebTabRecord.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"

#include <QThread>

TEST_F(ContactsTest, SystemMessagesAndAdvertisementsReachTheEngineWithEveryField)
{
    // Every field gets its own distinct value, so a dropped or swapped field fails its own check
    // below.
    TContactStore::SystemMessage m;
    m.MessageID = 4711;
    m.ShowUrl = 1;
    m.ShowAtOnce = true;
    m.DisplayMode = 2;
    // A negative Left checks that the sign survives the transfer.
    m.Left = -5;
    m.Top = 30;
    m.Width = 320;
    m.Height = 240;
    m.Delay = 3;
    m.AutoClose = 9;
    m.MaxShowCount = 2;
    m.Title = QStringLiteral("系统通知");
    // "<b>维护</b>" is 9 characters, so Content is 409 characters in all.
    m.Content = QStringLiteral("<b>维护</b>") + QString(400, QLatin1Char('x'));  // beyond a short text
    m.Url = QStringLiteral("http://127.0.0.1/notice?id=4711");
    // Pushed while alice has no session, so it is held and delivered at her login.
    fContactService->PushSystemMessage(QStringLiteral("alice"), m);
    TContactStore::Advertisement ad;
    ad.MainVisible = true;
    ad.MainUrl = QStringLiteral("http://127.0.0.1/ad/main");
    ad.MainHeight = 60;
    ad.SearchVisible = true;
    ad.SearchUrl = QStringLiteral("http://127.0.0.1/s?q=[%KeyWord%]");
    ad.SearchHint = QStringLiteral("搜索网页");
    // The chat block's flag is left unset, while the main and search blocks are filled in.
    fContactService->PushAdvertisement(ad);

    TQuorvixClient& a = NewClient();
    // Preset so that the later check can tell whether the unflagged chat block overwrote it.
    a.ChatAdUrl = QStringLiteral("kept");
    std::vector<std::shared_ptr<TQuorvixSystemMessage>> got;
    a.OnReceivedSystemMessage = [&](QObject*, const std::shared_ptr<TQuorvixSystemMessage>& s) { got.push_back(s); };
    int ads = 0;
    a.OnReceivedAdversement = [&](QObject*) { ++ads; };
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice"), QStringLiteral("secret")));
    // Both the message and the advertisement must arrive before the fields are compared.
    ASSERT_TRUE(qxtest::WaitFor([&] { return got.size() == 1 && ads == 1; }));
    const TQuorvixSystemMessage& r = *got[0];
    EXPECT_EQ(r.MessageID, 4711);
    EXPECT_EQ(r.ShowUrl, 1);
    EXPECT_TRUE(r.ShowAtOnce);
    EXPECT_EQ(r.DisplayMode, 2);
    EXPECT_EQ(r.Left, -5);
    EXPECT_EQ(r.Top, 30);
    EXPECT_EQ(r.Width, 320);
    EXPECT_EQ(r.Height, 240);
    EXPECT_EQ(r.Delay, 3);
    EXPECT_EQ(r.AutoClose, 9);
    EXPECT_EQ(r.MaxShowCount, 2);
    EXPECT_EQ(r.Title, m.Title);
    EXPECT_EQ(r.Content, m.Content);
    EXPECT_EQ(r.Url, m.Url);
    EXPECT_TRUE(a.MainAdVisible);
    EXPECT_EQ(a.MainAdUrl, ad.MainUrl);
    EXPECT_EQ(a.MainAdHeight, 60);
    EXPECT_FALSE(a.ChatAdVisible);
    EXPECT_EQ(a.ChatAdUrl, QStringLiteral("kept"));  // a block without its flag leaves its fields
    EXPECT_TRUE(a.WebSearchVisible);
    EXPECT_EQ(a.WebSearchUrl, ad.SearchUrl);
    EXPECT_EQ(a.WebSearchHint, ad.SearchHint);

    // A live notice for everyone; the one for alice alone is not sent twice.
    TContactStore::SystemMessage all;
    all.MessageID = 5;
    all.Title = QStringLiteral("大家好");
    // An empty login addresses everyone; alice is online, so she gets it live.
    fContactService->PushSystemMessage(QString(), all);
    ASSERT_TRUE(qxtest::WaitFor([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1]->Title, QStringLiteral("大家好"));
    // Only one message is stored for alice at this point, although she has received two.
    EXPECT_EQ(fContacts->TakeSystemMessages(QStringLiteral("alice")).size(), 1u);
}

TEST_F(ContactsTest, WebTabsFollowListsAndProcedureResults)
{
    // Fields in order: caption, icon, method, post fields, URL, as the checks below read them
    // back.
    fContacts->AddWebTab({QStringLiteral("新闻"), QStringLiteral("news.ico"), QStringLiteral("get"), QString(),
                          QStringLiteral("http://127.0.0.1/news")});
    fContacts->AddWebTab({QStringLiteral("邮箱"), QString(), QStringLiteral("post"), QStringLiteral("a=1,b=2"),
                          QStringLiteral("http://127.0.0.1/mail")});
    // Follow(x, y) makes x follow y: bob follows alice and alice follows carol, which gives
    // alice's FollowerList {bob} and FollowedList {carol}.
    fContacts->Follow(QStringLiteral("bob"), QStringLiteral("alice"));
    fContacts->Follow(QStringLiteral("alice"), QStringLiteral("carol"));
    // The icons come through the relayed-file transfer: here only the requests are seen.
    std::vector<QString> icons;
    // Replaces the server's handler so that each icon request's name is recorded and no file is
    // sent back.
    fServer->SetHandler(QxCmd::FileDownloadRequest, [&](TStandinSession&, TPacketReader& b) { icons.push_back(b.ReadShortText()); });
    TQuorvixClient& a = NewClient();
    std::vector<TWebTabRecord> tabs;
    a.OnGetWebTabs = [&](QObject*, int n, const std::vector<TWebTabRecord>& t) {
        // The announced count must match the number of tabs delivered.
        EXPECT_EQ(n, int(t.size()));
        tabs = t;
    };
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice"), QStringLiteral("secret")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return tabs.size() == 2 && icons.size() == 2; }));
    EXPECT_EQ(tabs[1].Caption, QStringLiteral("邮箱"));
    EXPECT_EQ(tabs[1].PostFields, QStringLiteral("a=1,b=2"));
    // An icon's local path is the download folder followed by the icon's file name.
    EXPECT_EQ(tabs[0].GetIconFileName(a.Settings()), a.Settings().Folders().GetDownloadFilesFolder() + QStringLiteral("news.ico"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return a.FollowerList == QStringList{QStringLiteral("bob")}; }));
    EXPECT_EQ(a.FollowedList, QStringList{QStringLiteral("carol")});

    std::vector<std::pair<QString, int>> results;
    a.OnAttendResutlt = [&](QObject*, const QString& l, uint8_t r) { results.push_back({l, r}); };
    // The "-" suffix tells cancel results apart from attend results in the shared vector.
    a.OnCancleAttendResult = [&](QObject*, const QString& l, uint8_t r) { results.push_back({l + QStringLiteral("-"), r}); };
    a.Attend(QStringLiteral("bob"));
    a.CancelAttend(QStringLiteral("carol"));
    // nobody has no account; the expected result is 0 against 1 for the others.
    a.Attend(QStringLiteral("nobody"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return results.size() == 3; }));
    EXPECT_EQ(results[0], std::make_pair(QStringLiteral("bob"), 1));
    EXPECT_EQ(results[1], std::make_pair(QStringLiteral("carol-"), 1));
    EXPECT_EQ(results[2], std::make_pair(QStringLiteral("nobody"), 0));
    // On the server alice now follows only bob, because carol was cancelled.
    EXPECT_EQ(fContacts->Followed(QStringLiteral("alice")), QStringList{QStringLiteral("bob")});

    // A list shorter than its count raises nothing; the icon of the whole tab went out.
    tabs.clear();
    icons.clear();
    TPacketWriter shortList(QxCmd::WebTabs, 64);
    shortList.WriteByte(2, "count").WriteTextToEnd(QStringLiteral("甲\nicon1\nget\n\nhttp://x\n乙\nicon2"), "tabs");
    // Sent directly on alice's server session, bypassing the service that normally builds this
    // packet.
    fService->OnlineSession(QStringLiteral("alice"))->Send(shortList);
    QString proc;
    a.OnGetDBProcedureResult = [&](QObject*, const QString& n, const QString& in, const QString& out) {
        proc = n + QLatin1Char('|') + in + QLatin1Char('|') + out;
    };
    // The procedure result is sent after the short list, and the test waits on it before checking
    // what the list caused.
    ASSERT_TRUE(fContactService->SendProcedureResult(QStringLiteral("alice"), QStringLiteral("sp_score"),
                                                     QStringLiteral("a=1"), QStringLiteral("积分=10")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !proc.isEmpty(); }));
    EXPECT_EQ(proc, QStringLiteral("sp_score|a=1|积分=10"));
    // No OnGetWebTabs for the short list, yet the complete tab's icon was still requested.
    EXPECT_TRUE(tabs.empty());
    EXPECT_EQ(icons, std::vector<QString>{QStringLiteral("icon1")});
    // The malformed packet did not cost the connection.
    EXPECT_TRUE(a.Connected());
}

TEST_F(ContactsTest, PasswordChangeIsUsedByTheNextReconnection)
{
    TQuorvixClient& a = NewClient();
    // Automatic reconnection is enabled so that the server's drop below is followed by a new login
    // without the test calling Login.
    a.SetAutoConnect(true);
    a.SetAutoConnectInterval(2);
    a.SetAutoConnectTimes(50);
    int lists = 0;
    a.OnGettedFriendList = [&](QObject*) { ++lists; };
    a.Login(QStringLiteral("alice"), QStringLiteral("secret"), 1, QString(), false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return lists == 1; }));
    std::vector<std::pair<bool, QString>> results;
    a.OnChangePasswordResult = [&](QObject*, bool changed, const QString& pw) { results.push_back({changed, pw}); };
    // Both changes are sent without waiting; their results arrive in the order they were sent.
    a.ChangePassword(QStringLiteral("wrong"), QStringLiteral("x"));
    a.ChangePassword(QStringLiteral("secret"), QStringLiteral("新密码1"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return results.size() == 2; }));
    // A wrong old password gives false and an empty password.
    EXPECT_EQ(results[0], std::make_pair(false, QString()));
    EXPECT_EQ(results[1], std::make_pair(true, QStringLiteral("新密码1")));
    EXPECT_EQ(a.Password(), QStringLiteral("新密码1"));
    // After the change the password is no longer marked as saved.
    EXPECT_FALSE(a.Settings().PasswordSaved);
    EXPECT_TRUE(a.LoggedIn());

    // The server drops the connection: the reconnection logs in with the new password.
    std::vector<TQuorvixLoginResultType> logins;
    a.OnLoginResult = [&](QObject*, TQuorvixLoginResultType r, const QString&) { logins.push_back(r); };
    // DropUser ends alice's server session; lists reaching 2 means the reconnection logged in and
    // fetched the friend list again.
    ASSERT_TRUE(fService->DropUser(QStringLiteral("alice")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return lists == 2; }, 20000));
    // A single rtLoginOK means the new password worked on the first attempt, with no failed login
    // before it.
    EXPECT_EQ(logins, std::vector<TQuorvixLoginResultType>{rtLoginOK});
}

TEST_F(ContactsTest, RegistrationWithTheServerCode)
{
    // The service hands out this code as text, which is checked through RegCodeIsText and
    // RegCodeText.
    fContactService->RegistrationCode = QStringLiteral("4321");
    TQuorvixClient& c = NewClient();
    int codes = 0;
    c.OnGettedRegisterCodeImage = [&](QObject*) { ++codes; };
    std::vector<std::pair<TQuorvixRegResultType, QString>> results;
    c.OnRegResult = [&](QObject*, const QString&, TQuorvixRegResultType r, const QString& m) { results.push_back({r, m}); };
    c.Register();
    // Registering is set at once and cleared once the code image event has fired.
    EXPECT_TRUE(c.Registering());
    ASSERT_TRUE(qxtest::WaitFor([&] { return codes == 1; }));
    EXPECT_FALSE(c.Registering());
    EXPECT_TRUE(c.RegCodeIsText);
    EXPECT_EQ(c.RegCodeText, QStringLiteral("4321"));
    // bob already exists.
    c.SubmitRegistration(QStringLiteral("bob"), QStringLiteral("pw"), QStringLiteral("另一个鲍勃"), QStringLiteral("4321"));
    // Correct account data but the wrong code, 1111.
    c.SubmitRegistration(QStringLiteral("henry"), QStringLiteral("pw"), QStringLiteral("亨利"), QStringLiteral("1111"));
    // A login the clients would take for a damaged one is no account.
    c.SubmitRegistration(QStringLiteral("100F2"), QStringLiteral("pw"), QStringLiteral("x"), QStringLiteral("4321"));
    // The only valid submission; all four are sent before any result is awaited and come back in
    // submission order.
    c.SubmitRegistration(QStringLiteral("henry"), QStringLiteral("hpw"), QStringLiteral("亨利"), QStringLiteral("4321"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return results.size() == 4; }));
    EXPECT_EQ(results[0], std::make_pair(rgLoginNameExist, TContactService::NameTaken));
    EXPECT_EQ(results[1], std::make_pair(rgOther, TContactService::WrongCode));
    EXPECT_EQ(results[2], std::make_pair(rgOther, TContactService::BadLogin));
    EXPECT_EQ(results[3], std::make_pair(rgRegOK, TContactService::Registered));
    // The new account logs in on the same connection.
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("henry"), QStringLiteral("hpw")));
    EXPECT_EQ(c.LoginedUser()->DisplayName, QStringLiteral("亨利"));
}

// The registration's connect thread ends once the code has come, and its end
// is handed to the main thread later. A login begun on the same connection in
// between is not undone by that late end.
TEST_F(ContactsTest, ALoginRightAfterTheRegistrationCodeIsNotUndoneByItsEnd)
{
    fContactService->RegistrationCode = QStringLiteral("4321");
    TQuorvixClient& c = NewClient();
    int codes = 0;
    c.OnGettedRegisterCodeImage = [&](QObject*) { ++codes; };
    bool registered = false;
    c.OnRegResult = [&](QObject*, const QString&, TQuorvixRegResultType r, const QString&) { registered = r == rgRegOK; };
    c.Register();
    ASSERT_TRUE(qxtest::WaitFor([&] { return codes == 1; }));
    c.SubmitRegistration(QStringLiteral("henry"), QStringLiteral("hpw"), QStringLiteral("亨利"), QStringLiteral("4321"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return registered; }));
    // A busy main thread: the connect thread sees the registration done and
    // ends, and its hand-over waits behind the login started next.
    QThread::msleep(50 * c.Times().ConnectPollInterval);
    EXPECT_TRUE(LoginAndWait(c, QStringLiteral("henry"), QStringLiteral("hpw")));
    // The login has fully finished: the late end of the registration thread did not leave it half
    // done.
    EXPECT_FALSE(c.LoggingIn());
}

TEST_F(ContactsTest, EnterpriseServerRefusesRegistration)
{
    fServer->Mode = 1;
    TQuorvixClient& c = NewClient();
    QString failure;
    c.OnRegFailed = [&](QObject*, const std::exception& e) { failure = ExceptionMessage(e); };
    c.Register();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !failure.isEmpty(); }));
    // The refusal text is compared exactly.
    EXPECT_EQ(failure, QStringLiteral("企业版工作模式的服务器不支持注册新用户!"));
    // Registering is cleared after the failure.
    EXPECT_FALSE(c.Registering());
}

TEST(ContactStore, EverythingSurvivesAReopen)
{
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("accounts.sqlite"));
    {
        TAccountStore accounts(file);
        TContactStore store(accounts);
        TAccountStore::Account a;
        // Stored as "Alice"; the lookups below with "alice", "ALICE", "BOB" and "EVE" show that
        // keys ignore case while the original spelling is kept.
        a.Login = QStringLiteral("Alice");
        accounts.AddAccount(a, QStringLiteral("pw"));
        accounts.AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
        store.SetNameAndWatchword(QStringLiteral("alice"), QStringLiteral("名字"), QStringLiteral("签名"));
        store.SetHeadImage(QStringLiteral("alice"), QStringLiteral("abc"), 0);
        // A remark containing "NONE" and newlines must come back unchanged.
        store.SetRemark(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("备注NONE\nNONE\nNONE"));
        store.MoveFriend(QStringLiteral("alice"), QStringLiteral("BOB"), QStringLiteral("7"));
        // The first group created for alice gets ID "1".
        EXPECT_EQ(store.AddGroup(QStringLiteral("alice"), QStringLiteral("组")), QStringLiteral("1"));
        store.Block(QStringLiteral("alice"), QStringLiteral("eve"));
        store.AddRequest(QStringLiteral("alice"), {QStringLiteral("carol"), QStringLiteral("2"), QStringLiteral("hi")});
        store.Follow(QStringLiteral("alice"), QStringLiteral("bob"));
        store.AddWebTab({QStringLiteral("t"), {}, QStringLiteral("get"), {}, QStringLiteral("u")});
        // A message for everyone with all fields left at their defaults.
        store.AddSystemMessage(QString(), {});
        TContactStore::Advertisement ad;
        ad.MainVisible = true;
        ad.MainUrl = QStringLiteral("m");
        ad.MainHeight = 5;
        store.SetAdvertisement(ad);
        // ChangePassword takes the digest of the old password, not its text.
        EXPECT_TRUE(store.ChangePassword(QStringLiteral("alice"), TAccountStore::PasswordDigest(QStringLiteral("pw")),
                                         QStringLiteral("new")));
    }
    TAccountStore accounts(file);
    TContactStore store(accounts);
    const auto p = store.FindProfile(QStringLiteral("ALICE"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Login, QStringLiteral("Alice"));
    EXPECT_EQ(p->DisplayName, QStringLiteral("名字"));
    EXPECT_EQ(p->HeadImageHash, QStringLiteral("abc"));
    EXPECT_EQ(store.Remark(QStringLiteral("alice"), QStringLiteral("bob")), QStringLiteral("备注NONE\nNONE\nNONE"));
    EXPECT_EQ(store.FriendGroup(QStringLiteral("alice"), QStringLiteral("bob")), QStringLiteral("7"));
    EXPECT_EQ(accounts.Groups(QStringLiteral("alice")).size(), 1u);
    EXPECT_TRUE(store.IsBlocked(QStringLiteral("alice"), QStringLiteral("EVE")));
    EXPECT_EQ(store.Requests(QStringLiteral("alice")).size(), 1u);
    EXPECT_EQ(store.Followers(QStringLiteral("bob")), QStringList{QStringLiteral("alice")});
    EXPECT_EQ(store.WebTabs().size(), 1u);
    // The message for everyone is returned for any login, here "x".
    EXPECT_EQ(store.TakeSystemMessages(QStringLiteral("x")).size(), 1u);
    ASSERT_TRUE(store.FindAdvertisement());
    EXPECT_EQ(store.FindAdvertisement()->MainHeight, 5);
    EXPECT_EQ(accounts.FindAccount(QStringLiteral("alice"))->PasswordDigest, TAccountStore::PasswordDigest(QStringLiteral("new")));
}

TEST(ContactStore, ATabSeededAgainAtTheNextStartIsOfferedOnce)
{
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("accounts.sqlite"));
    const TContactStore::WebTab news{QStringLiteral("资讯"), QStringLiteral("tab-news.bmp"), QStringLiteral("get"), QString(),
                                     QStringLiteral("http://127.0.0.1/news")};
    const TContactStore::WebTab mail{QStringLiteral("邮箱"), QString(), QStringLiteral("post"), QStringLiteral("a=1"),
                                     QStringLiteral("http://127.0.0.1/mail")};
    // Two starts each seed the same two tabs into the same file.
    for (int start = 0; start < 2; ++start) {
        TAccountStore accounts(file);
        TContactStore store(accounts);
        store.AddWebTab(news);
        store.AddWebTab(mail);
    }
    TAccountStore accounts(file);
    const auto tabs = TContactStore(accounts).WebTabs();
    // Two tabs, not four: seeding a tab that already exists does not add it again, and order is
    // kept.
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].Caption, news.Caption);
    EXPECT_EQ(tabs[1].PostFields, mail.PostFields);
}
