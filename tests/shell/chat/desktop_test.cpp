// The messenger on a real X desktop: Xvfb with trayer as the tray host, keys
// and clicks from xdotool. The tray icon blinks between the blank frame and
// the sender's picture while a message waits and a click on it opens the
// conversation; the global hot keys bring up the window, the waiting message
// and the screen capture, and a key another client holds is refused at login
// and in the options dialog. Each case runs as a child of this program on Qt's
// xcb platform; the parent starts the server and reads the child's verdict.
#include "ChatFixture.h"

#include "chat/capture/CopyScreenForm.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "chat/dialogs/options/HotKeyEdit.h"
#include "suite/config/QXHotKey.h"
#include "suite/config/ShortCut.h"
#include "support/XServer.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

constexpr char kChildVariable[] = "QX_DESKTOP_CHILD";
constexpr int kViewKey = scCtrl | scAlt | 'Z';    // the template's keys
constexpr int kScreenKey = scCtrl | scAlt | 'A';

bool IsChild() { return !qEnvironmentVariableIsEmpty(kChildVariable); }

class DesktopTest : public ChatTest {
protected:
    void SetUp() override
    {
        if (!IsChild())
            GTEST_SKIP() << "runs inside DesktopOnXvfb, on an X server of its own";
        ChatTest::SetUp();
    }
    void TearDown() override
    {
        if (IsChild())
            ChatTest::TearDown();
    }

    // xdotool on this process's display.
    static void XDo(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(p.waitForFinished(10000) && p.exitCode() == 0) << p.readAll().constData();
    }

    // The window that has the X server's input focus (xdotool getwindowfocus).
    static WId InputFocus()
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return 0;
        return WId(p.readAllStandardOutput().trimmed().toULongLong());
    }
    // The view key hides the window only when it is in front as the key
    // arrives. Qt calls a window active once it handled the server's focus
    // event, while a window that was shown and closed just before (the
    // conflict box) may still have focus changes on their way: wait until the
    // server and Qt agree, so no late focus event undoes the activation.
    static bool BringToFront(QWidget& window)
    {
        window.activateWindow();
        return qxtest::WaitFor(
            [&] { return QApplication::activeWindow() == &window && InputFocus() == window.winId(); });
    }

    // What the screen shows where the tray icon sits.
    static QImage TrayPixels(const TQuorvixTrayIcon& tray)
    {
        const QRect r = tray.Geometry();
        return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    }
    // One colour all over: the blank frame on the tray's background.
    static bool Uniform(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return false;
        return !image.isNull();
    }
};

// Closing the main window hides it to the tray, so both cases have a tray host.
void RunOnXvfb(const char* childTest)
{
    const QString missing = qxtest::MissingProgram({"Xvfb", "xdotool", "trayer"});
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing) << " is not installed";
    qxtest::TXvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb did not start";
    ASSERT_TRUE(x.StartTray()) << "trayer did not start";
    QByteArray output;
    EXPECT_TRUE(qxtest::RunChildTest(x, QString::fromLatin1(childTest), kChildVariable, &output))
        << output.constData();
}

}  // namespace

TEST_F(DesktopTest, TrayChild)
{
    ASSERT_TRUE(qxtest::WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000)) << "no tray host";
    TMainForm& alice = Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    // The icon is embedded in the tray and shows the state picture.
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.TrayIcon->Geometry().width() > 0; }, 20000));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Uniform(TrayPixels(*alice.TrayIcon)); }));
    const QImage state = TrayPixels(*alice.TrayIcon);

    Send(bob, QStringLiteral("10001"), QStringLiteral("look at the tray"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Host().Unread().Count(QStringLiteral("10002")) == 1; }));
    // On screen: the blank frame and a picture that is not the state icon, in turn.
    bool sawBlank = false, sawPicture = false;
    EXPECT_TRUE(qxtest::WaitFor([&] {
        const QImage shown = TrayPixels(*alice.TrayIcon);
        if (Uniform(shown))
            sawBlank = true;
        else if (shown != state)
            sawPicture = true;
        return sawBlank && sawPicture;
    })) << "blank " << sawBlank << ", picture " << sawPicture;

    // A click on the icon opens bob's window with the message.
    const QPoint centre = alice.TrayIcon->Geometry().center();
    XDo({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(QStringLiteral("10002")) != nullptr; }));
    EXPECT_TRUE(DisplayShows(WindowOf(QStringLiteral("10002")), QStringLiteral("look at the tray")));
    EXPECT_TRUE(Host().Unread().Empty());
    // The blinking stops on the state picture.
    EXPECT_TRUE(qxtest::WaitFor([&] { return !Host().TimerForFlashTrayIcon()->isActive(); }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return TrayPixels(*alice.TrayIcon) == state; }));
}

