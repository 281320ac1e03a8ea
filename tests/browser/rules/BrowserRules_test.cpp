/*
 * Unit tests for the browser's rule functions: tab and title captions, the history buffer's
 * batching, command-line messages, home-page script encoding, and the navigation policy that
 * decides when a protocol command or a new window may run. The policy tests give TNavigationPolicy
 * a clock lambda that reads a local counter, so time moves only when a test adds to it. Gesture
 * arms the policy, and Dispatching or the page's console reports say whether the page is handling
 * input. Decide, AllowWindow and Forget spend or void the armed gesture.
 */
#include "browser/app/CommandLine.h"
#include "browser/main/HistoryBuffer.h"
#include "browser/tabs/HomePageScript.h"
#include "browser/tabs/NavigationPolicy.h"
#include "browser/tabs/TabRules.h"
#include "platform/AnsiText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace TabRules;

TEST(TabRules, WidthsAndCaptions)
{
    EXPECT_EQ(TabButtonWidth(1000, 130, 7), 145);  // 6 tabs share 870 pixels
    EXPECT_EQ(TabButtonWidth(1000, 130, 5), 180);  // 4 tabs fit at 180
    // With a count of 1 the expected width is still the 180 cap, the same as with 5.
    EXPECT_EQ(TabButtonWidth(1000, 130, 1), 180);

    const QString longTitle(400, u'a');
    // A 400-character title at 120 pixels keeps 9 single-byte characters and gains "..." as the
    // cut marker.
    EXPECT_EQ(CutTabCaption(longTitle, 120), QString(9, u'a') + "...");
    // Text that fits comes back unchanged, with no marker.
    EXPECT_EQ(CutTabCaption("short", 120), "short");
    // A cut never splits a CP936 character: 9 bytes hold four Chinese characters.
    const QString chinese = QString(100, QChar(0x7FE0));
    const QString cut = CutTabCaption(chinese, 120);
    EXPECT_EQ(cut, QString(4, QChar(0x7FE0)) + "...");
    // chopped(3) removes the "..." marker. Four characters of 2 bytes make 8, and a fifth would
    // need 10, which is over the 9-byte budget.
    EXPECT_EQ(AnsiLength(cut.chopped(3)), 8);

    // The blank page gets a fixed caption instead of its address.
    EXPECT_EQ(TabCaptionFor("about:blank"), "空白页");
    EXPECT_EQ(WindowTextFor("Page"), "Page - 翠鸣互动浏览器");
    // An empty title leaves the bare suffix, with no " - " separator in front.
    EXPECT_EQ(WindowTextFor(""), "翠鸣互动浏览器");
    // At 1000 pixels the whole title plus the version string fits uncut.
    EXPECT_EQ(TitleBarText("Short - 翠鸣互动浏览器", " 1.0", 1000), "Short - 翠鸣互动浏览器 1.0");
    // 600 pixels: 50 bytes at most; cut to 600/12 - 4 - 18 = 28 bytes.
    const QString cutTitle = TitleBarText(QString(80, u'x') + " - 翠鸣互动浏览器", " 1.0", 600);
    // Only the page part is cut: the suffix after " - " and the version stay whole, and "..."
    // marks the cut.
    EXPECT_EQ(cutTitle, QString(28, u'x') + "... - 翠鸣互动浏览器 1.0");

    EXPECT_TRUE(IsDoneStatus("完成"));
    EXPECT_TRUE(IsDoneStatus("完毕"));
    // An empty status also counts as done, while an address does not.
    EXPECT_TRUE(IsDoneStatus(""));
    EXPECT_FALSE(IsDoneStatus("http://a/"));
    // At 900 pixels a 100-character status keeps 49 characters plus the marker.
    EXPECT_EQ(StatusCaption(QString(100, u's'), 900), QString(49, u's') + "...");
    EXPECT_EQ(BlockedPopupCaption(QString(41, u'p')), QString(40, u'p') + "...");
    // The limit is 40 characters: 41 are cut to 40 plus "...", while exactly 40 stay as they are.
    EXPECT_EQ(BlockedPopupCaption(QString(40, u'p')), QString(40, u'p'));
    // Each two-character opener "<%" and "<?" becomes one space, so "a<%b<?c" reads "a b c".
    EXPECT_EQ(CleanHistoryText("a<%b<?c"), "a b c");
    // Month and day are written without padding, and hour and minute with two digits.
    EXPECT_EQ(HistoryTime(QDateTime(QDate(2010, 3, 7), QTime(9, 5))), "2010-3-7 09:05");
}

