// The registry of chat windows, the send keys and the typing-notice rules.
#include "TalkingFixture.h"

#include "chat/windows/TalkingWindows.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QAction>
#include <QTest>

// Checks the registry of chat windows and window behaviour driven by the messenger's settings:
// where new windows are placed, enabling by login, the Enter and Ctrl+Enter send keys, how often
// typing notices go out, and the always-on-top switch. Windows are opened on a fixture messenger
// with OpenTalkingFormById or OpenTeamTalkingForm, and input is simulated with QTest.
TEST_F(TalkingTest, WindowsArePlacedInStepsAndFollowTheLogin)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    a.fSettings.TalkingFormLeft = 10;
    a.fSettings.TalkingFormTop = 10;
    TTalkingForm* one = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    TTalkingForm* two = OpenTalkingFormById(&a, QStringLiteral("carol"), true);
    TTalkingForm* three = OpenTeamTalkingForm(&a, kTeam, true);
    ASSERT_TRUE(one && two && three);
    // Each new window is placed 20 pixels right of and below the previous one, and the team window
    // takes part in the same sequence, so the third is at +40, +40.
    EXPECT_EQ(two->pos(), one->pos() + QPoint(20, 20));
    EXPECT_EQ(three->pos(), one->pos() + QPoint(40, 40));

    // A window that would pass the work area's edge goes to (0, 0).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // three now sits 5 pixels short of the right edge, so a window 20 pixels further right would
    // pass it.
    three->move(area.width() - three->width() - 5, 30);
    TTalkingForm* four = OpenTalkingFormById(&a, QStringLiteral("mallory"), true);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->pos(), QPoint(0, 0));

    // The registry sees all four windows of this messenger, team window included, and no
    // meeting-room window.
    TTalkingWindows windows(&a);
    EXPECT_EQ(windows.TalkingFormCount(), 4);
    EXPECT_EQ(windows.MeetingRoomsWindow(), nullptr);

    // Disconnected: disabled; the same login again: enabled.
    EnableTalkingForms(&a, false);
    // A disabled window keeps existing; only its client area stops taking input.
    EXPECT_FALSE(one->ClientArea()->isEnabled());
    EnableTalkingForms(&a, true);
    EXPECT_TRUE(one->ClientArea()->isEnabled());
    // Another login signs in: the windows of the previous one go.
    one->SetOwnerLogin(QStringLiteral("someone-else"));
    EnableTalkingForms(&a, true);
    EXPECT_EQ(windows.TalkingFormCount(), 3);
    windows.FreeAllTalkingForms();
    EXPECT_EQ(windows.TalkingFormCount(), 0);
}

TEST_F(TalkingTest, SendKeysFollowTheSetting)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    // With an interval of 0, sends that follow each other quickly are not held back.
    TalkingTiming().SendInterval = 0;
    int sent = 0;
    auto* previous = &a.fClient.OnSendedMessage;
    const auto forward = *previous;
    // The wrapper holds a copy of the previous handler and counts each send.
    a.fClient.OnSendedMessage = [&, forward](QObject* s, const auto& m) {
        ++sent;
        forward(s, m);
    };
    // With CtrlEnterSendMessage off only plain Return sends, and with it on only Ctrl+Return
    // sends; every other case inserts a line break.
    struct Case {
        bool CtrlEnter;
        Qt::KeyboardModifiers Keys;
        bool Sends;
    } cases[] = {
        {false, Qt::NoModifier, true},       {false, Qt::ControlModifier, false}, {false, Qt::ShiftModifier, false},
        {true, Qt::ControlModifier, true},   {true, Qt::NoModifier, false},       {true, Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        a.fSettings.CtrlEnterSendMessage = c.CtrlEnter;
        toB->RichEdInputer()->setPlainText(QStringLiteral("m"));
        // The cursor is moved to the end, so a line break lands after m.
        toB->RichEdInputer()->moveCursor(QTextCursor::End);
        const int before = sent;
        QTest::keyClick(toB->RichEdInputer(), Qt::Key_Return, c.Keys);
        EXPECT_EQ(sent - before, c.Sends ? 1 : 0) << c.CtrlEnter << " " << int(c.Keys);
        if (!c.Sends) {
            EXPECT_EQ(toB->RichEdInputer()->toPlainText(), QStringLiteral("m\n"));  // a line break instead
        }
    }
}

TEST_F(TalkingTest, TypingNoticesAtMostEveryIntervalAndNoneWhileHidden)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    b.PlayOtherSide();
    // A 60000 ms interval keeps a second notice from becoming due during the test, so six
    // keystrokes give exactly one notice.
    TalkingTiming().InputtingInterval = 60000;
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    QTest::keyClicks(toB->RichEdInputer(), QStringLiteral("abcdef"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.PeerTypingNotices == 1; }));
    EXPECT_FALSE(qxtest::WaitFor([&] { return b.PeerTypingNotices > 1; }, 300));

    // Hidden: nothing at all, not even for an emptied input.
    a.fClient.Myself()->State = 3;
    // The count stays at 1 through both the clear and the new keystroke.
    toB->RichEdInputer()->clear();
    QTest::keyClicks(toB->RichEdInputer(), QStringLiteral("x"));
    EXPECT_FALSE(qxtest::WaitFor([&] { return b.PeerTypingNotices > 1; }, 300));
}

TEST_F(TalkingTest, AlwaysOnTopAppliesToEveryWindowAndIsStored)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTalkingForm* one = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    TTalkingForm* two = OpenTalkingFormById(&a, QStringLiteral("carol"), true);
    // A trigger in one window updates the stored setting and every open window.
    one->AlwaysOnTopAction()->trigger();
    EXPECT_TRUE(a.fSettings.TalkingFormAlwaysOnTop);
    for (TTalkingForm* f : {one, two}) {
        EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(f->AlwaysOnTopAction()->isChecked());
        // Changing window flags hides a Qt widget, so each window must have been shown again.
        EXPECT_TRUE(f->isVisible());
    }
    TTalkingForm* three = OpenTeamTalkingForm(&a, kTeam, true);
    EXPECT_TRUE(three->windowFlags() & Qt::WindowStaysOnTopHint);  // new windows follow the setting
    two->AlwaysOnTopAction()->trigger();
    EXPECT_FALSE(a.fSettings.TalkingFormAlwaysOnTop);
    EXPECT_FALSE(one->windowFlags() & Qt::WindowStaysOnTopHint);
}
