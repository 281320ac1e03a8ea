#include "ContactsFixture.h"

#include "engine/crypto/Md5.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"

namespace {

std::shared_ptr<TQuorvixUser> Friend(TQuorvixClient& c, const char* login)
{
    // Returns null when the login is not in the list. Callers other than the wait below
    // dereference the result directly, so they assume the friend is present.
    return c.Model().Friends.Find(QString::fromLatin1(login));
}

}  // namespace

TEST_F(ContactsTest, PresenceNamesHeadImagesAndStatesReachTheWatcher)
{
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    // State 0 is offline: alice has not logged in yet.
    ASSERT_EQ(Friend(b, "alice")->State, 0);

    // A goes online: B sees it and asks for A's information.
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto alice = Friend(b, "alice");  // the list may be refreshed meanwhile
        return alice && alice->State == 1;
    }));

    // B changes name and signature; A's record follows, B's own too.
    b.ModifyNameAndWatchword(QStringLiteral(" 鲍勃 "), QStringLiteral("今天很忙"));
    // The name was sent with spaces around it; the record holds it trimmed.
    ASSERT_TRUE(qxtest::WaitFor([&] { return Friend(a, "bob")->DisplayName == QStringLiteral("鲍勃"); }));
    EXPECT_EQ(Friend(a, "bob")->Watchword, QStringLiteral("今天很忙"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return b.Myself()->DisplayName == QStringLiteral("鲍勃"); }));

    // B gets a head image: A fetches it from the web server and is told.
    std::vector<QString> ready;
    a.OnHeadImageReady = [&](QObject*, const std::shared_ptr<TQuorvixUser>& u) { ready.push_back(u->LoginName); };
    // A header followed by filler, 522 bytes in all. The MD5 check below shows the fetched file
    // matches byte for byte.
    const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(" not really a jpeg") + QByteArray(500, 'x');
    const QString hash = fContactService->SetHeadImage(QStringLiteral("bob"), picture);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !ready.empty(); }));
    EXPECT_EQ(ready.front(), QStringLiteral("bob"));
    EXPECT_EQ(Friend(a, "bob")->HeadImageHashValue, hash);
    const QString file = Friend(a, "bob")->GetHeadImageFileName();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(Md5HexOfFile(file), Md5Hex(picture));

    // B leaves with a text; A sees the state and the text, B confirms its own.
    b.ChangeMyState(2, QStringLiteral("开会"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Friend(a, "bob")->State == 2; }));
    EXPECT_EQ(Friend(a, "bob")->LeaveMessage, QStringLiteral("开会"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return b.LoginState() == 2 && b.LeaveMessage() == QStringLiteral("开会"); }));

    // Remarks are the watcher's own and come back from the server.
    a.ModifyRemarkTel(QStringLiteral("bob"), QStringLiteral("010-1234"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Friend(a, "bob")->RemarkTel == QStringLiteral("010-1234"); }));
    a.ModifyRemark(QStringLiteral("bob"), QStringLiteral("老鲍"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Friend(a, "bob")->Remark == QStringLiteral("老鲍"); }));
    // Setting the remark left the phone remark as it was.
    EXPECT_EQ(Friend(a, "bob")->RemarkTel, QStringLiteral("010-1234"));

    // Extended profile: A changes its own; B's next request sees the new version.
    a.ModifyMyExInformation(QStringLiteral("爱丽丝"), QStringLiteral("公司"), {}, {}, {}, {}, {}, QStringLiteral("北京"),
                            {}, {}, QStringLiteral("a@example.com"), {}, {}, {}, QStringLiteral("简介"), 1, 0,
                            QStringLiteral("1"));
    std::vector<QString> exReady;
    // Installed before the wait, so a profile notice that arrives while waiting is counted.
    b.OnUserExInformationReady = [&](QObject*, const std::shared_ptr<TQuorvixUser>& u) { exReady.push_back(u->LoginName); };
    ASSERT_TRUE(qxtest::WaitFor([&] { return Friend(b, "alice")->ExInformationLoaded; }));
    EXPECT_EQ(Friend(b, "alice")->TrueName, QStringLiteral("爱丽丝"));
    EXPECT_EQ(Friend(b, "alice")->City, QStringLiteral("北京"));
    EXPECT_EQ(Friend(b, "alice")->Email, QStringLiteral("a@example.com"));
    EXPECT_EQ(Friend(b, "alice")->Intro, QStringLiteral("简介"));
    EXPECT_EQ(Friend(b, "alice")->Sex, 1);
    EXPECT_FALSE(exReady.empty());

    // A goes offline: B sees state 0.
    a.Logout();
    EXPECT_TRUE(qxtest::WaitFor([&] { return Friend(b, "alice")->State == 0; }));
}