TEST(TabRules, PageTextsInToolTipsAreText)
{
    const QString title = "<img src=\"/dev/zero\"><b>bold</b>";
    QTextDocument doc;
    // PlainToolTip must escape the title, so rendering its result as rich text gives back the
    // original characters.
    doc.setHtml(PlainToolTip(title));
    EXPECT_EQ(doc.toPlainText(), title);
    // The escaped form must not contain the image tag as markup.
    EXPECT_FALSE(PlainToolTip(title).contains("<img"));
}

TEST(HistoryBuffer, TenVisitsOneWriteDuplicatesOnceAndRetry)
{
    THistoryBuffer buffer;
    std::vector<std::vector<THistoryRec>> writes;
    bool fail = false;
    // The writer receives each batch, and throwing from it stands for a failed write.
    buffer.Writer = [&](const std::vector<THistoryRec>& rows) {
        if (fail)
            throw std::runtime_error("disk full");
        writes.push_back(rows);
    };
    auto visit = [&](const QString& url) {
        auto e = std::make_unique<THistoryRec>();
        e->URL = url;
        e->Title = url;
        buffer.Add(std::move(e));
    };
    visit("about:blank");
    visit("http://a/1");
    visit("http://a/1");
    visit("http://A/1");  // exact comparison: another address
    EXPECT_EQ(buffer.Count(), 2);
    // Seven more visits bring the count to 9, one under the batch size of 10, so nothing is
    // written yet.
    for (int i = 2; i <= 8; ++i)
        visit(QString("http://a/%1").arg(i));
    EXPECT_TRUE(writes.empty());
    fail = true;
    visit("http://a/9");  // tenth: the write fails, the entries stay
    // Add must absorb the writer's exception, because a throw that escaped would fail the test;
    // the 10 entries wait for the next try.
    EXPECT_EQ(buffer.Count(), 10);
    fail = false;
    visit("http://a/10");
    // The eleventh entry retries the write, which sends all 11 rows in one batch, and the buffer
    // is empty afterwards.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), 11u);
    EXPECT_EQ(buffer.Count(), 0);
    visit("http://a/11");
    // FlushAndClear writes a batch below the size of 10, here the single entry left.
    buffer.FlushAndClear();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].size(), 1u);
}

TEST(CommandLine, StartForms)
{
    // Each row gives the arguments, the own flag, whether a message is sent, and the expected code
    // and text.
    struct {
        QStringList args;
        bool own;
        bool send;
        int code;
        QString text;
    } const rows[] = {
        {{"GXBrowserProtocol://action=13@url=x@"}, false, true, 9010, "GXBrowserProtocol://action=13@url=x@"},
        {{"gxbrowserprotocol://a"}, true, true, 9010, "gxbrowserprotocol://a"},
        {{"AfterAutoUpdate**GX**"}, false, true, 9011, "AfterAutoUpdate**GX**"},
        {{"http://a/", "ignored"}, false, true, 9001, "http://a/"},
        {{"http://a/"}, true, true, 9008, "http://a/"},
        {{"http://a/?u=gxbrowserprotocol://x"}, false, true, 9001, "http://a/?u=gxbrowserprotocol://x"},
        {{}, false, true, 9009, ""},
        {{}, true, false, 0, ""},
    };
    // A protocol address in any letter case gives 9010 whatever the own flag, and only the first
    // argument is used. A plain address gives 9001, or 9008 with the own flag. An address that
    // merely contains the protocol text is still plain.
    for (const auto& r : rows) {
        const TCommandLineMessage m = CommandLineMessage(r.args, r.own);
        EXPECT_EQ(m.Send, r.send) << r.args.join(' ').toStdString();
        // Code and Text are checked only when a message is sent; with no arguments and the own
        // flag set, nothing is sent.
        if (r.send) {
            EXPECT_EQ(m.Code, r.code) << r.args.join(' ').toStdString();
            EXPECT_EQ(m.Text, r.text);
        }
    }
}

