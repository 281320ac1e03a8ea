/*
 * Tests that drive the client's whole login against the fixture's in-process server (fServer,
 * fService, fStore) and check the client, its model, its saved settings and the server-side
 * session afterwards. Each test gets a client from NewClient, prepares accounts or handlers on the
 * server, then calls Login, LoginWithSavedPassword or LoginAndWait. Most effects arrive
 * asynchronously, so checks poll with qxtest::WaitFor instead of asserting at once. Some tests
 * inject or watch raw frames through handlers, OnFrameHandled or the dispatcher's OnFrame hook.
 * The tests rely on fServer and fService both existing when TearDown runs.
 */
#include "LoginFixture.h"

#include "engine/crypto/AesCipher.h"
#include "engine/model/ContactCache.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>

namespace {

// Returns an empty array when the file cannot be opened, so a missing config file reads as not
// containing the searched bytes.
QByteArray ReadFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(LoginTest, RightPasswordEstablishesTheSession)
{
    TQuorvixClient& c = NewClient();
    std::vector<TQuorvixLoginResultType> results;
    // Every result is kept so that the check below proves exactly one rtLoginOK was reported.
    c.OnLoginResult = [&](QObject*, TQuorvixLoginResultType r, const QString&) { results.push_back(r); };
    fService->UdpPort = 4321;
    fStore->AddTeam({77, QStringLiteral("项目组"), QStringLiteral("alice"), {}, {}, 0, {QStringLiteral("alice")},
                     {QStringLiteral("alice"), QStringLiteral("bob")}});

    // The name has surrounding spaces and a capital, yet the server session is found under "alice"
    // below.
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral(" Alice "), QStringLiteral("secret")));
    EXPECT_EQ(results, std::vector<TQuorvixLoginResultType>{rtLoginOK});
    EXPECT_TRUE(c.LoggedIn());
    EXPECT_FALSE(c.LoggingIn());
    EXPECT_TRUE(c.FreshSession());
    // The login takes the server's spelling from the own record.
    EXPECT_EQ(c.LoginName(), QStringLiteral("alice"));
    EXPECT_EQ(c.LoginedUserName(), QStringLiteral("alice"));
    ASSERT_TRUE(c.LoginedUser());
    EXPECT_EQ(c.LoginedUser()->State, 1);
    EXPECT_EQ(c.Model().Friends.Count(), 3);
    EXPECT_EQ(c.Model().Friends.Find(QStringLiteral("carol"))->GroupID, QStringLiteral("2"));
    EXPECT_EQ(c.Model().Groups.Count(), 2);
    EXPECT_EQ(c.HeadImageServerURL, fService->HeadImageServerURL);
    // The UDP port and the team list come in frames after the login result, so they are polled for
    // rather than checked at once.
    EXPECT_TRUE(qxtest::WaitFor([&] { return c.ServerUDPPort() == 4321 && c.Model().Teams.Count() == 1; }));
    EXPECT_TRUE(c.Model().Teams.Contains(QStringLiteral("77")));
    // One listener per live session; the logout test expects it gone again.
    EXPECT_EQ(c.Listeners.Count(), 1);

    // The key exchange: the server opened the session key with its private key.
    TStandinSession* session = fService->OnlineSession(QStringLiteral("alice"));
    ASSERT_TRUE(session);
    // Polled because the server may learn the key after the client does; both ends must hold the
    // same session key.
    EXPECT_TRUE(qxtest::WaitFor([&] { return session->SessionKey == c.SessionKey(); }));
    EXPECT_EQ(session->PasswordDigest, TAccountStore::PasswordDigest(QStringLiteral("secret")));
}

