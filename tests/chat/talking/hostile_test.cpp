// What a hostile peer sends is shown as text: no script runs, no attribute or
// CSS of its making reaches the DOM, nothing is fetched from the network, and
// only web and mail links go on to the browser.
#include "TalkingFixture.h"

#include "platform/CopyDataChannel.h"
#include "suite/links/GXProcessMessages.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTest>

// Plays a hostile peer against bob's chat window and checks what reaches the rendered page, the
// network and the browser channel. A local TCP server acts as a trap that any fetched CSS url()
// would connect to. Crafted fonts and texts come from mallory's peer box; the tests then inspect
// the DOM through Eval, count the links forwarded over a TCopyDataChannel that listens as the
// browser window, and check that the context-menu command opens the menu without navigating.
TEST_F(TalkingTest, HostileTextsNamesFontsAndTagsStayText)
{
    QTcpServer trap;
    // Port 0 lets the system choose a free port, which is then put into the url() text.
    ASSERT_TRUE(trap.listen(QHostAddress::LocalHost, 0));
    const QString url = QStringLiteral("url(http://127.0.0.1:%1/x)").arg(trap.serverPort());

    TTestMessenger& m = Messenger(QStringLiteral("mallory"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(m, {QStringLiteral("bob")}));
    TTalkingForm* toM = OpenTalkingFormById(&b, QStringLiteral("mallory"), true);
    ASSERT_TRUE(WaitLoaded(toM));

    const auto box = m.fClient.FindUser(QStringLiteral("bob"))->GetPtoPBox();
    // Each font string tries to break out of its quoting: the first adds event and stray
    // attributes, the other two add a CSS background that points at the trap.
    const QString fonts[] = {
        QStringLiteral("\"x\" onmouseover=\"window.pwned=1\" a=\", 9, [], [clBlack]"),
        QStringLiteral("\"x';background:%1;x:'\", 9, [], [clBlack]").arg(url),
        QStringLiteral("\"x\\\";background-image:%1\", 9, [], [clBlack]").arg(url),
    };
    for (const QString& font : fonts)
        box->SendChatMessage(font, QStringLiteral("font"));
    // Markup, an attribute break, a javascript: link, a styled div and an image tag form; end is
    // sent last, so its arrival means the earlier texts have been shown.
    const QString texts[] = {
        QStringLiteral("<img src=x onerror=\"window.pwned=1\">"),
        QStringLiteral("\"onmouseover=window.pwned=1 x=\""),
        QStringLiteral("javascript:window.pwned=1 http://a.example/\"onmouseover=\"window.pwned=1"),
        QStringLiteral("<div style=\"background:%1\">x</div>").arg(url),
        QStringLiteral("[IMG:');window.pwned=1;('aaaaaaaaaaaaaaaaaa]"),
        QStringLiteral("end"),
    };
    for (const QString& text : texts)
        box->SendChatMessage(QStringLiteral("\"宋体\", 9, [], [clBlack]"), text);
    ASSERT_TRUE(BodyContains(toM, QStringLiteral("end")));
    const QString body = BodyText(toM);
    // The markup appears literally in the body text, so it was shown as text and not parsed.
    EXPECT_TRUE(body.contains(QStringLiteral("<img src=x onerror=\"window.pwned=1\">")));
    EXPECT_TRUE(body.contains(QStringLiteral("[IMG:');window.pwned=1;('aaaaaaaaaaaaaaaaaa]")));

    // Move the mouse over every element, as a reader's pointer would.
    Eval(toM, QStringLiteral("document.querySelectorAll('*').forEach(function(e){"
                             "e.dispatchEvent(new MouseEvent('mouseover',{bubbles:true}));});"));
    EXPECT_EQ(Eval(toM, QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    // The selector covers event attributes, the font's stray a attribute, a div nested inside a
    // div as the styled message would make, and any img in the body.
    EXPECT_EQ(Eval(toM, QStringLiteral("document.querySelectorAll('[onmouseover],[onerror],[a],div div, body img').length"))
                  .toInt(),
              0);
    // A background image computed for any div would mean injected CSS had been applied.
    EXPECT_EQ(Eval(toM, QStringLiteral("Array.from(document.querySelectorAll('div')).filter(function(d){"
                                       "return getComputedStyle(d).backgroundImage != 'none';}).length"))
                  .toInt(),
              0);
    // The hostile display name is the sender's name, as text.
    EXPECT_TRUE(body.contains(QStringLiteral("<img src=x onerror=\"window.pwned=1\"> ")));
    // No connection to the trap within 500 ms shows nothing was fetched.
    EXPECT_FALSE(qxtest::WaitFor([&] { return trap.hasPendingConnections(); }, 500));
}

TEST_F(TalkingTest, OnlyWebLinksGoToTheBrowser)
{
    TCopyDataChannel browser;
    // Listening under the browser's window class makes the links forwarded by the display arrive
    // here.
    ASSERT_TRUE(browser.Listen(BrowserWindowClass, true));
    QList<std::pair<int, QString>> received;
    QObject::connect(&browser, &TCopyDataChannel::CopyDataReceived,
                     [&](int code, const QString& text) { received.append({code, text}); });

    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    TTalkingForm* toA = OpenTalkingFormById(&b, QStringLiteral("alice"), true);
    ASSERT_TRUE(WaitLoaded(toA));
    toA->resize(600, 500);
    const auto box = a.fClient.FindUser(QStringLiteral("bob"))->GetPtoPBox();
    box->SendChatMessage(QStringLiteral("\"宋体\", 9, [], [clBlack]"), QStringLiteral("http://a.example/p?q=1"));
    ASSERT_TRUE(BodyContains(toA, QStringLiteral("http://a.example/p?q=1")));
    // Links the peer could not write but a page might: they must stop at the display.
    Eval(toA, QStringLiteral("(function(){var b=document.body;"
                             "b.insertAdjacentHTML('beforeend','<a id=j href=\"javascript:void(0)\" target=_blank>j</a> "
                             "<a id=f href=\"file:///etc/passwd\" target=_blank>f</a>');})()"));

    // clickOn scrolls the element into view and clicks the display's focus proxy, which takes real
    // mouse input, 3 pixels inside the element's left edge and halfway down.
    auto clickOn = [&](const QString& selector) {
        const QVariantList r = Eval(toA, QStringLiteral("(function(){var e=document.querySelector('%1');"
                                                        "e.scrollIntoView();var r=e.getBoundingClientRect();"
                                                        "return [r.left + 3, r.top + r.height / 2];})()")
                                             .arg(selector))
                                   .toList();
        ASSERT_EQ(r.size(), 2);
        QWidget* target = toA->Display()->focusProxy();
        ASSERT_NE(target, nullptr);
        const QPoint p(int(r[0].toDouble()), int(r[1].toDouble()));
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, p);
    };
    clickOn(QStringLiteral("a[href^=http]"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !received.isEmpty(); }));
    // A web link is forwarded with CopyDataOpenUrlFront and the exact URL.
    EXPECT_EQ(received[0].first, CopyDataOpenUrlFront);
    EXPECT_EQ(received[0].second, QStringLiteral("http://a.example/p?q=1"));
    clickOn(QStringLiteral("#j"));
    clickOn(QStringLiteral("#f"));
    // The marker's message comes after any message from #j or #f, so exactly two messages means
    // both of those clicks stopped at the display.
    clickOn(QStringLiteral("a[href^=http]"));  // a marker after the two
    ASSERT_TRUE(qxtest::WaitFor([&] { return received.size() >= 2; }));
    // A further 300 ms to catch any late third message.
    EXPECT_FALSE(qxtest::WaitFor([&] { return received.size() > 2; }, 300));
    EXPECT_EQ(received[1].second, QStringLiteral("http://a.example/p?q=1"));
}

TEST_F(TalkingTest, RightClickCommandOpensTheDisplayMenuAndNavigatesNowhere)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(WaitLoaded(toB));
    toB->ShowNotice(QStringLiteral("still here"));
    ASSERT_TRUE(BodyContains(toB, QStringLiteral("still here")));
    // What the skeleton's oncontextmenu does.
    Eval(toB, QStringLiteral("location.href='PopMenu'; 1"));
    QMenu* menu = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] {
        // The menu is found among the top-level widgets by the text of its first action.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible() && !m->actions().isEmpty() &&
                                                  m->actions()[0]->text() == QStringLiteral("复制(&C)"))
                menu = m;
        return menu != nullptr;
    }));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());  // nothing selected
    // The PopMenu navigation is refused and counted once, and the page's content stays in place.
    EXPECT_EQ(toB->Display()->RefusedNavigations(), 1);
    EXPECT_TRUE(BodyText(toB).contains(QStringLiteral("still here")));
    // Closed so the menu does not outlive the test.
    menu->close();
}
