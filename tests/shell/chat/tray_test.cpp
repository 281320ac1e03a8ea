// Waiting conversations in the real main window: the tray blinks with the
// newest one's picture, a tray click opens it, the window takes the entry;
// a drop keeps the entries, a logout empties the queue.
#include "ChatFixture.h"

#include "engine/core/QuorvixMessage.h"
#include "engine/model/QuorvixLoginState.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QImage>
#include <QPixmap>

namespace {

// Whether an icon is the fully transparent 16 x 16 frame.
bool IsBlank(const QIcon& icon)
{
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return !image.isNull();
}

// Whether two icons draw the same 16 x 16 picture.
bool SamePicture(const QIcon& a, const QIcon& b)
{
    return a.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32) ==
           b.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST_F(ChatTest, ThreeMessagesWaitAsOneEntryUntilTheTrayClickOpensTheirWindow)
{
    TMainForm& alice = Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    // Busy: the tray's state picture is not the program's own (online) one.
    alice.actBusy->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.TrayImage() == 4; }));
    const QIcon stateIcon = TMainForm::TrayStateIcon(4, alice.UIMainColor);
    ASSERT_FALSE(SamePicture(stateIcon, alice.windowIcon()));
    EXPECT_TRUE(SamePicture(alice.TrayIcon->Icon(), stateIcon));
    for (const char* text : {"one", "two", "three"})
        Send(bob, QStringLiteral("10001"), QString::fromLatin1(text));
    TMainFormChatHost& host = Host();
    ASSERT_TRUE(qxtest::WaitFor([&] { return host.Unread().Count(QStringLiteral("10002")) == 3; }));
    EXPECT_EQ(host.Unread().EntryCount(), 1);
    EXPECT_EQ(fSounds.size(), 1);
    EXPECT_EQ(fWindows.TalkingFormCount(), 0);

    // The tray alternates between the blank frame and bob's picture.
    ASSERT_TRUE(host.TimerForFlashTrayIcon()->isActive());
    EXPECT_EQ(host.TimerForFlashTrayIcon()->interval(), 350);
    bool sawBlank = false, sawPicture = false;
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const QIcon shown = alice.TrayIcon->Icon();
        sawBlank = sawBlank || IsBlank(shown);
        sawPicture = sawPicture || (!IsBlank(shown) && shown.cacheKey() == host.FlashPicture().cacheKey());
        return sawBlank && sawPicture;
    }));
    EXPECT_EQ(host.FlashPicture().pixmap(16, 16).size(), QSize(16, 16));
    // A refresh of the own record leaves the flashing picture alone.
    alice.RefreshMyInfo();
    EXPECT_FALSE(SamePicture(alice.TrayIcon->Icon(), stateIcon));

    alice.TrayIcon->Click();
    TTalkingForm* window = WindowOf(QStringLiteral("10002"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(DisplayShows(window, QStringLiteral("three")));
    const QString shown = DisplayText(window);
    EXPECT_LT(shown.indexOf(QStringLiteral("one")), shown.indexOf(QStringLiteral("two")));
    EXPECT_LT(shown.indexOf(QStringLiteral("two")), shown.indexOf(QStringLiteral("three")));
    EXPECT_TRUE(host.Unread().Empty());
    // The next tick finds the queue empty: the state icon is back.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !host.TimerForFlashTrayIcon()->isActive(); }));
    EXPECT_TRUE(SamePicture(alice.TrayIcon->Icon(), stateIcon));

    // A ready window gets the next message directly.
    Send(bob, QStringLiteral("10001"), QStringLiteral("four"));
    EXPECT_TRUE(DisplayShows(window, QStringLiteral("four")));
    EXPECT_TRUE(host.Unread().Empty());
}

TEST_F(ChatTest, TrayClickWithNothingWaitingShowsTheMainWindow)
{
    TMainForm& alice = Alice();
    alice.HideToTray();
    ASSERT_TRUE(alice.MainFormHidden);
    alice.TrayIcon->Click();
    EXPECT_TRUE(qxtest::WaitFor([&] { return !alice.MainFormHidden && alice.isVisible(); }));
    EXPECT_EQ(fWindows.TalkingFormCount(), 0);
}

TEST_F(ChatTest, ADropKeepsTheEntriesAndALogoutEmptiesThem)
{
    TMainForm& alice = Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    Send(bob, QStringLiteral("10001"), QStringLiteral("wait for me"));
    TMainFormChatHost& host = Host();
    ASSERT_TRUE(qxtest::WaitFor([&] { return host.Unread().Count(QStringLiteral("10002")) == 1; }));

    alice.QuorvixClient->SetAutoConnect(true);
    ASSERT_TRUE(fService->DropUser(QStringLiteral("10001")));
    // While the engine waits to reconnect the tick stops and the entry stays;
    // the tray shows the logged-out picture, not the online one.
    const QIcon offline = TMainForm::TrayStateIcon(stOffline, alice.UIMainColor);
    ASSERT_FALSE(SamePicture(offline, alice.windowIcon()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !host.TimerForFlashTrayIcon()->isActive(); }));
    EXPECT_EQ(host.Unread().Count(QStringLiteral("10002")), 1);
    EXPECT_TRUE(qxtest::WaitFor([&] { return SamePicture(alice.TrayIcon->Icon(), offline); }));
    // Back with the friend list: the tray blinks again for the waiting entry.
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.IsLoggedIn() && host.TimerForFlashTrayIcon()->isActive(); }, 20000));
    EXPECT_EQ(host.Unread().Count(QStringLiteral("10002")), 1);

    alice.QuorvixClient->SetAutoConnect(false);
    alice.actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !alice.QuorvixClient->LoggedIn(); }));
    EXPECT_TRUE(host.Unread().Empty());
    EXPECT_FALSE(host.TimerForFlashTrayIcon()->isActive());
    EXPECT_TRUE(SamePicture(alice.TrayIcon->Icon(), offline));
}

// A desktop without a tray: closing the main window minimises it (there is no
// icon to come back by) and a waiting message asks the desktop for attention;
// with a tray the window hides and the tray blinks instead.
TEST_F(ChatTest, WithoutATrayClosingMinimisesAndAMessageAsksForAttention)
{
    struct TTrayGuard {
        ~TTrayGuard() { TQuorvixTrayIcon::OverrideHostAvailable(std::nullopt); }
    } guard;
    TMainForm& alice = Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));

    TQuorvixTrayIcon::OverrideHostAvailable(true);
    alice.close();
    EXPECT_TRUE(alice.MainFormHidden);
    EXPECT_FALSE(alice.isVisible());
    Send(bob, QStringLiteral("10001"), QStringLiteral("one"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Host().Unread().Count(QStringLiteral("10002")) == 1; }));
    EXPECT_FALSE(fAlerts.contains(&alice));
    alice.TrayIcon->Click();
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(QStringLiteral("10002")) && Host().Unread().Empty(); }));
    WindowOf(QStringLiteral("10002"))->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(QStringLiteral("10002")) == nullptr; }));

    TQuorvixTrayIcon::OverrideHostAvailable(false);
    alice.actOpenMainFormExecute();
    alice.close();
    EXPECT_FALSE(alice.MainFormHidden);
    EXPECT_TRUE(alice.isVisible());
    EXPECT_TRUE(alice.isMinimized());
    Send(bob, QStringLiteral("10001"), QStringLiteral("two"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Host().Unread().Count(QStringLiteral("10002")) == 1; }));
    EXPECT_EQ(fAlerts.count(&alice), 1);
}
