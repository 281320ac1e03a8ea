// Routing of transfers and calls to the chat windows, against the recording
// double: which window opens and how, the display wait without a nested loop,
// the attention step, and the order of what waits.
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/settings/ClientSettings.h"
#include "engine/model/QuorvixLoginState.h"
#include "engine/model/QuorvixUser.h"
#include "shell/events/ChatEventRouter.h"
#include "shell/support/RecordingChatWindows.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Fixture for the router tests. Each test gets its own temporary settings folder, a client whose
// own login is alice, and a router wired to the recording windows. Flash, open, sound and
// hand-over entries therefore all land in the one list fChat.Calls, in the order they happened.
class RouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings files are copied into this folder, so a failed temporary folder must stop
        // SetUp before any copy is tried.
        ASSERT_TRUE(fTemp.isValid());
        const QString folder = fTemp.path() + QLatin1Char('/');
        // Each of the four settings files is copied from the fixtures, so the client reads and
        // writes only its own copies. A failed copy ends SetUp through ASSERT_TRUE.
        for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"})
            ASSERT_TRUE(QFile::copy(qxtest::FixturePath(QStringLiteral("settings/") + QLatin1String(name)),
                                    folder + QLatin1String(name)));
        // The client is built over the copied folder; every later Settings() and Model() call goes
        // to this instance.
        fClient = std::make_unique<TQuorvixClient>(nullptr, folder);
        // The own record as the friend list brings it.
        fClient->Settings().LoginName = QStringLiteral("alice");
        // alice is added both as the login name and as a friend record. The router can then read
        // fMe's State and LeaveMessage, which the busy test changes case by case.
        fMe = fClient->Model().NewUser(QStringLiteral("alice"));
        fClient->Model().Friends.Add(QStringLiteral("alice"), fMe);
        // The router keeps the client pointer and the window double for its whole life. fRouter is
        // declared last, so it is destroyed before fChat and fClient.
        fRouter = std::make_unique<TChatEventRouter>(fClient.get(), fChat, 80);
        // The sound goes into the same call list, so a test can check that it comes after the
        // flash and before the hand-over.
        fRouter->PlayMessageSound = [this] { fChat.Calls << QStringLiteral("Sound"); };
    }
    void Call(const QString& login)
    {
        // The login is captured by value because the hand-over can run later from the event loop,
        // after Call has returned. The true argument is the one every call in this file passes.
        fRouter->Request(login, true, [this, login] { fChat.GettedAudioTransmiteRequest(login); });
    }

    QTemporaryDir fTemp;
    std::unique_ptr<TQuorvixClient> fClient;
    std::shared_ptr<TQuorvixUser> fMe;
    TRecordingChatWindows fChat;
    std::unique_ptr<TChatEventRouter> fRouter;
};

TEST_F(RouterTest, ARequestWaitsForTheDisplayAndLaterEventsQueueBehindIt)
{
    // bob has no window yet, so the request opens one in front and then waits for its display.
    Call(QStringLiteral("bob"));
    // The upper-case "BOB" joins the same wait as "bob": two events are waiting for one login.
    fRouter->ToOpenWindow(QStringLiteral("BOB"), [this] { fChat.GettedCancelAudioTransmite(QStringLiteral("bob")); });
    // Nothing is flashed or handed over while the display is not loaded; only the open is
    // recorded.
    EXPECT_EQ(fChat.Calls, QStringList{QStringLiteral("Open bob front")});
    EXPECT_EQ(fRouter->Waiting(QStringLiteral("bob")), 2);
    fChat.LoadDisplay(QStringLiteral("bob"));
    // The hand-over comes through the event loop rather than inside LoadDisplay, so the test polls
    // until the wait has emptied.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fRouter->Waiting(QStringLiteral("bob")) == 0; }));
    // Both waiting events go out in arrival order, after one flash and one sound for the window.
    EXPECT_EQ(fChat.Calls, (QStringList{"Open bob front", "Flash bob", "Sound", "GettedAudioTransmiteRequest bob",
                                        "GettedCancelAudioTransmite bob"}));

    // Loaded and in front: handed over at once, no attention.
    fChat.Calls.clear();
    // bob's window is loaded already and is now the front one, so the next request skips opening,
    // flashing and sound.
    fChat.InFront = QStringLiteral("bob");
    Call(QStringLiteral("bob"));
    EXPECT_EQ(fChat.Calls, QStringList{QStringLiteral("GettedAudioTransmiteRequest bob")});
}