TEST_F(LoginTest, LeaveStateSendsItsText)
{
    TQuorvixClient& c = NewClient();
    bool got = false;
    c.OnGettedFriendList = [&](QObject*) { got = true; };
    // State 2 with a leave text padded by spaces; the server and the client must both end up with
    // the trimmed text.
    c.Login(QStringLiteral("alice"), QStringLiteral("secret"), 2, QStringLiteral(" 开会中 "), false);
    // The friend list is waited for because it arrives after the session is set up.
    ASSERT_TRUE(qxtest::WaitFor([&] { return got; }));
    TStandinSession* session = fService->OnlineSession(QStringLiteral("alice"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->LoginState, 2);
    EXPECT_EQ(session->LeaveMessage, QStringLiteral("开会中"));
    EXPECT_EQ(c.LoginedUser()->LeaveMessage, QStringLiteral("开会中"));
}

TEST_F(LoginTest, EveryResultCodeIsReported)
{
    struct Case {
        int Forced;
        QString Password;
        TQuorvixLoginResultType Expected;
        QString Message;
        bool LoggedIn;
    };
    // Case 0 reaches rtAuthorizationError through a wrong password, the others through the forced
    // code given to AddAccount; only rtCanUpdate leaves the client logged in.
    const Case cases[] = {
        {0, QStringLiteral("wrong"), rtAuthorizationError, QString(), false},
        {1, QStringLiteral("pw"), rtCanUpdate, QStringLiteral("有新版本可以下载"), true},
        {2, QStringLiteral("pw"), rtMustUpdate, QStringLiteral("必须升级"), false},
        {3, QStringLiteral("pw"), rtVersionError, QString(), false},
        {5, QStringLiteral("pw"), rtOther, QStringLiteral("帐号已被停用"), false},
    };
    int n = 0;
    for (const Case& k : cases) {
        // Failures inside the loop are tagged with the forced code of their case.
        SCOPED_TRACE(k.Forced);
        // A new account per case (user0, user1, …) keeps one case's session out of the next.
        const QString login = QStringLiteral("user%1").arg(n++);
        AddAccount(login, QStringLiteral("pw"), k.Forced, k.Message);
        TQuorvixClient& c = NewClient();
        bool got = false;
        TQuorvixLoginResultType result = rtLoginOK;
        QString message;
        c.OnLoginResult = [&](QObject*, TQuorvixLoginResultType r, const QString& m) {
            got = true;
            result = r;
            message = m;
        };
        bool failed = false;
        c.OnLoginFailed = [&](QObject*, const std::exception&) { failed = true; };
        // The last argument is true, which elsewhere puts the password into the config file, so
        // the checks below show a refusal stores nothing even when saving was requested.
        c.Login(login, k.Password, 1, QString(), true);
        ASSERT_TRUE(qxtest::WaitFor([&] { return got; }));
        EXPECT_EQ(result, k.Expected);
        EXPECT_EQ(message, k.Message);
        EXPECT_EQ(c.LoggedIn(), k.LoggedIn);
        EXPECT_FALSE(c.LoggingIn());
        if (!k.LoggedIn) {
            EXPECT_FALSE(c.Connected());
            // A refused password is never stored.
            EXPECT_FALSE(c.Settings().PasswordSaved);
            // A saved password appears in the file as its AES encryption with the machine key, the
            // same form the network failure test looks for.
            EXPECT_FALSE(ReadFile(c.Settings().ClientConfigFile()).contains(
                AESEncryptStr(k.Password, c.Settings().MachineKey).toLatin1()));
        }
        // The connect thread ends without reporting a refused login as a failure.
        EXPECT_TRUE(qxtest::WaitFor([&] { return !c.HasConnectThread(); }));
        EXPECT_FALSE(failed);
    }
}

TEST_F(LoginTest, ALoginResultNobodyWaitsForChangesNothing)
{
    TQuorvixClient& c = NewClient();
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    // Auto-login is switched on so the checks below can show that stray refusals do not clear it.
    c.SetAutoLogin(true);
    int results = 0;
    c.OnLoginResult = [&](QObject*, TQuorvixLoginResultType, const QString&) { ++results; };
    TStandinSession* session = fService->OnlineSession(QStringLiteral("alice"));
    ASSERT_TRUE(session);
    // Two refusals and one success that names a different head-image server; none of them may
    // change anything.
    for (const uint8_t code : {uint8_t(rtAuthorizationError), uint8_t(rtOther), uint8_t(rtLoginOK)}) {
        TPacketWriter stray(QxCmd::LoginResult);
        stray.WriteByte(code, "result");
        if (code == rtLoginOK)
            stray.WriteShortText(QStringLiteral("http://elsewhere"), "head").WriteShortText(QString(), "face");
        else
            stray.WriteTextToEnd(QStringLiteral("帐号已被停用"), "message");
        session->Send(stray);
    }
    // A frame behind them shows that they were read.
    session->Send(TPacketWriter(QxCmd::ServerUDPPort).WriteWord(4242, "port"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.ServerUDPPort() == 4242; }));
    EXPECT_EQ(results, 0);
    EXPECT_TRUE(c.LoggedIn());
    EXPECT_TRUE(c.Connected());
    EXPECT_TRUE(c.AutoLogin());
    EXPECT_EQ(c.HeadImageServerURL, fService->HeadImageServerURL);
    // On failure the whole config file is printed.
    EXPECT_TRUE(ReadFile(c.Settings().ClientConfigFile()).contains("<AutoLogin Value=\"true\"/>"))
        << ReadFile(c.Settings().ClientConfigFile()).toStdString();
}