TEST(HomePageScript, ItemsAndArgumentAreEncoded)
{
    // Single quotes become spaces in both fields; the item travels inside a single-quoted script
    // argument, as the empty case below shows.
    EXPECT_EQ(FavoritesJsonItem("it's", "http://a/'b"), "{\"opName\":\"it s\",\"opValue\":\"http://a/ b\"}");
    const QString item = FavoritesJsonItem("a\"b\\c</script>\u2028", "http://x/");
    const QJsonDocument doc = QJsonDocument::fromJson(item.toUtf8());
    ASSERT_TRUE(doc.isObject());
    // Quotes, backslashes, "</script>" and U+2028 must come back intact from JSON parsing.
    EXPECT_EQ(doc.object().value("opName").toString(), QString("a\"b\\c</script>\u2028"));
    EXPECT_EQ(HomePageFavoritesScript(""), "addFavView('')");
    // A raw U+2028 ends a line inside a JavaScript string literal in engines before ES2019, so the
    // script must not carry it raw.
    EXPECT_FALSE(HomePageFavoritesScript(item).contains(QChar(0x2028)));

    EXPECT_TRUE(IsHomePageAddress("http://home.example.com/index.html", "http://home.example.com/"));
    // The home address counts only as a prefix of the URL; appearing in another site's query does
    // not make a page the home page.
    EXPECT_FALSE(IsHomePageAddress("http://evil.example/?http://home.example.com/", "http://home.example.com/"));
    // An empty home address matches nothing.
    EXPECT_FALSE(IsHomePageAddress("http://home.example.com/", ""));
}

TEST(NavigationPolicy, CommandTextsSurviveTheUrlType)
{
    const struct {
        QString in, text;
    } cases[] = {
        // No valid URL to Qt: "action=13@url=http:" is no host name.
        {"gxbrowserprotocol://action=13@url=http://a.example:8080/p?q=1@title=%E5%A4%A9@",
         "gxbrowserprotocol://action=13@url=http://a.example:8080/p?q=1@title=%E5%A4%A9@"},
        {"GXBrowserProtocol://action=8@", "gxbrowserprotocol://action=8@"},
        {"http://a.example/x%20y", "http://a.example/x%20y"},
    };
    for (const auto& c : cases) {
        const QUrl url(c.in);
        // The comparison ignores case because the scheme comes back lower-cased. The path and
        // percent escapes must survive unchanged, even for text that QUrl cannot take as a host.
        EXPECT_EQ(TNavigationPolicy::UrlText(url).toLower(), c.text.toLower()) << c.in.toStdString();
        // IsProtocolUrl is true for the command scheme in any letter case and false for http.
        EXPECT_EQ(TNavigationPolicy::IsProtocolUrl(url), c.in.startsWith("gx", Qt::CaseInsensitive));
    }
}

