#include "LoginFixture.h"

#include "engine/core/AutoConnectThread.h"
#include "engine/core/CheckStatesThread.h"
#include "engine/protocol/CommandCodes.h"
#include "platform/TickCount.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

int CountEntries(const char* folder) { return int(QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()); }
int ThreadCount() { return CountEntries("/proc/self/task"); }
int FdCount() { return CountEntries("/proc/self/fd"); }

// The longest time the main thread went without running its timers.
class TMainThreadGapMeter {
public:
    TMainThreadGapMeter()
    {
        fClock.start();
        QObject::connect(&fTimer, &QTimer::timeout, [this] {
            fLongest = std::max(fLongest, fClock.restart());
        });
        fTimer.start(10);
    }
    qint64 Longest() const { return fLongest; }

private:
    QTimer fTimer;
    QElapsedTimer fClock;
    qint64 fLongest = 0;
};

}  // namespace

TEST_F(LoginTest, SilentServerIsDeclaredDeadAndTheSessionComesBack)
{
    TQuorvixClient& c = NewClient();
    c.SetAutoConnect(true);
    c.SetAutoConnectInterval(2);
    c.SetAutoConnectTimes(50);
    int heartbeats = 0;
    fServer->OnFrameHandled = [&](TStandinSession&, uint8_t code) {
        if (code == QxCmd::Heartbeat)
            ++heartbeats;
    };
    std::vector<int> countdown;
    c.OnReConnectExecute = [&](QObject*, int seconds) { countdown.push_back(seconds); };
    int lists = 0;
    c.OnGettedFriendList = [&](QObject*) { ++lists; };
    c.Login(QStringLiteral("alice"), QStringLiteral("secret"), 1, QString(), false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return lists == 1 && c.CheckStatesThreadRef(); }));

    // Quiet on our side: the supervision sends heartbeats, which are answered.
    ASSERT_TRUE(qxtest::WaitFor([&] { return heartbeats >= 2; }));
    EXPECT_TRUE(c.Connected());

    TMainThreadGapMeter gaps;
    fServer->Silent = true;
    bool disconnected = false;
    c.OnDisconnected = [&](QObject*) { disconnected = true; };
    const int beats = heartbeats;
    ASSERT_TRUE(qxtest::WaitFor([&] { return disconnected; }));
    EXPECT_GT(heartbeats, beats);  // heartbeats kept going out to the silent server
    EXPECT_FALSE(c.Connected());
    // The session is kept for the reconnection.
    EXPECT_TRUE(c.IsAutoReconnecting());
    EXPECT_FALSE(c.CheckStatesThreadRef());

    // While the server stays silent the attempts fail quietly; then it answers again.
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.AutoConnectThreadRef() && c.AutoConnectThreadRef()->Tries >= 1; }));
    fServer->Silent = false;
    ASSERT_TRUE(qxtest::WaitFor([&] { return lists == 2; }, 20000));
    EXPECT_TRUE(c.LoggedIn());
    EXPECT_TRUE(c.Connected());
    EXPECT_FALSE(c.FreshSession());  // a re-login inside the kept session
    EXPECT_EQ(c.Model().Friends.Count(), 3);
    EXPECT_TRUE(qxtest::WaitFor([&] { return !c.AutoConnectThreadRef(); }));
    ASSERT_GE(countdown.size(), 2u);
    EXPECT_EQ(countdown.front(), 2);
    EXPECT_EQ(countdown[1], 1);
    // Declaring the connection dead never held the main thread for long.
    EXPECT_LT(gaps.Longest(), 1500);
}

TEST_F(LoginTest, LostConnectionWithoutAutoConnectEndsTheSession)
{
    TQuorvixClient& c = NewClient();
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    fService->DropUser(QStringLiteral("alice"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !c.Connected() && !c.LoggedIn(); }));
    EXPECT_FALSE(c.AutoConnectThreadRef());
}

TEST_F(LoginTest, ReconnectionGivesUpAfterItsTries)
{
    TQuorvixClient& c = NewClient();
    c.SetAutoConnect(true);
    c.SetAutoConnectInterval(1);
    c.SetAutoConnectTimes(2);
    c.Times().ConnectTimeout = 200;
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    int failures = 0;
    c.OnLoginFailed = [&](QObject*, const std::exception&) { ++failures; };
    fServer->Silent = true;
    fService->DropAll();
    // Two quiet attempts, then the last failure is reported and the session ends.
    ASSERT_TRUE(qxtest::WaitFor([&] { return failures == 1; }, 20000));
    EXPECT_FALSE(c.LoggedIn());
    EXPECT_TRUE(qxtest::WaitFor([&] { return !c.AutoConnectThreadRef() && !c.HasConnectThread(); }));
    EXPECT_EQ(failures, 1);
}

TEST_F(LoginTest, HundredLoginLogoutCyclesLeaveNothingBehind)
{
    TQuorvixClient& c = NewClient();
    // Warm up once so lazily created process-wide things are there before counting.
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    std::weak_ptr<TQuorvixUser> firstBob = c.Model().Friends.Find(QStringLiteral("bob"));
    c.Logout();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fServer->Sessions().empty() && !c.HasConnectThread(); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !c.CheckStatesThreadRef(); }));
    const int threads = ThreadCount();
    const int fds = FdCount();

    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret"))) << i;
        ASSERT_TRUE(c.Connected());
        c.Logout();
        ASSERT_TRUE(qxtest::WaitFor([&] { return !c.Connected() && c.Model().Friends.Count() == 0; })) << i;
    }
    EXPECT_TRUE(qxtest::WaitFor([&] {
        return fServer->Sessions().empty() && !c.HasConnectThread() && !c.CheckStatesThreadRef() &&
               ThreadCount() <= threads && FdCount() <= fds;
    })) << "threads " << ThreadCount() << " (was " << threads << "), fds " << FdCount() << " (was " << fds << ")";
    EXPECT_EQ(fService->OnlineCount(), 0);
    EXPECT_EQ(c.Listeners.Count(), 0);
    EXPECT_TRUE(firstBob.expired());
    EXPECT_FALSE(c.LoginedUser());
}