TEST_F(LoginTest, EnterpriseModeAsksForTheFriendListAfterAllDepartments)
{
    fServer->Mode = 1;
    fStore->BeginBatch();
    // Department i gets parent i/10, so "42" hangs under "4" and departments 0 to 9 under "0"; the
    // long names make a list the test expects to arrive in more than one DepartmentList frame.
    for (int i = 0; i < 600; ++i)
        fStore->AddDepartment({QString::number(i), QString::number(i / 10),
                               QStringLiteral("研发中心第%1部门").arg(i) + QString(20, QLatin1Char('x'))});
    fStore->EndBatch();
    TQuorvixClient& c = NewClient();
    std::vector<uint8_t> codes;
    // Every frame code is recorded in arrival order for the ordering checks below.
    c.Dispatcher().OnFrame = [&](uint8_t code, const char*, int) { codes.push_back(code); };
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    EXPECT_EQ(c.ServerMode(), 1);
    EXPECT_EQ(c.Model().Branches.Count(), 600);
    EXPECT_EQ(c.Model().Branches.Find(QStringLiteral("42"))->ParentID, QStringLiteral("4"));
    // The departments came in parts, all before the friend list.
    const auto firstFriends = std::find(codes.begin(), codes.end(), QxCmd::FriendList);
    EXPECT_GT(std::count(codes.begin(), firstFriends, QxCmd::DepartmentList), 1);
    EXPECT_EQ(std::count(firstFriends, codes.end(), QxCmd::DepartmentList), 0);
    EXPECT_EQ(c.Model().Friends.Count(), 3);
}

TEST_F(LoginTest, FriendListOfTwoThousandArrivesInPartsComplete)
{
    fStore->BeginBatch();
    // Each account becomes a friend of alice in group i % 7; with the three friends the fixture
    // already gives her, the total is 2003.
    for (int i = 0; i < 2000; ++i) {
        const QString login = QStringLiteral("friend%1").arg(i);
        AddAccount(login, QStringLiteral("x"));
        fStore->AddFriend(QStringLiteral("alice"), login, QString::number(i % 7));
    }
    fStore->EndBatch();
    TQuorvixClient& c = NewClient();
    int lists = 0;
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    // Set only after login, so the expected count of 0 shows that no further friend-list event
    // follows the one at login.
    c.OnGettedFriendList = [&](QObject*) { ++lists; };
    EXPECT_GT(fService->LastFriendListFrames, 1);
    EXPECT_EQ(c.Model().Friends.Count(), 2003);
    // Spot checks every 111th friend: 0, 111, …, 1998.
    for (int i = 0; i < 2000; i += 111) {
        const auto f = c.Model().Friends.Find(QStringLiteral("friend%1").arg(i));
        ASSERT_TRUE(f) << i;
        EXPECT_EQ(f->GroupID, QString::number(i % 7));
        EXPECT_EQ(f->DisplayName, QStringLiteral("friend%1的名字").arg(i));
    }
    EXPECT_EQ(c.SkippedFriendRecords(), 0);
    EXPECT_EQ(lists, 0);
}

