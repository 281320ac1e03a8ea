// Toasts and the hover card as the user sees them.
#include "NoticeFixture.h"

#include "chat/notices/AlertForm.h"
#include "chat/notices/NoticePlacement.h"
#include "chat/notices/UserCardForm.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

class AlertTest : public NoticeTest {
protected:
    void SetUp() override
    {
        NoticeTest::SetUp();
        // Timing() is shared by every toast, so it is reset to its defaults first and then sped
        // up: 2 ms steps and 25 wait cycles let a toast come and go within the test's timeouts.
        TAlertForm::Timing() = TAlertTiming();
        TAlertForm::Timing().StepMs = 2;
        TAlertForm::Timing().WaitCycles = 25;
    }
    // Removes any toasts still on screen so none of them is carried over into the next test.
    void TearDown() override { TAlertForm::FreeAll(); }
};

TEST_F(AlertTest, OnlineAndOfflineToastsStackSlideInAndGo)
{
    auto bob = AddUser(fClient->Model().Friends, QStringLiteral("bob"), QStringLiteral("B"), 1);
    TOnlineOfflineAlertForm* online = ShowOnlineOfflineAlert(&fHost, bob);
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->lblMsg->text(), QStringLiteral("刚刚上线"));
    EXPECT_EQ(online->spbUserName->text(), QStringLiteral("bob（B）"));
    EXPECT_EQ(online->x(), 1281);  // starts outside the right edge
    // The first toast sits its own height plus a 3-pixel gap above the work area's bottom; the
    // second one stacks a further height plus 3 up.
    EXPECT_EQ(online->y(), 1000 - (online->height() + 3));

    bob->State = 3;
    TOnlineOfflineAlertForm* offline = ShowOnlineOfflineAlert(&fHost, bob);
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->lblMsg->text(), QStringLiteral("刚刚下线"));
    EXPECT_EQ(offline->y(), 1000 - 2 * (offline->height() + 3));
    // State 3 counts as offline: the head picture is grey.
    const QColor c = offline->HeadPicture().pixelColor(10, 10);
    // Equal red, green and blue means grey, while the online toast keeps the red of the default
    // head picture.
    EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue()) << c.name().toStdString();
    const QColor colour = online->HeadPicture().pixelColor(10, 10);
    EXPECT_NE(colour.red(), colour.green());

    // Both arrive (17 steps of 12 pixels from 1281 for 193 wide stop at 1077)...
    ASSERT_TRUE(qxtest::WaitFor([&] { return online->Phase() >= 1; }, 5000));
    // 17 steps of 12 pixels take the toast from 1281 to 1077.
    EXPECT_EQ(online->SlideInSteps(), 17);
    EXPECT_EQ(online->x(), 1281 - 17 * 12);
    // ...and go by themselves after their wait.
    QPointer<TAlertForm> a(online), b(offline);
    // QPointer turns null once a toast has deleted itself, which is how the test sees both of them
    // go.
    EXPECT_TRUE(qxtest::WaitFor([&] { return a.isNull() && b.isNull(); }, 10000));
    EXPECT_TRUE(TAlertForm::Alerts().empty());
}

TEST_F(AlertTest, NoToastWhileTheFriendListIsBeingBuiltOrForStrangers)
{
    auto stranger = AddUser(fClient->Model().Strangers, QStringLiteral("eve"), QStringLiteral("E"));
    // eve is only in Strangers, so no online or offline toast is shown for her.
    EXPECT_EQ(ShowOnlineOfflineAlert(&fHost, stranger), nullptr);
    auto bob = AddUser(fClient->Model().Friends, QStringLiteral("bob"), QStringLiteral("B"));
    fHost.ListBuilt = false;
    EXPECT_EQ(ShowOnlineOfflineAlert(&fHost, bob), nullptr);
    // General notices are held back while the list is being built as well, not only presence
    // toasts.
    EXPECT_EQ(ShowNotifyAlert(&fHost, QStringLiteral("x")), nullptr);
    fHost.ListBuilt = true;
    TNotifyAlertForm* note = ShowNotifyAlert(&fHost, QStringLiteral("<b>群已解散</b>"));
    ASSERT_NE(note, nullptr);
    // The notice text is shown as plain text, so its markup appears as written and is not
    // rendered.
    EXPECT_EQ(note->lblMsg->textFormat(), Qt::PlainText);
}

TEST_F(AlertTest, CloseSlidesOutAndNameOpensTheChat)
{
    auto bob = AddUser(fClient->Model().Friends, QStringLiteral("bob"), QStringLiteral("B"));
    // A wait this long keeps the toast from leaving by itself, so only the click can close it.
    TAlertForm::Timing().WaitCycles = 100000;
    TOnlineOfflineAlertForm* toast = ShowOnlineOfflineAlert(&fHost, bob);
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return toast->Phase() == 1; }, 5000));
    QPointer<TAlertForm> alive(toast);
    // Clicking the name asks the host to open a chat with bob, and the toast then slides out and
    // deletes itself.
    QTest::mouseClick(toast->spbUserName, Qt::LeftButton);
    EXPECT_EQ(fHost.Talked, QStringList{QStringLiteral("bob")});
    EXPECT_TRUE(qxtest::WaitFor([&] { return alive.isNull(); }, 5000));
}

// Hover builds a card whose pointer position comes from the pointer field, so tests can move the
// pointer just by assigning to it.
class CardTest : public AlertTest {
protected:
    // A card for bob hovered at (600, 300) over a main window at (500, 100).
    void Hover()
    {
        fMain.setGeometry(500, 100, 250, 600);
        fHost.Main = &fMain;
        card = new TUserCardForm(&fHost);
        alive = card;
        card->PointerPos = [this] { return pointer; };
        card->SetUser(QStringLiteral("bob"));
        // Placed next to the main window's frame and the pointer as the real hover would place it,
        // then shown after the delay started by StartShowTimer.
        card->move(NoticePlacement::UserCardPlace(card->size(), fMain.frameGeometry(), pointer));
        card->StartShowTimer();
    }
    QWidget fMain;
    TUserCardForm* card = nullptr;
    QPointer<TUserCardForm> alive;
    QPoint pointer{600, 300};
};

TEST_F(CardTest, CardShowsPresenceAndDefaults)
{
    Hover();
    // Not logged in: no record, only the default head picture.
    EXPECT_EQ(card->CustomCaption(), QStringLiteral("bob"));
    EXPECT_FALSE(card->HeadPicture().isNull());
    EXPECT_TRUE(qxtest::WaitFor([&] { return card->isVisible(); }, 3000));
    // Leaving the row and the card closes it.
    pointer = QPoint(1200, 900);
    EXPECT_TRUE(qxtest::WaitFor([&] { return alive.isNull(); }, 3000));
}

TEST_F(CardTest, CardNeverShowsWhenThePointerLeftWithinTheDelay)
{
    Hover();
    pointer = QPoint(10, 10);
    bool shown = false;
    // shown stays true once the card has been seen visible on any poll, so even a brief appearance
    // before it closes would fail the test.
    EXPECT_TRUE(qxtest::WaitFor([&] { shown = shown || (alive && alive->isVisible()); return alive.isNull(); }, 3000));
    EXPECT_FALSE(shown);
}
