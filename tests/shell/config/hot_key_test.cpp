// Shortcut codes and the hot-key component: its states against a recording
// desktop, and a real key grab and press on an X server.
#include "shell/config/QXHotKey.h"
#include "shell/config/ShortCut.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef QX_HAVE_X11_TESTS
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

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

// Runs only in the child started by the test below, on the X server.
TEST(HotKeyUnderX, Child)
{
    if (qEnvironmentVariableIsEmpty("QX_HOTKEY_CHILD"))
        GTEST_SKIP() << "runs inside HotKeyUnderX.GrabsAndRaisesOnAKeyPress";
    ASSERT_TRUE(TQXHotKey::Available());
#ifdef QX_HAVE_X11_TESTS
    // Another program holds Ctrl+Alt+A.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_a), ControlMask | Mod1Mask, DefaultRootWindow(other), True,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    TQXHotKey screen;
    screen.SetKey(scCtrl | scAlt | 'A');
    EXPECT_FALSE(screen.Registered());
    // The other program lets go of the key. Closing its connection alone would
    // race: the server may see the disconnect after our next grab.
    XUngrabKey(other, XKeysymToKeycode(other, XK_a), ControlMask | Mod1Mask, DefaultRootWindow(other));
    XSync(other, False);
    XCloseDisplay(other);
    screen.SetEnabled(true);
    EXPECT_TRUE(screen.Registered());
#endif

    TQXHotKey view;
    view.SetKey(scCtrl | scAlt | 'Z');
    ASSERT_TRUE(view.Registered());
    int pressed = 0;
    view.OnHotKey = [&](TQXHotKey*) { ++pressed; };

    QProcess press;
    press.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+z")});
    ASSERT_TRUE(press.waitForFinished(10000));
    EXPECT_TRUE(qxtest::WaitFor([&] { return pressed == 1; }, 10000));
    // Caps Lock on makes no difference.
    press.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock"), QStringLiteral("ctrl+alt+z"),
                                            QStringLiteral("Caps_Lock")});
    ASSERT_TRUE(press.waitForFinished(10000));
    EXPECT_TRUE(qxtest::WaitFor([&] { return pressed == 2; }, 10000));
    // Unregistered: a press reaches no one.
    view.SetEnabled(false);
    press.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+z")});
    ASSERT_TRUE(press.waitForFinished(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, 2);
}

TEST(HotKeyUnderX, GrabsAndRaisesOnAKeyPress)
{
    if (!qEnvironmentVariableIsEmpty("QX_HOTKEY_CHILD"))
        GTEST_SKIP();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    QProcess xvfb;
    xvfb.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec Xvfb -displayfd 3 -screen 0 800x600x24 "
                                                                           "-nolisten tcp 3>&1 1>/dev/null 2>&1")});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    qxtest::WaitFor([&] { return xvfb.canReadLine() || xvfb.state() != QProcess::Running; }, 20000);
    bool ok = false;
    const int display = xvfb.readLine().trimmed().toInt(&ok);
    ASSERT_TRUE(ok) << "Xvfb did not start";

    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QX_HOTKEY_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=HotKeyUnderX.Child")});
    const bool finished = child.waitForFinished(60000);
    const QByteArray output = child.readAll();
    xvfb.kill();
    xvfb.waitForFinished(10000);
    ASSERT_TRUE(finished) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test") && !output.contains("SKIPPED")) << output.constData();
}