TEST_F(LoginTest, UnreadableFriendRecordIsSkippedAndGarbledCacheIgnored)
{
    // The server sends one record with a state that is no number.
    fServer->SetHandler(QxCmd::FriendListRequest, [](TStandinSession& s, TPacketReader&) {
        const QStringList lines = {
            QStringLiteral("alice"), QStringLiteral("1"), QString(), QStringLiteral("爱丽丝"), QString(),
            QStringLiteral("x"), QString(), QStringLiteral("NONE"), QStringLiteral("NONE"), QStringLiteral("NONE"),
            QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), QStringLiteral("爱丽丝"),
            QStringLiteral("mallory"), QStringLiteral("?"), QString(), QString(), QString(), QString(), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
            QStringLiteral("bob"), QStringLiteral("0"), QString(), QStringLiteral("ignored"), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
            QStringLiteral("1"), QStringLiteral("鲍勃")};
        TPacketWriter w(QxCmd::FriendList);
        // The records go as a single newline-joined text running to the end of the frame.
        w.WriteSmallInt(3).WriteWord(0).WriteSmallInt(3).WriteTextToEnd(lines.join(QLatin1Char('\n')), "records");
        s.Send(w);
    });
    // bob's cache file holds garbage.
    const QString program = NewProgramFolder();
    {
        // Kept in its own scope so the settings and the cache file are closed before the client
        // opens the same folder.
        TClientSettings settings(program);
        settings.Folders().SetUserName(QStringLiteral("alice"));
        TContactCache cache(settings.Folders().GetUserInformationsFolder());
        QFile f(cache.BasicFileName(QStringLiteral("bob")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Truncated XML; login must still succeed and take bob's data from the list alone.
        f.write("<?xml version=\"1.0\"?><UserInformation><broken");
    }
    TQuorvixClient& c = NewClient(program);
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    // Only mallory's record is dropped; alice and bob remain.
    EXPECT_EQ(c.SkippedFriendRecords(), 1);
    EXPECT_EQ(c.Model().Friends.Count(), 2);
    EXPECT_FALSE(c.Model().Friends.Contains(QStringLiteral("mallory")));
    const auto bob = c.Model().Friends.Find(QStringLiteral("bob"));
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->DisplayName, QStringLiteral("鲍勃"));  // line 15, not line 4 of an offline friend
    EXPECT_EQ(bob->GroupID, QStringLiteral("1"));
    // alice's record carries "NONE" in three fields and is expected to yield head image type 255.
    EXPECT_EQ(c.Model().Friends.Find(QStringLiteral("alice"))->HeadImageFileType, 255);
}

TEST_F(LoginTest, OfflineFriendKeepsWhatItsCacheHolds)
{
    const QString program = NewProgramFolder();
    {
        TClientSettings settings(program);
        settings.Folders().SetUserName(QStringLiteral("alice"));
        TContactCache cache(settings.Folders().GetUserInformationsFolder());
        // bob's cached data: he is offline in the list, so remark, watchword and head image type
        // should survive from the cache.
        TQuorvixUser bob(QStringLiteral("bob"));
        bob.DisplayName = QStringLiteral("旧名字");
        bob.Remark = QStringLiteral("老同学");
        bob.Watchword = QStringLiteral("缓存的签名");
        bob.HeadImageFileType = 1;
        cache.SaveUserInformation(bob);
    }
    TQuorvixClient& c = NewClient(program);
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    const auto bob = c.Model().Friends.Find(QStringLiteral("bob"));
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->State, 0);
    EXPECT_EQ(bob->Remark, QStringLiteral("老同学"));
    EXPECT_EQ(bob->Watchword, QStringLiteral("缓存的签名"));
    EXPECT_EQ(bob->HeadImageFileType, 1);
    EXPECT_NE(bob->DisplayName, QStringLiteral("旧名字"));  // the list's last line names him
    const auto carol = c.Model().Friends.Find(QStringLiteral("carol"));
    ASSERT_TRUE(carol);
    // carol has no cache entry, so her remark stays empty.
    EXPECT_TRUE(carol->Remark.isEmpty());
}

TEST_F(LoginTest, LogoutEndsTheSessionAndFriendsSeeIt)
{
    TQuorvixClient& bob = NewClient();
    ASSERT_TRUE(LoginAndWait(bob, QStringLiteral("bob"), QStringLiteral("bobpw")));
    std::vector<QByteArray> presence;
    // Only presence frames are kept; the last byte of each is the state, 1 online and 0 offline
    // per the checks below.
    bob.Dispatcher().OnFrame = [&](uint8_t code, const char* body, int size) {
        if (code == QxCmd::ContactStateChange)
            presence.emplace_back(body, size);
    };
    TQuorvixClient& alice = NewClient();
    ASSERT_TRUE(LoginAndWait(alice, QStringLiteral("alice"), QStringLiteral("secret")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return presence.size() == 1; }));
    EXPECT_EQ(presence[0].back(), 1);  // alice online

    bool disconnected = false;
    alice.OnDisconnected = [&](QObject*) { disconnected = true; };
    // LoggedIn and Connected drop at once; the rest of the clean-up is waited for below.
    alice.Logout();
    EXPECT_FALSE(alice.LoggedIn());
    EXPECT_FALSE(alice.Connected());
    // The clean-up runs at once, or right after a delivery under way.
    ASSERT_TRUE(qxtest::WaitFor([&] { return disconnected; }));
    EXPECT_FALSE(alice.LoginedUser());
    EXPECT_EQ(alice.Model().Friends.Count(), 0);
    EXPECT_EQ(alice.Listeners.Count(), 0);
    EXPECT_FALSE(alice.IsAutoReconnecting());
    ASSERT_TRUE(qxtest::WaitFor([&] { return presence.size() == 2; }));
    EXPECT_EQ(presence[1].back(), 0);  // alice offline
    // Afterwards the server holds only bob's session.
    EXPECT_TRUE(qxtest::WaitFor([&] { return !alice.CheckStatesThreadRef() && fService->OnlineCount() == 1; }));
}

