// The one-to-one chat window's side as a user meets it in the messenger: the
// fold picture beside the talking area, the contact's picture that opens the
// profile (also by its menu item "查看资料"), the capture button's hint
// naming the capture hot key, the recent history with its faces drawn, and
// the addressee line and hint following the contact's status.
#include "ChatFixture.h"

#include "chat/dialogs/profile/SeeInformationForm.h"
#include "chat/display/ChatDisplay.h"
#include "chat/history/QuorvixDBHistory.h"
#include "suite/config/QXHotKey.h"
#include "suite/config/ShortCut.h"
#include "support/PageScript.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

bool SameImage(const QPixmap& shown, const QString& file)
{
    const QImage expected(file);
    return !expected.isNull() && shown.toImage().convertToFormat(QImage::Format_RGB32) ==
                                     expected.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST_F(ChatTest, TheSidePanelFoldsAndThePeersPictureOpensTheProfile)
{
    TMainForm& alice = Alice();
    Engine(kBob);
    ASSERT_TRUE(AliceSeesOnline(kBob));
    TTalkingForm* w = OpenChatWith(kBob);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->isVisible() && w->PeerPicture()->isVisible(); }));

    // The fold picture sits at the talking area's right edge, beside the panel.
    QLabel* split = w->SplitPicture();
    ASSERT_TRUE(split->isVisible());
    EXPECT_EQ(split->size(), QSize(4, 8));
    const QWidget* panel = w->PeerPicture()->parentWidget();
    EXPECT_LE(split->mapTo(w, QPoint(split->width(), 0)).x(), panel->mapTo(w, QPoint(0, 0)).x());
    EXPECT_GE(split->mapTo(w, QPoint(0, 0)).x(), w->Display()->mapTo(w, QPoint(w->Display()->width(), 0)).x());
    EXPECT_TRUE(SameImage(split->pixmap(), alice.ProgramFolder() + QStringLiteral("Images/split.gif")));
    QTest::mouseClick(split, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(w->SidePanelFolded());
    EXPECT_TRUE(SameImage(split->pixmap(), alice.ProgramFolder() + QStringLiteral("Images/split2.gif")));
    QTest::mouseClick(split, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(SameImage(split->pixmap(), alice.ProgramFolder() + QStringLiteral("Images/split.gif")));

    // A click on bob's picture, and the menu item, show bob's profile.
    EXPECT_EQ(OpenWindows<TSeeInformationForm>(), 0);
    QTest::mouseClick(w->PeerPicture(), Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([] { return OpenWindows<TSeeInformationForm>() == 1; }));
    EXPECT_EQ(w->PeerInfoAction()->text(), QStringLiteral("查看资料(&D)..."));
    EXPECT_TRUE(w->PeerMenu()->actions().contains(w->PeerInfoAction()));

    // The capture hint names the user's capture hot key.
    const int key = alice.ScreenHotKey->Key();
    ASSERT_NE(key, 0);
    EXPECT_EQ(w->CaptureButton()->toolTip(), QStringLiteral("屏幕截图 ") + ShortCutToText(key));
}

TEST_F(ChatTest, RecentHistoryDrawsItsFacesAsPictures)
{
    Alice();
    TQuorvixClient& bob = Engine(kBob);
    ASSERT_TRUE(AliceSeesOnline(kBob));
    Send(bob, QStringLiteral("10001"), QStringLiteral("hello /:wx there"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Host().Unread().Count(kBob) == 1; }));
    TTalkingForm* w = OpenChatWith(kBob);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(DisplayShows(w, QStringLiteral("there")));
    w->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(kBob) == nullptr; }));

    // A new window shows the saved message in grey with the face as a picture.
    Host().OpenTalkingForm(kBob);
    w = WindowOf(kBob);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(DisplayShows(w, QStringLiteral("there")));
    bool answered = false;
    const QString sources = qxtest::AwaitScript(
        [&](const auto& done) {
            w->Display()->Evaluate(QStringLiteral("Array.from(document.images).map(function(i){return i.src;}).join('|')"),
                                   done);
        },
        &answered).toString();
    EXPECT_FALSE(DisplayText(w).contains(QStringLiteral("/:wx")));
    EXPECT_TRUE(sources.contains(QStringLiteral("Faces/00.gif"))) << qPrintable(sources);
}

TEST_F(ChatTest, TheAddresseeLineAndHintFollowTheContactsStatus)
{
    Alice();
    TQuorvixClient& bob = Engine(kBob);
    ASSERT_TRUE(AliceSeesOnline(kBob));
    TTalkingForm* w = OpenChatWith(kBob);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->lblHint()->text().isEmpty());
    bob.ChangeMyState(2, QStringLiteral("开会"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->DestinationText() == QStringLiteral("发送至: Bob (开会)"); }))
        << qPrintable(w->DestinationText());
    EXPECT_EQ(w->lblHint()->text(), QStringLiteral("对方也许无法回复，因为其状态为“开会”"));
    // Hidden shows as offline.
    bob.ChangeMyState(3, QString());
    EXPECT_TRUE(qxtest::WaitFor([&] { return w->DestinationText() == QStringLiteral("发送至: Bob (离线)"); }))
        << qPrintable(w->DestinationText());
}