TEST_F(ContactsTest, HeadImageThatFailsItsDigestIsFetchedOncePerChange)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Friend(a, "bob")->State == 1; }));
    // The web server holds something else under the announced hash.
    const QString badHash = Md5Hex(QByteArray("the announced picture"));
    const QString path = fHttp->Folder() + QLatin1Char('/') + TContactService::HeadImagePath(QStringLiteral("bob"), badHash);
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a different picture");
    }
    int ready = 0;
    a.OnHeadImageReady = [&](QObject*, const std::shared_ptr<TQuorvixUser>&) { ++ready; };
    // Built once and sent twice, to show that a repeated announcement of the same hash fetches
    // nothing.
    TPacketWriter w(QxCmd::HeadImageChanged, 64);
    w.WriteShortText(QStringLiteral("bob"), "login").WriteShortText(badHash, "hash").WriteByte(0, "type");
    fService->OnlineSession(QStringLiteral("alice"))->Send(w);
    // OnHeadImageReady fires once even though the picture was rejected.
    ASSERT_TRUE(qxtest::WaitFor([&] { return ready == 1; }));
    EXPECT_FALSE(QFile::exists(Friend(a, "bob")->GetHeadImageFileName()));  // deleted after the check
    // Web server requests so far; the later steps must add none.
    const int requests = fHttp->RequestCount();

    // Updates of the same contact do not fetch the bad picture again.
    b.ModifyNameAndWatchword(QStringLiteral("鲍勃"), QString());
    b.SetShareCamera(!b.ShareCamera());
    fService->OnlineSession(QStringLiteral("alice"))->Send(w);
    ASSERT_TRUE(qxtest::WaitFor([&] { return Friend(a, "bob")->DisplayName == QStringLiteral("鲍勃"); }));
    // An explicit information request is a further chance to refetch, and it must not refetch
    // either.
    a.RequestUserInformation(QStringLiteral("bob"), true);
    bool info = false;
    a.OnUserInformationReady = [&](QObject*, const std::shared_ptr<TQuorvixUser>&) { info = true; };
    ASSERT_TRUE(qxtest::WaitFor([&] { return info; }));
    // Only one download was started in total, and no new request reached the web server.
    EXPECT_EQ(a.HeadImageDownloadsStarted(), 1);
    EXPECT_EQ(fHttp->RequestCount(), requests);

    // A new picture is fetched.
    fContactService->SetHeadImage(QStringLiteral("bob"), QByteArray("a good picture"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return QFile::exists(Friend(a, "bob")->GetHeadImageFileName()); }));
    EXPECT_EQ(a.HeadImageDownloadsStarted(), 2);
}

TEST_F(ContactsTest, FriendListWithATruncatedRecordStillCompletes)
{
    fService->DecorateFriendRecord = [](const QString&, QStringList& r) {
        if (r[0] == QStringLiteral("carol"))
            r = r.mid(0, 6);  // the text ends inside the last record
    };
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    EXPECT_TRUE(a.LoggedIn());
    // The cut record is counted as skipped and left out, while bob and the own record still load.
    EXPECT_EQ(a.SkippedFriendRecords(), 1);
    EXPECT_TRUE(a.Model().Friends.Contains(QStringLiteral("bob")));
    EXPECT_FALSE(a.Model().Friends.Contains(QStringLiteral("carol")));
    ASSERT_TRUE(a.LoginedUser());
}

TEST_F(ContactsTest, OwnProfileChangeWithoutOwnRecordIsRefused)
{
    auto change = [](TQuorvixClient& c) {
        c.ModifyMyExInformation(QStringLiteral("x"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 2, 0,
                                QStringLiteral("1"));
    };
    TQuorvixClient& offline = NewClient();
    // A client that never logged in is refused outright.
    EXPECT_THROW(change(offline), EQuorvixException);
    // A list that lacks the own login leaves no own record to compare with.
    fService->DecorateFriendRecord = [](const QString& owner, QStringList& r) {
        if (r[0] == owner)
            r[0] = QStringLiteral("nobody");
    };
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    ASSERT_FALSE(a.Myself());
    try {
        change(a);
        FAIL() << "no refusal";
    } catch (const EQuorvixException& e) {
        // A client that is logged in but has no own record is refused with the must-log-in-first
        // message.
        EXPECT_EQ(ExceptionMessage(e), QStringLiteral("必须先登录"));
    }
}

TEST_F(ContactsTest, UnknownLoginsDoNotGrowTheModelWithoutBound)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TStandinSession* s = fService->OnlineSession(QStringLiteral("alice"));
    int requests = 0;
    a.OnAddFriendRequest = [&](QObject*, const QString&, const QString&) { ++requests; };
    // Fifty more than the cap, so both lists must shed entries.
    const int n = TContactModel::MaxOtherUsers + 50;
    for (int i = 0; i < n; ++i) {
        TPacketWriter state(QxCmd::ContactStateChange, 16);
        // A state change for an unknown login u<i> and a friend request from r<i>, each login new.
        state.WriteShortText(QStringLiteral("u%1").arg(i), "login").WriteByte(0, "state");
        s->Send(state);
        TPacketWriter ask(QxCmd::AddFriendRequestIn, 16);
        ask.WriteShortText(QStringLiteral("r%1").arg(i), "login").WriteShortText(QStringLiteral("hi"), "message");
        s->Send(ask);
    }
    // Waits until every request has reached the callback, with 30000 as WaitFor's limit. The cap
    // limits the list, not the notices.
    ASSERT_TRUE(qxtest::WaitFor([&] { return requests == n; }, 30000));
    EXPECT_EQ(a.Model().OtherUsers.Count(), TContactModel::MaxOtherUsers);
    // The last login is kept, so older entries give way instead of new ones being refused.
    EXPECT_TRUE(a.Model().OtherUsers.Contains(QStringLiteral("u%1").arg(n - 1)));
    EXPECT_EQ(a.Model().AddFriendRequesters.Count(), TQuorvixClient::MaxAddFriendRequesters);
    EXPECT_TRUE(a.Model().AddFriendRequesters.Contains(QStringLiteral("r%1").arg(n - 1)));
}
