#include "LoginFixture.h"

#include "engine/core/AutoConnectThread.h"
#include "engine/core/CheckStatesThread.h"
#include "engine/core/DesktopProbe.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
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
    c.Times() = qxloopback::SilentServerTiming();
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

    // While the server stays silent the attempts fail quietly: the first one
    // is taken, gets no greeting and is closed by the client at its time-out;
    // the next finds the server answering again.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fServer->Sessions().empty(); }));  // the dead one
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.AutoConnectThreadRef() && c.AutoConnectThreadRef()->Tries >= 1; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fServer->Sessions().empty(); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fServer->Sessions().empty(); }));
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

// A client that keeps sending frames the server does not answer still asks
// for heartbeats while the server is quiet, and so is never taken for dead.
TEST_F(LoginTest, FramesTheServerDoesNotAnswerKeepNoLiveSessionFromItsHeartbeat)
{
    TQuorvixClient& c = NewClient();
    // Short enough that a client asking no heartbeat would be taken for dead
    // several times over while the test watches.
    const uint32_t receiveTimeout = 2000;
    c.Times().ReceiveTimeout = receiveTimeout;
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return bool(c.CheckStatesThreadRef()); }));
    int heartbeats = 0;
    fServer->OnFrameHandled = [&](TStandinSession&, uint8_t code) {
        if (code == QxCmd::Heartbeat)
            ++heartbeats;
    };
    bool disconnected = false;
    c.OnDisconnected = [&](QObject*) { disconnected = true; };
    // The queue check every 50 ms for four receive time-outs.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] { c.SendRoomCheck(); });
    check.start(50);
    QElapsedTimer clock;
    clock.start();
    qxtest::WaitFor([&] { return disconnected || clock.elapsed() > 4 * receiveTimeout; }, 8 * receiveTimeout);
    check.stop();
    EXPECT_FALSE(disconnected);
    EXPECT_TRUE(c.Connected());
    EXPECT_GE(heartbeats, 2);
    // No more than one heartbeat an interval (with room for timer slack).
    EXPECT_LE(heartbeats, int(clock.elapsed() / FastTiming().HeartbeatInterval) + 2);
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

namespace {

// A desktop whose answers the test sets; every field starts known and quiet.
struct TFakeDesktop : TDesktopProbe {
    std::optional<bool> Saver = false;
    TForeground Front{true, true, QStringLiteral("Editor"), QRect(10, 10, 300, 200)};
    std::optional<QRect> Whole = QRect(0, 0, 1024, 768);
    std::optional<QPoint> Cursor = QPoint(100, 100);

    std::optional<bool> ScreenSaverRunning() override { return Saver; }
    TForeground Foreground() override { return Front; }
    std::optional<QRect> Screen() override { return Whole; }
    std::optional<QPoint> CursorPos() override { return Cursor; }
};

// The server's side of 0x09 for these tests: records each state change and
// confirms it with 0x08, as the server does.
struct TStateChanges {
    std::vector<std::pair<int, QString>> Sent;
    explicit TStateChanges(TStandinServer& server)
    {
        server.SetHandler(QxCmd::OwnStateChange, [this](TStandinSession& s, TPacketReader& b) {
            const uint8_t state = b.ReadByte();
            const QString text = state == 2 ? b.ReadShortText() : QString();
            Sent.emplace_back(state, text);
            TPacketWriter w(QxCmd::ContactStateChange, 32);
            w.WriteShortText(s.LoginName, "login").WriteByte(state, "state");
            if (state == 2)
                w.WriteShortText(text, "leave");
            s.Send(w);
        });
    }
};

// Hands the engine a fake desktop and returns it.
TFakeDesktop& FakeDesktopFor(TQuorvixClient& c)
{
    auto owned = std::make_unique<TFakeDesktop>();
    TFakeDesktop& desk = *owned;
    c.SetDesktopProbe(std::move(owned));
    return desk;
}

// Waits until the supervision has run more rounds.
bool WaitRounds(TQuorvixClient& c, int more)
{
    const int rounds = c.CheckStatesThreadRef()->Rounds();
    return qxtest::WaitFor([&] { return c.CheckStatesThreadRef() && c.CheckStatesThreadRef()->Rounds() >= rounds + more; });
}

}  // namespace