TEST_F(RouterTest, AutoBusyOpensBehindChosenBusyInFront)
{
    // One row per own-state combination, with the first call the router is expected to make for
    // it.
    struct Case {
        bool autoState;
        uint8_t state;
        const char* text;
        const char* open;
    };
    // Only an engine-made busy state opens the window behind. A busy text chosen by the user, an
    // away text or the online state opens it in front.
    const Case cases[] = {
        {true, stLeave, "忙碌", "Open bob back"},    // the engine made the user busy
        {false, stLeave, "忙碌", "Open bob front"},  // the user chose busy
        {true, stLeave, "离开", "Open bob front"},   // automatic away is not busy
        {true, stOnline, "忙碌", "Open bob front"},
    };
    for (const Case& c : cases) {
        fChat.Calls.clear();
        // Windows is emptied so that each case has to open bob's window again and record its open
        // mode.
        fChat.Windows.clear();
        fClient->AutoStateActive = c.autoState;
        fMe->State = c.state;
        fMe->LeaveMessage = QString::fromUtf8(c.text);
        Call(QStringLiteral("bob"));
        ASSERT_FALSE(fChat.Calls.isEmpty());
        // On failure the message shows the leave text and the automatic flag of the row that
        // broke.
        EXPECT_EQ(fChat.Calls.first(), QLatin1String(c.open)) << c.text << c.autoState;
        // Clear drops the request still waiting for a display, so it cannot reach the next case.
        fRouter->Clear();
    }
}

TEST_F(RouterTest, TheDeadlineHandsOverAnywayAndDroppedEventsStayDropped)
{
    // carol's display is never loaded. The wait still ends, and the hand-over is checked below
    // with the display still unloaded.
    Call(QStringLiteral("carol"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Calls.contains(QStringLiteral("GettedAudioTransmiteRequest carol")); }));
    EXPECT_FALSE(fChat.IsDisplayLoaded(QStringLiteral("carol")));

    // No window for an "open only" event, or none to be had for a request: dropped.
    fChat.Calls.clear();
    // Neither ToOpenWindow nor CancelToOpenWindow opens a window for a login that has none, so
    // their hand-overs never run.
    fRouter->ToOpenWindow(QStringLiteral("dave"), [this] { fChat.Calls << QStringLiteral("handed"); });
    fRouter->CancelToOpenWindow(QStringLiteral("dave"), [this] { fChat.Calls << QStringLiteral("handed"); });
    // With opening refused, the request is reported as failed and its hand-over is dropped. Only
    // the open attempt is left in the list.
    fChat.RefuseOpen = true;
    EXPECT_FALSE(fRouter->Request(QStringLiteral("erin"), true, [this] { fChat.Calls << QStringLiteral("handed"); }));
    EXPECT_EQ(fChat.Calls, QStringList{QStringLiteral("Open erin front")});
}

TEST_F(RouterTest, ACancelDrawsAttentionBeforeTheWait)
{
    // The window is present but not loaded (false), which is the state in which attention comes
    // first.
    fChat.Windows.insert(QStringLiteral("bob"), false);  // open, still loading
    fRouter->CancelToOpenWindow(QStringLiteral("bob"), [this] { fChat.CancelSendFile(QStringLiteral("bob"), 1); });
    // The flash and the sound are recorded before the display loads; the cancel itself is still
    // waiting.
    EXPECT_EQ(fChat.Calls, (QStringList{"Flash bob", "Sound"}));
    fChat.LoadDisplay(QStringLiteral("bob"));
    // The third entry is the cancel hand-over, which comes through the event loop after the load.
    ASSERT_TRUE(qxtest::WaitFor([&] { return fChat.Calls.size() == 3; }));
    EXPECT_EQ(fChat.Calls.last(), QStringLiteral("CancelSendFile bob"));
}
