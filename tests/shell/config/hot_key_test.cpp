// Shortcut codes and the hot-key component: its states against a recording
// desktop, and real key grabs and presses on an X server.
#include "suite/config/QXHotKey.h"
#include "suite/config/ShortCut.h"
#include "support/TestSupport.h"
#include "support/XServer.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A desktop where some shortcuts belong to other programs.
class TRecordingGrabber : public THotKeyGrabber {
public:
    bool Available() const override { return true; }
    bool Grab(TQXHotKey* key, int shortCut) override
    {
        ++attempts;
        if (taken.contains(shortCut))
            return false;
        grabbed.insert(key, shortCut);
        return true;
    }
    void Ungrab(TQXHotKey* key) override { grabbed.remove(key); }

    QSet<int> taken;
    QHash<TQXHotKey*, int> grabbed;
    int attempts = 0;
};

class HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override { THotKeyGrabber::SetInstance(&fDesktop); }
    void TearDown() override { THotKeyGrabber::SetInstance(nullptr); }
    TRecordingGrabber fDesktop;
};

}  // namespace

TEST(ShortCut, CodesMapToQtKeysAndBack)
{
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {scCtrl | scAlt | 'Z', "Ctrl+Alt+Z"}, {scShift | 0x70, "Shift+F1"}, {scCtrl | '5', "Ctrl+5"},
        {scAlt | 0x2E, "Alt+Del"},            {scCtrl | 0x20, "Ctrl+Space"}, {0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCutToKeySequence(c.code).toString(QKeySequence::PortableText), QLatin1String(c.text)) << c.code;
        EXPECT_EQ(KeySequenceToShortCut(ShortCutToKeySequence(c.code)), c.code) << c.code;
    }
    EXPECT_TRUE(ShortCutToKeySequence(scCtrl | 0xFF).isEmpty());  // no such key
    EXPECT_EQ(ShortCutToText(scCtrl | scAlt | 'A'), QKeySequence(QStringLiteral("Ctrl+Alt+A")).toString(QKeySequence::NativeText));
}

TEST_F(HotKeyTest, RegistersOnlyWhenAskedAndRetriesOnlyWhenEnabledAgain)
{
    TQXHotKey key;
    EXPECT_TRUE(key.Enabled());
    EXPECT_EQ(key.Key(), 0);
    EXPECT_FALSE(key.Registered());
    EXPECT_EQ(fDesktop.attempts, 0);  // nothing until Key or Enabled is set

    const int taken = scCtrl | scAlt | 'A';
    fDesktop.taken.insert(taken);
    key.SetKey(taken);
    EXPECT_FALSE(key.Registered());
    EXPECT_EQ(fDesktop.attempts, 1);
    key.SetKey(taken);  // the same key: not even a new attempt
    EXPECT_EQ(fDesktop.attempts, 1);
    fDesktop.taken.clear();
    key.SetEnabled(true);  // enabling tries again
    EXPECT_TRUE(key.Registered());
    EXPECT_EQ(fDesktop.attempts, 2);
    key.SetEnabled(true);  // already registered: nothing
    EXPECT_EQ(fDesktop.attempts, 2);

    key.SetEnabled(false);  // logout
    EXPECT_FALSE(key.Registered());
    EXPECT_TRUE(fDesktop.grabbed.isEmpty());
    key.SetKey(scCtrl | 'Q');  // disabled: stored, not registered
    EXPECT_FALSE(key.Registered());
    key.SetEnabled(true);
    EXPECT_EQ(fDesktop.grabbed.value(&key), scCtrl | 'Q');

    int pressed = 0;
    key.OnHotKey = [&](TQXHotKey* sender) {
        EXPECT_EQ(sender, &key);
        ++pressed;
    };
    key.Pressed();
    EXPECT_EQ(pressed, 1);
    {
        TQXHotKey other;
        other.SetKey(scCtrl | 'W');
        EXPECT_TRUE(other.Registered());
    }
    EXPECT_EQ(fDesktop.grabbed.size(), 1);  // destruction let go of the other key
}

