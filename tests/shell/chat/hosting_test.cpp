// The real main window hosts the real chat windows: a chat opened from the
// main window reaches another logged-in client and back.
#include "ChatFixture.h"

#include "chat/talking/TalkingForms.h"
#include "engine/core/QuorvixMessage.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QTest>

TEST_F(ChatTest, MainWindowOpensAChatWhoseMessagesReachTheOtherClientAndBack)
{
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    QStringList bobGot;
    bob.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { bobGot << m->Text; };
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));

    Host().OpenTalkingForm(QStringLiteral("10002"));
    TTalkingForm* window = WindowOf(QStringLiteral("10002"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(fWindows.TalkingFormCount(), 1);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->IsDisplayLoaded(); }, 30000));
    // The window answers from the main window's settings and engine.
    EXPECT_EQ(window->Host()->Client(), Alice().QuorvixClient);
    EXPECT_EQ(window->Host()->HostWindow(), &Alice());

    QTest::keyClicks(window->RichEdInputer(), QStringLiteral("hi there"));
    QTest::keyClick(window->RichEdInputer(), Qt::Key_Return);
    ASSERT_TRUE(qxtest::WaitFor([&] { return bobGot.contains(QStringLiteral("hi there")); }));
    EXPECT_TRUE(DisplayShows(window, QStringLiteral("hi there")));

    Send(bob, QStringLiteral("10001"), QStringLiteral("hello alice"));
    EXPECT_TRUE(DisplayShows(window, QStringLiteral("hello alice")));
    EXPECT_TRUE(Host().Unread().Empty());

    // Logging out closes the window and the main window stays whole.
    Alice().ChatWindows().FreeAllTalkingForms();
    EXPECT_TRUE(qxtest::WaitFor([&] { return fWindows.TalkingFormCount() == 0; }));
}
