// The chat window's own keys, menu, font, splitter and background drag, as a
// user presses and drags them.
#include "TalkingFixture.h"

#include "chat/capture/CopyScreenForm.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

namespace {

// A point of the widget that no child covers, scanning from the right.
QPoint BarePoint(QWidget* w)
{
    for (int y : {w->height() / 2, 1, w->height() - 2})
        for (int x = w->width() - 3; x > 0; --x)
            if (!w->childAt(x, y))
                return {x, y};
    return {-1, -1};
}

// A left-button drag on the widget from the point by the distance.
void Drag(QWidget* w, const QPoint& from, const QPoint& by)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint to = from + by;
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

}  // namespace

TEST_F(TalkingTest, TheWindowsFontSplitterAndBackgroundsAsTheUserMeetsThem)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTalkingForm* f = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(f);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    // 宋体 9 pt on the window and what inherits it.
    for (QWidget* w : {static_cast<QWidget*>(f), static_cast<QWidget*>(f->lblState()), static_cast<QWidget*>(f->lblDestination())}) {
        EXPECT_EQ(w->font().family(), QStringLiteral("宋体")) << w->metaObject()->className();
        EXPECT_EQ(w->font().pointSize(), 9) << w->metaObject()->className();
    }

    // The display and the 138-pixel input area meet at a one-pixel splitter the user can move.
    auto* split = f->findChild<QSplitter*>(QStringLiteral("TalkSplitter"));
    ASSERT_TRUE(split);
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->handleWidth(), 1);
    EXPECT_EQ(split->widget(0), f->DisplayFrame());
    QWidget* input = split->widget(1);
    EXPECT_TRUE(input->isAncestorOf(f->RichEdInputer()));
    EXPECT_TRUE(qxtest::WaitFor([&] { return input->height() == 138; })) << input->height();
    QSplitterHandle* handle = split->handle(1);
    Drag(handle, QPoint(handle->width() / 2, 0), QPoint(0, -40));
    EXPECT_NEAR(input->height(), 178, 3);  // the handle's own pixel and where it was taken

    // The tool bar's background, the input area's and the state line drag the window.
    for (QWidget* background : {f->ToolBar(), input, static_cast<QWidget*>(f->lblState())}) {
        SCOPED_TRACE(background->objectName().toStdString());
        const QPoint at = BarePoint(background);
        ASSERT_GE(at.x(), 0) << "no bare background";
        const QPoint before = f->pos();
        Drag(background, at, QPoint(30, 20));
        EXPECT_EQ(f->pos(), before + QPoint(30, 20));
    }
    // The input box itself selects text instead.
    const QPoint before = f->pos();
    Drag(f->RichEdInputer()->viewport(), QPoint(5, 5), QPoint(30, 20));
    EXPECT_EQ(f->pos(), before);
}

TEST_F(TalkingTest, EscClosesAltACapturesAndTheHistoryItemOpensTheManager)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return a.fClient.FindTeam(kTeam) != nullptr; }));
    QPointer<TTalkingForm> f = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(f);
    ASSERT_TRUE(WaitLoaded(f));
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));

    // "打开消息历史记录(&H)..." from the contact's picture menu.
    QContextMenuEvent menuKey(QContextMenuEvent::Mouse, QPoint(5, 5), f->PeerPicture()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(f->PeerPicture(), &menuKey);
    ASSERT_TRUE(qxtest::WaitFor([&] { return f->PeerMenu()->isVisible(); }));
    EXPECT_TRUE(f->PeerMenu()->actions().contains(f->OpenHistoryAction()));
    QTest::keyClick(f->PeerMenu(), Qt::Key_H);
    EXPECT_EQ(a.HistoryAsked, QStringList{QStringLiteral("bob")});
    // The button "消息记录" takes the same road.
    QTest::mouseClick(f->HistoryButton(), Qt::LeftButton);
    EXPECT_EQ(a.HistoryAsked, QStringList({QStringLiteral("bob"), QStringLiteral("bob")}));
    // A team window offers it among its options.
    TTalkingForm* team = OpenTeamTalkingForm(&a, kTeam, true);
    ASSERT_TRUE(team);
    team->OpenHistoryAction()->trigger();
    EXPECT_EQ(a.HistoryAsked.last(), QString::number(kTeam));
    team->close();

    // Alt+A starts the screen capture for this window.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f->RichEdInputer(), Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(qxtest::WaitFor([] { return TCopyScreenForm::Instance() != nullptr; }));
    TCopyScreenForm::Instance()->close();
    ASSERT_TRUE(qxtest::WaitFor([] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return TCopyScreenForm::Instance() == nullptr;
    }));

    // Esc in the input box closes the window.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f->RichEdInputer(), Qt::Key_Escape);
    EXPECT_TRUE(qxtest::WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f.isNull();
    }));
}