TEST_F(DesktopTest, HotKeysChild)
{
    ASSERT_TRUE(qxtest::WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000)) << "no tray host";
    // Another program holds the screen key before alice logs in.
    std::unique_ptr<THotKeyGrabber> other = THotKeyGrabber::OpenX11();
    ASSERT_NE(other, nullptr);
    TQXHotKey holder;
    ASSERT_TRUE(other->Grab(&holder, kScreenKey));

    TMainForm& alice = Alice();
    ASSERT_TRUE(alice.ViewMsgHotKey->Registered());
    EXPECT_FALSE(alice.ScreenHotKey->Registered());
    QMessageBox* box = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (box = alice.findChild<QMessageBox*>(QStringLiteral("HotKeyConflictBox"))); }));
    EXPECT_EQ(box->text(), QStringLiteral("截屏热键") + ShortCutToText(kScreenKey) +
                               QStringLiteral("和其它系统冲突，请重新设置！"));
    box->close();
    // Once the other program lets go, enabling the key again takes it.
    other->Ungrab(&holder);
    alice.ScreenHotKey->SetEnabled(true);
    ASSERT_TRUE(alice.ScreenHotKey->Registered());

    // Nothing waits: the key hides the window in front and brings it back.
    ASSERT_TRUE(BringToFront(alice));
    XDo({QStringLiteral("key"), QStringLiteral("ctrl+alt+z")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.MainFormHidden && !alice.isVisible(); }));
    XDo({QStringLiteral("key"), QStringLiteral("ctrl+alt+z")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return !alice.MainFormHidden && alice.isVisible(); }));

    // A message waits: the key opens it, with Num Lock on too.
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    Send(bob, QStringLiteral("10001"), QStringLiteral("pressed for"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Host().Unread().Count(QStringLiteral("10002")) == 1; }));
    XDo({QStringLiteral("key"), QStringLiteral("Num_Lock"), QStringLiteral("ctrl+alt+z"), QStringLiteral("Num_Lock")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(QStringLiteral("10002")) != nullptr; }));
    EXPECT_TRUE(DisplayShows(WindowOf(QStringLiteral("10002")), QStringLiteral("pressed for")));
    EXPECT_TRUE(Host().Unread().Empty());

    // The screen key opens one capture window over the whole screen.
    XDo({QStringLiteral("key"), QStringLiteral("ctrl+alt+a")});
    ASSERT_TRUE(qxtest::WaitFor([] { return TCopyScreenForm::Instance() && TCopyScreenForm::Instance()->isVisible(); }));
    TCopyScreenForm* capture = TCopyScreenForm::Instance();
    EXPECT_EQ(capture->size(), QGuiApplication::primaryScreen()->size());
    EXPECT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1024, 768));  // the server's screen
    // A second press while it is open: still one. A key of the test's own,
    // pressed after it, says when the second press has been handled.
    TQXHotKey sentinel;
    int sentinelPresses = 0;
    sentinel.OnHotKey = [&](TQXHotKey*) { ++sentinelPresses; };
    sentinel.SetKey(scCtrl | scAlt | 'Q');
    ASSERT_TRUE(sentinel.Registered());
    XDo({QStringLiteral("key"), QStringLiteral("ctrl+alt+a"), QStringLiteral("ctrl+alt+q")});
    ASSERT_TRUE(qxtest::WaitFor([&] { return sentinelPresses == 1; }));
    int captures = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        captures += qobject_cast<TCopyScreenForm*>(w) != nullptr && !w->isHidden();
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(TCopyScreenForm::Instance(), capture);
    capture->close();

    // In the options dialog a key another client holds is refused with the
    // dialog's message; a free one is taken at once.
    ASSERT_TRUE(other->Grab(&holder, scCtrl | scAlt | 'X'));
    TOptionsForm* options = ShowOptionsForm(*Host().Hosts().Dialogs, TOptionsForm::pgBasic);
    ASSERT_NE(options, nullptr);
    QTest::keyClick(options->HKViewMsg, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    QMessageBox* refused = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (refused = options->findChild<QMessageBox*>()); }));
    EXPECT_EQ(refused->text(), QStringLiteral("热键已经被使用，请重新设置！"));
    EXPECT_FALSE(alice.ViewMsgHotKey->Registered());
    refused->close();
    other->Ungrab(&holder);
    QTest::keyClick(options->HKViewMsg, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(alice.ViewMsgHotKey->Registered());
    EXPECT_FALSE(other->Grab(&holder, scCtrl | scAlt | 'Y'));
    options->close();

    // After logout (answering yes to closing the chat window) the keys are
    // let go: another program can take them.
    alice.actLogoutExecute();
    QMessageBox* question = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (question = alice.findChild<QMessageBox*>(QStringLiteral("LogoutQuestion"))); }));
    question->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !alice.ViewMsgHotKey->Registered() && !alice.ScreenHotKey->Registered(); }));
    TQXHotKey holder2;
    EXPECT_TRUE(other->Grab(&holder, scCtrl | scAlt | 'Y'));
    EXPECT_TRUE(other->Grab(&holder2, kScreenKey));
    other->Ungrab(&holder);
    other->Ungrab(&holder2);
}

TEST(DesktopOnXvfb, TrayBlinksAndAClickOpensTheConversation)
{
    RunOnXvfb("DesktopTest.TrayChild");
}

TEST(DesktopOnXvfb, HotKeysBringUpTheWindowTheMessageAndTheCapture)
{
    RunOnXvfb("DesktopTest.HotKeysChild");
}