// The real grabber on an X server of the test's own, while Qt itself stays on
// the offscreen platform: the keys are pressed with xdotool, another program
// is a second connection to the same server.
TEST(HotKeyOnX, GrabsOnItsOwnConnectionAndSurvivesTheServer)
{
    const QString missing = qxtest::MissingProgram({QStringLiteral("Xvfb"), QStringLiteral("xdotool")});
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing) << " is not installed";
    qxtest::TXvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb did not start";
    std::unique_ptr<THotKeyGrabber> desktop = THotKeyGrabber::OpenX11(x.Display().toLocal8Bit());
    std::unique_ptr<THotKeyGrabber> other = THotKeyGrabber::OpenX11(x.Display().toLocal8Bit());
    ASSERT_TRUE(desktop && other);
    ASSERT_TRUE(desktop->Available());
    THotKeyGrabber::SetInstance(desktop.get());
    const auto restore = qScopeGuard([] { THotKeyGrabber::SetInstance(nullptr); });
    auto press = [&](const QStringList& keys) { ASSERT_TRUE(x.Run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys)); };

    // Another program holds Ctrl+Alt+A: refused, and given once it lets go.
    TQXHotKey holder;  // stands for the other program's key
    ASSERT_TRUE(other->Grab(&holder, scCtrl | scAlt | 'A'));
    TQXHotKey screen;
    screen.SetKey(scCtrl | scAlt | 'A');
    EXPECT_FALSE(screen.Registered());
    other->Ungrab(&holder);
    screen.SetEnabled(true);
    EXPECT_TRUE(screen.Registered());
    EXPECT_FALSE(other->Grab(&holder, scCtrl | scAlt | 'A'));  // ours now
    int screenPresses = 0;
    screen.OnHotKey = [&](TQXHotKey*) { ++screenPresses; };

    TQXHotKey view;
    view.SetKey(scCtrl | scAlt | 'Z');
    ASSERT_TRUE(view.Registered());
    int viewPresses = 0;
    view.OnHotKey = [&](TQXHotKey* sender) {
        EXPECT_EQ(sender, &view);
        ++viewPresses;
    };
    press({QStringLiteral("ctrl+alt+z")});
    EXPECT_TRUE(qxtest::WaitFor([&] { return viewPresses == 1; }));
    // Caps Lock or Num Lock on make no difference.
    press({QStringLiteral("Caps_Lock"), QStringLiteral("ctrl+alt+z"), QStringLiteral("Caps_Lock")});
    EXPECT_TRUE(qxtest::WaitFor([&] { return viewPresses == 2; }));
    press({QStringLiteral("Num_Lock"), QStringLiteral("ctrl+alt+z"), QStringLiteral("Num_Lock")});
    EXPECT_TRUE(qxtest::WaitFor([&] { return viewPresses == 3; }));
    // Another combination of the same key, then a disabled key, reach no one:
    // the screen key pressed after them arrives after them on the connection.
    view.SetEnabled(false);
    press({QStringLiteral("shift+ctrl+alt+a"), QStringLiteral("ctrl+alt+z"), QStringLiteral("ctrl+alt+a")});
    EXPECT_TRUE(qxtest::WaitFor([&] { return screenPresses == 1; }));
    EXPECT_EQ(viewPresses, 3);
    EXPECT_EQ(screenPresses, 1);
    // Disabled means let go: another program may take it now.
    EXPECT_TRUE(other->Grab(&holder, scCtrl | scAlt | 'Z'));

    // The server goes away: the keys stop working, the program goes on.
    x.Stop();
    EXPECT_TRUE(qxtest::WaitFor([&] { return !desktop->Available(); }));
    view.SetEnabled(true);
    EXPECT_FALSE(view.Registered());
}
