// What draws the user to a waiting conversation in the real main window: a
// team message goes the road of a one-to-one message (queued, its item and
// the tray flash, one sound, the tray click opens its window), and a
// recommended page arrives with its address as a link.
#include "ChatFixture.h"

#include "chat/display/ChatDisplay.h"
#include "chat/display/ChatHtml.h"
#include "chat/windows/UnreadMessages.h"
#include "support/PageScript.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/tray/QuorvixTrayIcon.h"

namespace {

const QString kFont = QStringLiteral("\"宋体\", 9, [], [clBlack]");

}  // namespace

TEST_F(ChatTest, ATeamMessageTakesTheRoadOfAOneToOneMessage)
{
    TMainForm& alice = Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    ASSERT_NE(alice.MyContactersTree(), nullptr);  // the installed look: contacts in a tree
    TMainFormChatHost& host = Host();
    ASSERT_TRUE(qxtest::WaitFor([&] { return alice.TeamListView->Items().Find(QString::number(kTeam)) != nullptr; }));

    struct TRoad {
        const char* what;
        QString key;
        std::function<void(const QString&)> send;
        std::function<bool()> itemFlashing;
        std::function<TTalkingForm*()> window;
    };
    const TRoad roads[] = {
        {"one-to-one", QStringLiteral("10002"), [&](const QString& t) { Send(bob, QStringLiteral("10001"), t); },
         [&] {
             TQuorvixEmployee* e = alice.MyContactersTree()->FindEmployee(QStringLiteral("10002"));
             return e && e->ImageFlashing();
         },
         [&] { return WindowOf(QStringLiteral("10002")); }},
        {"team", TeamUnreadKey(kTeam), [&](const QString& t) { bob.SendTeamMessage(kTeam, kFont, t); },
         [&] {
             TQuorvixContacterListItem* item = alice.TeamListView->Items().Find(QString::number(kTeam));
             return item && item->ImageFlashing();
         },
         [&] { return TeamWindowOf(kTeam); }},
    };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.what);
        fSounds.clear();
        road.send(QStringLiteral("first"));
        road.send(QStringLiteral("second"));
        ASSERT_TRUE(qxtest::WaitFor([&] { return host.Unread().Count(road.key) == 2; }));
        // No window of its own: the entry waits, its item and the tray flash, one sound.
        EXPECT_EQ(road.window(), nullptr);
        EXPECT_TRUE(road.itemFlashing());
        EXPECT_TRUE(host.TimerForFlashTrayIcon()->isActive());
        EXPECT_EQ(fSounds.size(), 1);
        // The tray click opens the conversation with both messages and ends the flashing.
        alice.TrayIcon->Click();
        ASSERT_TRUE(qxtest::WaitFor([&] { return road.window() != nullptr; }));
        EXPECT_TRUE(DisplayShows(road.window(), QStringLiteral("second")));
        EXPECT_TRUE(DisplayText(road.window()).contains(QStringLiteral("first")));
        EXPECT_TRUE(qxtest::WaitFor([&] { return host.Unread().Empty() && !road.itemFlashing(); }));
        road.window()->close();
        ASSERT_TRUE(qxtest::WaitFor([&] { return road.window() == nullptr; }));
    }
}

TEST_F(ChatTest, ARecommendedPageShowsItsAddressAsALink)
{
    Alice();
    TQuorvixClient& bob = Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    Host().OpenTalkingForm(QStringLiteral("10002"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return WindowOf(QStringLiteral("10002")) != nullptr; }));
    TTalkingForm* w = WindowOf(QStringLiteral("10002"));
    Send(bob, QStringLiteral("10001"),
         QStringLiteral("3AAE-BD2EBob给您推荐网页“演示页”：http://127.0.0.1:18601/ads/demo.html?a=1&b=2"));
    ASSERT_TRUE(DisplayShows(w, QStringLiteral("Bob给您推荐网页“演示页”：")));
    EXPECT_FALSE(DisplayText(w).contains(QStringLiteral("3AAE-BD2E")));
    const QString href = qxtest::AwaitScript([w](const auto& done) {
                             w->Display()->Evaluate(QStringLiteral("(function(){var a=document.querySelectorAll('a');"
                                                                   "return a.length ? a[a.length-1].href : '';})()"),
                                                    done);
                         }).toString();
    EXPECT_EQ(href, QStringLiteral("http://127.0.0.1:18601/ads/demo.html?a=1&b=2"));
    // The display lets such a link go on to the companion browser.
    EXPECT_TRUE(ChatHtml::IsBrowserLink(href));
}