TEST_F(LoginTest, IdleCursorLeavesAndActivityComesBack)
{
    TStateChanges changes(*fServer);
    TQuorvixClient& c = NewClient();
    TFakeDesktop& desk = FakeDesktopFor(c);
    c.Times().AutoLeaveMinute = 150;
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    // The user's own settings are read at login.
    c.SetAutoLeaveInterval(1);
    c.SetAutoLeave(true);

    // A cursor that rests: after the interval the state becomes leave.
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.LoginedUser()->State == 2; }));
    ASSERT_EQ(changes.Sent.size(), 1u);
    EXPECT_EQ(changes.Sent[0], std::make_pair(2, QStringLiteral("离开")));
    EXPECT_TRUE(c.AutoStateActive);
    // Small jitter is no activity, and a cursor off the screen is passed over.
    for (const QPoint at : {QPoint(104, 97), QPoint(-5, 300), QPoint(400, 800)}) {
        desk.Cursor = at;
        ASSERT_TRUE(WaitRounds(c, 3));
        EXPECT_EQ(c.LoginedUser()->State, 2) << at.x() << "," << at.y();
    }
    // A real move brings the user back.
    desk.Cursor = QPoint(400, 300);
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.LoginedUser()->State == 1; }));
    EXPECT_EQ(changes.Sent.back(), std::make_pair(1, QString()));
    EXPECT_FALSE(c.AutoStateActive);

    // A leave the user picked stays, whatever the cursor does.
    c.ChangeMyState(2, QStringLiteral("离开"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.LoginedUser()->State == 2; }));
    const size_t sent = changes.Sent.size();
    desk.Cursor = QPoint(600, 500);
    ASSERT_TRUE(WaitRounds(c, 3));
    EXPECT_EQ(changes.Sent.size(), sent);
    EXPECT_EQ(c.LoginedUser()->State, 2);
}

TEST_F(LoginTest, WholeScreenWindowMakesBusyUnlessTheDesktopCannotTell)
{
    TStateChanges changes(*fServer);
    TQuorvixClient& c = NewClient();
    TFakeDesktop& desk = FakeDesktopFor(c);
    ASSERT_TRUE(LoginAndWait(c, QStringLiteral("alice"), QStringLiteral("secret")));
    c.SetAutoBusy(true);

    // The desktop in front, a running screen saver or a desktop that cannot
    // answer: a whole-screen window changes nothing.
    struct Case {
        const char* Name;
        std::function<void()> Set;
    } const quiet[] = {
        {"desktop in front", [&] { desk.Front = {true, true, QStringLiteral("progman"), QRect(0, 0, 1024, 768)}; }},
        {"screen saver", [&] { desk.Front.ClassName = QStringLiteral("Player"); desk.Saver = true; }},
        {"saver unknown", [&] { desk.Saver = std::nullopt; }},
        {"window unknown", [&] { desk.Saver = false; desk.Front.Known = false; }},
    };
    for (const Case& k : quiet) {
        k.Set();
        ASSERT_TRUE(WaitRounds(c, 3)) << k.Name;
        EXPECT_TRUE(changes.Sent.empty()) << k.Name;
    }

    // A window larger than the screen still covers it: busy, and back when it shrinks.
    desk.Front = {true, true, QStringLiteral("Player"), QRect(-8, -8, 1040, 784)};
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.LoginedUser()->State == 2; }));
    EXPECT_EQ(changes.Sent.at(0), std::make_pair(2, QStringLiteral("忙碌")));
    desk.Front.Rect = QRect(0, 0, 1024, 700);
    ASSERT_TRUE(qxtest::WaitFor([&] { return c.LoginedUser()->State == 1; }));
    EXPECT_EQ(changes.Sent.size(), 2u);
}