TEST_F(LoginTest, SecondLoginElsewhereDropsTheFirstWithTheReason)
{
    TQuorvixClient& first = NewClient();
    // Auto-connect with three tries is turned on so the check below can show that being dropped
    // does not start it.
    first.SetAutoConnect(true);
    first.SetAutoConnectTimes(3);
    ASSERT_TRUE(LoginAndWait(first, QStringLiteral("alice"), QStringLiteral("secret")));
    QString reason;
    first.OnBeDropped = [&](QObject*, const QString& r) { reason = r; };
    TQuorvixClient& second = NewClient();
    ASSERT_TRUE(LoginAndWait(second, QStringLiteral("alice"), QStringLiteral("secret")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !reason.isEmpty(); }));
    // The reason text is the service's own constant.
    EXPECT_EQ(reason, TLoginService::DroppedReason);
    EXPECT_FALSE(first.LoggedIn());
    EXPECT_FALSE(first.Connected());
    // Being dropped never starts a reconnection.
    EXPECT_FALSE(first.AutoConnectThreadRef());
    EXPECT_TRUE(second.LoggedIn());
    EXPECT_EQ(fService->OnlineCount(), 1);
}

TEST_F(LoginTest, NetworkFailureKeepsTheSavedPassword)
{
    TQuorvixClient& c = NewClient();
    ASSERT_TRUE(qxtest::WaitFor([&] { return true; }));
    // Saving is requested, so the encrypted password must be in the config file before the server
    // is removed.
    c.Login(QStringLiteral("alice"), QStringLiteral("secret"), 1, QString(), true);
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.Model().LoginedUser != nullptr; }));
    const QByteArray saved = AESEncryptStr(QStringLiteral("secret"), c.Settings().MachineKey).toLatin1();
    ASSERT_TRUE(ReadFile(c.Settings().ClientConfigFile()).contains(saved));
    c.Logout();

    // The server is gone: a new login with another password fails on the network.
    const quint16 port = fServer->Port();
    // fService is built on *fServer, so it is destroyed first.
    fService.reset();
    fServer.reset();
    bool failed = false;
    QString why;
    c.OnLoginFailed = [&](QObject*, const std::exception& e) {
        failed = true;
        why = ExceptionMessage(e);
    };
    // A different password that never reaches a server must not replace the saved one.
    c.Login(QStringLiteral("alice"), QStringLiteral("other"), 1, QString(), false);
    // A network failure gets up to 20 s to be reported.
    ASSERT_TRUE(qxtest::WaitFor([&] { return failed; }, 20000)) << port;
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(ReadFile(c.Settings().ClientConfigFile()).contains(saved));
    EXPECT_TRUE(c.Settings().PasswordSaved);
    // Recreate a server so TearDown has one.
    fServer = std::make_unique<TStandinServer>();
    fService = std::make_unique<TLoginService>(*fServer, *fStore);
}