// A command runs only for the main frame's link activation while the page
// handles the input of a gesture in it, in the current tab, in time.
TEST(NavigationPolicy, OnlyTheGesturesOwnLinkRunsACommand)
{
    using T = QWebEnginePage::NavigationType;
    using D = TNavigationPolicy::TDecision;
    const QUrl command("gxbrowserprotocol://action=17@url=http://a.example/@");
    qint64 now = 5000;
    const qint64 life = TNavigationPolicy::GestureLifetimeMs;
    const struct {
        const char* what;
        bool gesture, dispatching;
        qint64 after;
        T type;
        bool mainFrame, current;
        D decision;
    } cases[] = {
        {"link while the press is handled", true, true, 0, T::NavigationTypeLinkClicked, true, true, D::ProtocolCommand},
        {"at the last millisecond", true, true, life, T::NavigationTypeLinkClicked, true, true, D::ProtocolCommand},
        {"too late", true, true, life + 1, T::NavigationTypeLinkClicked, true, true, D::RefusedCommand},
        {"no gesture", false, true, 0, T::NavigationTypeLinkClicked, true, true, D::RefusedCommand},
        {"after the input was handled", true, false, 0, T::NavigationTypeLinkClicked, true, true, D::RefusedCommand},
        {"a sub-frame", true, true, 0, T::NavigationTypeLinkClicked, false, true, D::RefusedCommand},
        {"a background tab", true, true, 0, T::NavigationTypeLinkClicked, true, false, D::RefusedCommand},
        {"a redirect", true, true, 0, T::NavigationTypeRedirect, true, true, D::RefusedCommand},
        {"a form", true, true, 0, T::NavigationTypeFormSubmitted, true, true, D::RefusedCommand},
        {"typed", true, true, 0, T::NavigationTypeTyped, true, true, D::RefusedCommand},
    };
    for (const auto& c : cases) {
        // Each row gets a fresh policy, so no gesture leaks between rows. now keeps growing across
        // rows, but only the time added after this row's Gesture matters.
        TNavigationPolicy policy([&now] { return now; });
        if (c.gesture)
            policy.Gesture();
        policy.Dispatching(c.dispatching);
        // Time passes after the gesture and the dispatch report: exactly GestureLifetimeMs still
        // allows the command, and one millisecond more refuses it.
        now += c.after;
        EXPECT_EQ(policy.Decide(command, c.type, c.mainFrame, c.current), c.decision) << c.what;
    }
}

TEST(NavigationPolicy, AGestureIsSpentByTheFirstRequestItCaused)
{
    using T = QWebEnginePage::NavigationType;
    using D = TNavigationPolicy::TDecision;
    const QUrl command("gxbrowserprotocol://action=13@url=http://a.example/@");
    qint64 now = 0;
    TNavigationPolicy policy([&now] { return now; });
    policy.Dispatching(true);

    // The main frame's first navigation spends it, a plain page as much as a
    // command; a sub-frame's does not.
    policy.Gesture();
    // A sub-frame's navigation is accepted and leaves the gesture armed.
    EXPECT_EQ(policy.Decide(QUrl("http://a.example/"), T::NavigationTypeLinkClicked, false, true), D::Accept);
    EXPECT_TRUE(policy.IsArmed());
    EXPECT_EQ(policy.Decide(QUrl("http://a.example/"), T::NavigationTypeLinkClicked, true, true), D::Accept);
    EXPECT_FALSE(policy.IsArmed());
    // The plain page already spent the gesture, so nothing is left for the command.
    EXPECT_EQ(policy.Decide(command, T::NavigationTypeLinkClicked, true, true), D::RefusedCommand);

    policy.Gesture();
    EXPECT_EQ(policy.Decide(command, T::NavigationTypeLinkClicked, true, true), D::ProtocolCommand);
    // One gesture allows one command, so the second request is refused.
    EXPECT_EQ(policy.Decide(command, T::NavigationTypeLinkClicked, true, true), D::RefusedCommand);

    // Windows: one per gesture, only user-initiated, only in the current tab.
    policy.Gesture();
    // AllowWindow takes the user-initiated flag first and the current-tab flag second.
    EXPECT_FALSE(policy.AllowWindow(false, true));  // not the user's: leaves the gesture alone
    EXPECT_TRUE(policy.AllowWindow(true, true));
    // A second window from the same gesture is refused.
    EXPECT_FALSE(policy.AllowWindow(true, true));
    policy.Gesture();
    EXPECT_FALSE(policy.AllowWindow(true, false));
    EXPECT_FALSE(policy.AllowWindow(true, true));  // the background request spent it
    policy.Gesture();
    policy.Dispatching(false);
    EXPECT_FALSE(policy.AllowWindow(true, true));  // the page's input was handled already

    // Another document, a dialog or the address box: what was allowed is void.
    policy.Gesture();
    policy.Dispatching(true);
    // Forget voids the gesture even while dispatching, and setting dispatching again does not
    // revive it.
    policy.Forget();
    EXPECT_FALSE(policy.IsArmed());
    policy.Dispatching(true);
    EXPECT_EQ(policy.Decide(command, T::NavigationTypeLinkClicked, true, true), D::RefusedCommand);
}

// A held button's release keeps its press fresh for the link it rests on;
// it never re-arms a gesture that was spent or voided, and a stepped clock
// past the lifetime refuses whatever the page reports.
TEST(NavigationPolicy, AReleaseKeepsItsPressFreshAndReArmsNothing)
{
    using T = QWebEnginePage::NavigationType;
    using D = TNavigationPolicy::TDecision;
    const QUrl command("gxbrowserprotocol://action=17@url=http://a.example/@");
    const qint64 life = TNavigationPolicy::GestureLifetimeMs;
    qint64 now = 0;
    TNavigationPolicy policy([&now] { return now; });
    policy.Dispatching(true);

    policy.Gesture();
    now += 1001;
    EXPECT_FALSE(policy.IsArmed()) << "a press over a second ago, the page still reporting its dispatch";
    // No window is allowed either once the press is stale.
    EXPECT_FALSE(policy.AllowWindow(true, true));

    policy.Gesture();
    now += life - 1;
    // The release comes life − 1 ms after the press and refreshes it. So the command, life − 1 ms
    // after the release and 2·life − 2 after the press, is still allowed.
    policy.Released();
    now += life - 1;
    EXPECT_EQ(policy.Decide(command, T::NavigationTypeLinkClicked, true, true), D::ProtocolCommand);

    // Spent by the press's own navigation: the release brings nothing back.
    policy.Gesture();
    EXPECT_EQ(policy.Decide(QUrl("http://b.example/"), T::NavigationTypeLinkClicked, true, true), D::Accept);
    policy.Released();
    // Released restores nothing once a navigation has spent the gesture.
    EXPECT_EQ(policy.Decide(command, T::NavigationTypeLinkClicked, true, true), D::RefusedCommand);
    // Voided (another document, a dialog): neither.
    policy.Gesture();
    policy.Forget();
    policy.Dispatching(true);
    policy.Released();
    // After Forget, neither a new dispatch report nor the release re-arms the policy.
    EXPECT_FALSE(policy.AllowWindow(true, true));
}

// Only the page's own input script can say the page handles input: its reports
// carry a secret that no page and no other tab's policy knows.
TEST(NavigationPolicy, InputReportsCarryTheirPagesSecret)
{
    TNavigationPolicy policy, other;
    const QString script = policy.InputScript();
    // 7 is the length of "var m='", so from points at the secret's first character, and the secret
    // ends at the next single quote.
    const qsizetype from = script.indexOf("var m='") + 7;
    const QString secret = script.mid(from, script.indexOf('\'', from) - from);
    ASSERT_GE(secret.size(), 32);
    // Each policy makes its own script, so a second policy never accepts the first one's reports.
    EXPECT_NE(other.InputScript(), script);
    policy.Gesture();
    EXPECT_FALSE(policy.TakeConsoleMessage("qxinput-:1"));
    // A report must be exactly the secret and one digit. Trailing text is refused, and so is a
    // message with any other prefix.
    EXPECT_FALSE(policy.TakeConsoleMessage(secret + "1 and more"));
    EXPECT_FALSE(other.TakeConsoleMessage(secret + "1"));
    // Refused reports change nothing, and the gesture alone does not arm the policy until the page
    // reports that it is handling input.
    EXPECT_FALSE(policy.IsArmed());
    // The secret followed by 1 is consumed and reports dispatching; followed by 0 it ends
    // dispatching and disarms the policy.
    EXPECT_TRUE(policy.TakeConsoleMessage(secret + "1"));
    EXPECT_TRUE(policy.IsArmed());
    EXPECT_TRUE(policy.TakeConsoleMessage(secret + "0"));
    EXPECT_FALSE(policy.IsArmed());
}