TEST_F(LoginTest, SavedPasswordThatDoesNotOpenStopsTheLogin)
{
    TQuorvixClient& c = NewClient();
    c.Settings().LoginName = QStringLiteral("alice");
    c.Settings().PasswordSaved = true;
    // A saved value the machine key does not decrypt; the login must stop with "无法解密".
    c.Settings().SavedPassword = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    const QByteArray before = ReadFile(c.Settings().ClientConfigFile());
    try {
        c.LoginWithSavedPassword();
        // Reached only if no exception was thrown.
        FAIL() << "the login went on";
    } catch (const EQuorvixException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("无法解密"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(c.LoggingIn());
    EXPECT_FALSE(c.HasConnectThread());
    // The refused attempt left the config file unchanged and opened no server session.
    EXPECT_EQ(ReadFile(c.Settings().ClientConfigFile()), before);
    EXPECT_EQ(fServer->Sessions().size(), 0u);

    // A password saved by a good login opens and logs in.
    c.Settings().PasswordSaved = false;
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    c.Logout();
    // The plain password is cleared so the next login can only use the encrypted SavedPassword.
    c.Settings().Password.clear();
    c.Settings().SavedPassword = AESEncryptStr(QStringLiteral("secret"), c.Settings().MachineKey);
    c.Settings().PasswordSaved = true;
    bool got = false;
    c.OnGettedFriendList = [&](QObject*) { got = true; };
    c.LoginWithSavedPassword();
    EXPECT_TRUE(qxtest::WaitFor([&] { return got; }));
}

TEST_F(LoginTest, RefusalsAreRaisedToTheCaller)
{
    TQuorvixClient& c = NewClient();
    // A name of spaces alone is refused like an empty password, both synchronously.
    EXPECT_THROW(c.Login(QStringLiteral("  "), QStringLiteral("x"), 1, QString(), false), EQuorvixException);
    EXPECT_THROW(c.Login(QStringLiteral("alice"), QString(), 1, QString(), false), EQuorvixException);
    c.Settings().PasswordSaved = false;
    EXPECT_THROW(c.LoginWithSavedPassword(), EQuorvixException);
    c.Login(QStringLiteral("alice"), QStringLiteral("secret"), 1, QString(), false);
    try {
        // A second Login while the first is under way throws with "正在登录过程中...".
        c.Login(QStringLiteral("alice"), QStringLiteral("secret"), 1, QString(), false);
        FAIL();
    } catch (const EQuorvixException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("正在登录过程中..."));
    }
    // Checked without waiting: cancelling ends the connect thread before it returns.
    c.CancelLogin();
    EXPECT_FALSE(c.LoggingIn());
    EXPECT_FALSE(c.HasConnectThread());
}

// The answer came in time, but the main thread was busy until after the wait
// for it ran out: the answer is handled first, and the session it opens stays.
TEST_F(LoginTest, AnAnswerHandledAfterTheWaitRanOutKeepsTheSession)
{
    TQuorvixClient& c = NewClient();
    c.Times().ConnectTimeout = 1000;
    QElapsedTimer since;
    // Runs on the main thread after the server has handled each frame.
    fServer->OnFrameHandled = [&](TStandinSession& session, uint8_t code) {
        // The in-process server shares the main thread: the answer is put on
        // the wire, and then the main thread is blocked as if busy elsewhere.
        if (code != QxCmd::LoginRequest)
            return;
        // Flushed first so the answer is on the wire before the main thread blocks.
        session.findChild<QTcpSocket*>()->flush();
        // Blocks until 400 ms past the connect time-out counted from the start; for example, with
        // 150 ms gone and a 1000 ms time-out it sleeps 1250 ms, and std::max keeps the sleep from
        // going negative.
        QThread::msleep(std::max<qint64>(0, c.Times().ConnectTimeout + 400 - since.elapsed()));
    };
    since.start();
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    // Removed so later frames are not delayed.
    fServer->OnFrameHandled = nullptr;
    // The wait is expected to run out: the connection stays up for the whole 500 ms.
    EXPECT_FALSE(qxtest::WaitFor([&] { return !c.Connected(); }, 500));
    EXPECT_TRUE(c.LoggedIn());
}

TEST_F(LoginTest, ServerThatNeverAnswersTimesOut)
{
    // The server accepts the connection but never answers.
    fServer->Silent = true;
    TQuorvixClient& c = NewClient();
    // A 300 ms connect time-out keeps the wait for the failure short.
    c.Times().ConnectTimeout = 300;
    QString why;
    c.OnLoginFailed = [&](QObject*, const std::exception& e) { why = ExceptionMessage(e); };
    c.Login(QStringLiteral("alice"), QStringLiteral("secret"), 1, QString(), false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !why.isEmpty(); }));
    EXPECT_EQ(why, QStringLiteral("等待服务器响应超时"));
    EXPECT_FALSE(c.LoggingIn());
    EXPECT_TRUE(qxtest::WaitFor([&] { return !c.Connected() && !c.HasConnectThread(); }));
}
