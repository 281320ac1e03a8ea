/*
 * Browser integration tests that drive a real window through the BrowserTest fixture, pages served
 * by fServer, and polling with Wait for effects the web engine reports later. They cover pop-up
 * blocking and its menu, protocol commands opened as windows, favicon caching and cleanup, history
 * buffering and flushing, dropping of messages queued to closed pages, escaping of favorites
 * handed to the home page, and the rule that only a fresh user press lets a page drive the window.
 * Tests that change settings call Config or WriteIniString before MakeWindow. Clicks are retried
 * up to four times because a page still settling may drop the first one.
 */
#include "BrowserFixture.h"

#include "browser/tabs/GXMessages.h"
#include "browser/tabs/GXWebPage.h"
#include "browser/tabs/HomePageScript.h"
#include "suite/links/GXUtils.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

namespace {

// A load-time window.open runs with no user gesture, so it is the one blocking may catch. The
// button covers the top-left 400x300, so clicks at (50,50) open /page/clicked. The load-time
// address is longer than 40 characters, so the menu's truncation can be checked.
const char* kPopupOnLoad =
    "<html><head><title>pop</title></head><body>"
    "<button id='b' style='position:fixed;left:0;top:0;width:400px;height:300px' "
    "onclick=\"window.open('/page/clicked')\">open</button>"
    "<script>window.open('/page/onload-with-a-name-past-forty-bytes');</script></body></html>";

}  // namespace

// The tuple is (KillPopWin, EnterNewPage); Combine of two Bool generators yields all four cases.
class PopupTest : public BrowserTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(PopupTest, BlockedUntilTheUserClicks)
{
    const auto [kill, enter] = GetParam();
    // kill turns on pop-up blocking; enter decides whether a newly opened page takes focus.
    Config("WebContext", "KillPopWin", kill ? "1" : "0");
    Config("EnterNewPage", "Default", enter ? "1" : "0");
    MakeWindow();
    fServer.SetPageBody("/pop", QString::fromLatin1(kPopupOnLoad));
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/pop"));
    TGXTabContainer* strip = fMain->TabStrip();
    const QString onload = fServer.Url("/page/onload-with-a-name-past-forty-bytes");
    if (kill) {
        // With blocking on, the load-time window is recorded on the page instead of opening.
        ASSERT_TRUE(Wait([&] { return page->BlockedPopups.contains(onload); }));
        // No tab was added for it: only the two present after opening /pop.
        EXPECT_EQ(strip->TabCount(), 2);
        ASSERT_TRUE(Wait([&] { return !fMain->pmKillPro->actions().isEmpty(); }));
        // The menu entry keeps the first 40 characters of the address and appends "...".
        EXPECT_EQ(fMain->pmKillPro->actions().first()->text(), onload.left(40) + "...");
    } else {
        // Without blocking, the load-time window becomes a third tab, focused only when enter is
        // set.
        ASSERT_TRUE(Wait([&] { return strip->TabCount() == 3; }));
        EXPECT_EQ(fMain->CurrentPage() != page, enter);
    }
    // A click in the page: the window it opens gets a tab.
    fMain->SelectPage(page, page->TabButton);
    // Mouse events go to the focus proxy; without it there is no widget to click.
    ASSERT_NE(page->WebBrowser()->focusProxy(), nullptr);
    const int before = strip->TabCount();
    // A page still settling on a busy machine may drop the first click: click
    // again only while the page asked for no window after the last one.
    int requests = 0;
    // The page is the connection's context, so the counter lambda is dropped with the page.
    QObject::connect(page->WebPage(), &QWebEnginePage::newWindowRequested, page, [&requests] { ++requests; });
    // Stops at the first request or after four attempts of up to 7000 each.
    for (int attempt = 0; attempt < 4 && requests == 0; ++attempt) {
        QTest::mouseClick(page->WebBrowser()->focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
        Wait([&] { return requests > 0; }, 7000);
    }
    ASSERT_GE(requests, 1) << "click did not ask for a window";
    // The tab comes with the request; its address with the new page's first navigation.
    TGXToolButton* opened = nullptr;
    // Tabs are matched on NavigationTarget because the address is only set by the new page's first
    // navigation.
    ASSERT_TRUE(Wait([&] {
        for (TGXToolButton* t : strip->Tabs())
            if (t->Page() && t->Page()->NavigationTarget == fServer.Url("/page/clicked"))
                opened = t;
        return opened != nullptr;
    })) << "no tab went to the clicked window's address";
    // One tab per request: if two clicks both got through, requests is 2 and two tabs are
    // expected.
    EXPECT_EQ(strip->TabCount(), before + requests);
    ASSERT_TRUE(WaitLoaded(opened->Page(), fServer.Url("/page/clicked")));
    EXPECT_EQ(fMain->CurrentTabButton() == opened, enter);
    // The press that opened the window must not leave the page's Policy armed.
    EXPECT_FALSE(page->WebPage()->Policy.IsArmed());
}

INSTANTIATE_TEST_SUITE_P(KillPopWinEnterNewPage, PopupTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// The menu of blocked windows opens the one clicked; the list is the page's
// and goes with the document that asked for the windows.
TEST_F(BrowserTest, BlockedWindowsOpenFromTheirMenuAndBelongToThePage)
{
    Config("WebContext", "KillPopWin", "1");
    MakeWindow();
    fServer.SetPageBody("/pop", QString::fromLatin1(kPopupOnLoad));
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/pop"));
    const QString onload = fServer.Url("/page/onload-with-a-name-past-forty-bytes");
    ASSERT_TRUE(Wait([&] { return !fMain->pmKillPro->actions().isEmpty(); }));
    EXPECT_TRUE(fMain->pmKillPro->isEnabled());
    // acKillSet shows "1" with one blocked window here and "0" once none remain.
    EXPECT_EQ(fMain->acKillSet->text(), "1");
    const int tabs = fMain->TabStrip()->TabCount();
    // Opening the blocked entry adds a tab and moves focus away from the page.
    fMain->pmKillPro->actions().first()->trigger();
    ASSERT_EQ(fMain->TabStrip()->TabCount(), tabs + 1);
    EXPECT_NE(fMain->CurrentPage(), page);
    EXPECT_TRUE(WaitLoaded(fMain->CurrentPage(), onload));

    // Back on the page, which then goes elsewhere: nothing blocked there.
    fMain->SelectPage(page, page->TabButton);
    // Opening an entry does not remove it from the page's list.
    EXPECT_EQ(fMain->pmKillPro->actions().size(), 1);
    // Navigating the page elsewhere empties its list, the menu and the count.
    page->Navigate(fServer.Url("/page/plain"));
    ASSERT_TRUE(WaitLoaded(page, fServer.Url("/page/plain")));
    EXPECT_TRUE(page->BlockedPopups.isEmpty());
    EXPECT_TRUE(Wait([&] { return fMain->pmKillPro->actions().isEmpty(); }));
    EXPECT_FALSE(fMain->pmKillPro->isEnabled());
    EXPECT_EQ(fMain->acKillSet->text(), "0");
}

// A command the page asks for as a new window runs (after a press) without
// leaving a tab that never loads.
TEST_F(BrowserTest, CommandOpenedAsAWindowLeavesNoLoadingTab)
{
    MakeWindow();
    // Fields are separated by '@'; the title is what the favorites menu should show.
    const QString command = "gxbrowserprotocol://action=17@url=" + fServer.Url("/page/fav") + "@title=popfav@";
    fServer.SetPageBody("/cmdpop", "<html><head><title>cmd</title></head><body>"
                                   "<button style='position:fixed;left:0;top:0;width:400px;height:300px' "
                                   "onclick=\"window.open('" + command + "')\">go</button></body></html>");
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/cmdpop"));
    const int tabs = fMain->TabStrip()->TabCount();
    bool reached = false;
    for (int attempt = 0; attempt < 4 && !reached; ++attempt) {
        QTest::mouseClick(page->WebBrowser()->focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
        // Success is seen in FavoriteMenuMap, not in a tab, since none should appear.
        reached = Wait([&] { return !fMain->FavoriteMenuMap.isEmpty(); }, 7000);
    }
    ASSERT_TRUE(reached) << "the command never reached the window";
    EXPECT_EQ(fMain->FavoriteMenuMap.first()->text(), "popfav");
    EXPECT_EQ(fMain->TabStrip()->TabCount(), tabs);  // no tab was made for it
    EXPECT_EQ(fMain->CurrentPage(), page);
}

TEST_F(BrowserTest, FaviconCachedOnceAndBadIconsLeaveNoFile)
{
    MakeWindow();
    // The cache name is derived from the page address and stored under fFolder's Cache directory.
    const QString cacheFile = fFolder + "Cache/" + GetFaviconCacheName(fServer.Url("/page/a"));
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/page/a"));
    // Waiting for the animation to stop as well makes sure the download has fully ended before
    // counting requests.
    ASSERT_TRUE(Wait([&] { return QFile::exists(cacheFile) && !page->TabButton->IsAnimating(); }));
    EXPECT_EQ(fServer.IconRequests(), 1);
    OpenAndWait(fServer.Url("/page/b"));
    OpenAndWait(fServer.Url("/page/c"));
    // Pages b and c come from the same server, so their icon is read from the cache file.
    EXPECT_EQ(fServer.IconRequests(), 1);  // from the cache

    // An HTML error page, an HTML page with 200 and an endless body: default icon, no file.
    for (auto mode : {TLocalWebServer::TIconMode::HtmlError, TLocalWebServer::TIconMode::HtmlOk,
                      TLocalWebServer::TIconMode::Endless}) {
        // Removing the file forces a new download in each mode.
        QFile::remove(cacheFile);
        fServer.SetIconMode(mode);
        const int requests = fServer.IconRequests();
        TGXWebBrowserPage* p = OpenAndWait(fServer.Url("/page/d"));
        // Exactly one more request per mode: the bad answer is fetched once and not retried.
        ASSERT_TRUE(Wait([&] { return fServer.IconRequests() == requests + 1; }));
        // The icon at index 1 of GetTabIcons serves as the default; pixmaps are compared by
        // cacheKey.
        const qint64 defaultIcon = fMain->GetTabIcons().at(1).cacheKey();
        // The long timeout gives the endless body time to be abandoned.
        EXPECT_TRUE(Wait([&] { return p->TabButton->SiteIcon().cacheKey() == defaultIcon; }, 20000))
            << int(mode);
        EXPECT_FALSE(p->TabButton->IsAnimating());
        EXPECT_FALSE(QFile::exists(cacheFile)) << int(mode);
        // Neither a finished file nor the partial ".part" file may remain.
        EXPECT_FALSE(QFile::exists(cacheFile + ".part")) << int(mode);
    }
}

TEST_F(BrowserTest, TabClosedDuringIconDownload)
{
    MakeWindow();
    // Trickle keeps the download open, so the ".part" file exists while it runs.
    fServer.SetIconMode(TLocalWebServer::TIconMode::Trickle);
    const QString cacheFile = fFolder + "Cache/" + GetFaviconCacheName(fServer.Url("/page/a"));
    // QPointer becomes null when the page is deleted, which is how closing is detected.
    QPointer<TGXWebBrowserPage> page = OpenAndWait(fServer.Url("/page/a"));
    ASSERT_TRUE(Wait([&] { return QFile::exists(cacheFile + ".part"); }));  // under way
    fMain->acCloseCurPage->trigger();
    EXPECT_TRUE(Wait([&] { return !page; }));
    EXPECT_TRUE(Wait([&] { return !QFile::exists(cacheFile + ".part"); }));
    EXPECT_FALSE(QFile::exists(cacheFile));
    // Every icon job must stop once its tab is gone.
    EXPECT_TRUE(Wait([&] {
        return std::none_of(fMain->IconThreads.begin(), fMain->IconThreads.end(),
                            [](const auto& job) { return job->IsRunning(); });
    }));
}

TEST_F(BrowserTest, HistoryEntries)
{
    MakeWindow();
    for (int i = 0; i < 9; ++i)
        OpenAndWait(fServer.Url(QString("/page/%1").arg(i)));
    // The repeated address adds no entry, so the buffer holds 9, and nothing has been written yet.
    OpenAndWait(fServer.Url("/page/0"));  // a duplicate
    EXPECT_TRUE(Wait([&] { return fMain->HistoryBuffer.Count() == 9; }));
    EXPECT_TRUE(fHistoryWrites.empty());
    // The title query decodes to "a<%b<?c"; this tenth distinct page triggers a write.
    OpenAndWait(fServer.Url("/page/t?title=a%3C%25b%3C%3Fc"));
    ASSERT_TRUE(Wait([&] { return fHistoryWrites.size() == 1; }));
    // All ten entries are written at once and the buffer is emptied.
    ASSERT_EQ(fHistoryWrites[0].size(), 10u);
    EXPECT_EQ(fHistoryWrites[0][9].Title, "a b c");
    EXPECT_EQ(fMain->HistoryBuffer.Count(), 0);
}

// A page asked for while the tab's blank page is still finishing (a new tab
// given an address at once, as the messenger's links are) is completed all
// the same: its title and address reach the history.
TEST_F(BrowserTest, APageAskedForWhileTheBlankOneFinishesIsCompleted)
{
    MakeWindow();
    QStringList wanted;
    for (int i = 0; i < 3; ++i) {
        const QString url = fServer.Url(QString("/page/soon%1?title=Soon%1").arg(i));
        wanted << url;
        // A new tab starts on the blank page and is given an address at once, as the messenger's
        // links are.
        TGXWebBrowserPage* page = fMain->OpenUrlInTab(QStringLiteral("about:blank"), true, false);
        // The blank page is there but its load not yet reported done.
        bool finished = false;
        // SingleShotConnection disconnects after the first finish, so later loads do not touch the
        // local flag.
        QObject::connect(page->WebPage(), &QWebEnginePage::loadFinished, page, [&finished] { finished = true; },
                         Qt::SingleShotConnection);
        // Navigate as soon as the blank page is present or finished, racing its completion.
        ASSERT_TRUE(Wait([&] { return page->WebPage()->url() == QUrl("about:blank") || finished; }));
        page->Navigate(url);
    }
    // An entry counts only if both its address and title arrived; URL.right(1) is the digit that
    // ends each title, valid for the three pages here.
    const auto reached = [&] {
        QStringList seen;
        for (const auto& entry : fMain->HistoryBuffer.Items())
            if (wanted.contains(entry->URL) && entry->Title == "Soon" + entry->URL.right(1))
                seen << entry->URL;
        return seen.size() == wanted.size();
    };
    EXPECT_TRUE(Wait(reached, 60000));
}

TEST_F(BrowserTest, PrivacyModeKeepsNoHistory)
{
    // The test name shows this setting as privacy mode.
    Config("WebNavStyle", "default", "1");
    MakeWindow();
    OpenAndWait(fServer.Url("/page/a"));
    OpenAndWait(fServer.Url("/page/b"));
    // Lets queued events run before the buffer is checked.
    QTest::qWait(0);
    EXPECT_EQ(fMain->HistoryBuffer.Count(), 0);
}

TEST_F(BrowserTest, QueuedMessageToAClosedPageIsDropped)
{
    MakeWindow();
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/page/a"));
    // Counts its own destruction, so a payload freed on either path is seen.
    struct TCounted {
        int* freed;
        ~TCounted() { ++*freed; }
    };
    struct TReceiver {
        int handled = 0;
        void Handle(std::unique_ptr<TCounted>) { ++handled; }
    } receiver;
    int freed = 0;
    TGXWebBrowserPage* b = OpenAndWait(fServer.Url("/page/b"));
    ASSERT_EQ(fMain->CurrentPage(), b);
    // Posted to the page, then the page closes before the call runs: dropped, payload freed.
    PostGXMessage(b, &receiver, &TReceiver::Handle, std::unique_ptr<TCounted>(new TCounted{&freed}));
    PostGXMessage(page, &receiver, &TReceiver::Handle, std::unique_ptr<TCounted>(new TCounted{&freed}));
    fMain->acCloseCurPage->trigger();
    // Both payloads are freed: one after Handle runs, one when its message is dropped.
    EXPECT_TRUE(Wait([&] { return freed == 2; }));
    EXPECT_EQ(receiver.handled, 1);
}

TEST_F(BrowserTest, HomePageFavoritesCannotBreakOut)
{
    const QString home = fServer.Url("/home");
    // The home page address is written before the window reads its settings.
    WriteIniString(fFolder + "HostConfig", "DefaultHomePage", "Default", home);
    // addFavView counts its calls and evals its argument, so any breakout in a title would run as
    // script.
    const QString page =
        "<html><head><title>home</title><script>"
        "function addFavView(s){ window.calls = (window.calls||0) + 1; eval(s); }"
        "</script></head><body></body></html>";
    fServer.SetPageBody("/home", page);
    fServer.SetPageBody("/lookalike", page);
    MakeWindow();
    fMain->UserID = "10001";
    // Each title attacks a different quoting context: double quote, backslash, a closing script
    // tag, U+2028, and an apostrophe that tries to end the call.
    const QStringList titles = {"quote\"", "back\\slash", "</script><script>window.sentinel=1</script>",
                                QString("line") + QChar(0x2028) + "sep", "'});window.sentinel=1;//"};
    QStringList items;
    for (const QString& t : titles)
        items << FavoritesJsonItem(t, "http://x/");
    fMain->FavoritesJson = items.join(',');

    TGXWebBrowserPage* p = OpenAndWait(home);
    // Exactly one call carries all favorites.
    ASSERT_TRUE(Wait([&] { return Eval(p, "window.calls||0").toInt() == 1; }));
    // The sentinel stays undefined only if no title escaped its string.
    EXPECT_TRUE(Eval(p, "typeof window.sentinel").toString() == "undefined");
    // myobj is built by the evaluated argument; opName holds each favorite's title.
    const QVariantList arr = Eval(p, "myobj.arr.map(function(i){return i.opName;})").toList();
    ASSERT_EQ(arr.size(), titles.size());
    QStringList expected = titles;
    expected[4] = " });window.sentinel=1;//";  // apostrophes become spaces
    for (int i = 0; i < arr.size(); ++i)
        EXPECT_EQ(arr[i].toString(), expected[i]);

    // Same body and the home address in its query, but not the home page itself: it gets no
    // favorites call.
    TGXWebBrowserPage* other = OpenAndWait(fServer.Url("/lookalike?u=" + QUrl::toPercentEncoding(home)));
    QTest::qWait(0);
    EXPECT_EQ(Eval(other, "window.calls||0").toInt(), 0);
}

// A page drives the window only through the navigation a fresh press of the
// user in it caused: commands fired by the page's timers, by a sub-frame, by
// a tab in the background or long after the press are refused; a real click
// on a command link still works.
TEST_F(BrowserTest, OnlyAFreshPressInThePageRunsItsCommands)
{
    Config("WebContext", "KillPopWin", "1");
    MakeWindow();
    qint64 now = 0;
    // A controllable clock: advancing now by 1500 makes the last press stale.
    fMain->PressClock = [&now] { return now; };
    const auto command = [&](const QString& path) {
        // The non-ASCII title is escaped by the engine in the URL and must be unescaped on
        // arrival.
        return "gxbrowserprotocol://action=17@url=" + fServer.Url(path) + "@title=天气预报@";
    };
    // The frame defines its own fire so a command can be sent from the sub-frame.
    fServer.SetPageBody("/frame", "<html><body><script>window.fire=function(u){location.href=u;};</script></body></html>");
    // The link covers the top-left; the paragraph at y 400–500 is where pressText lands, a press
    // that hits no link; the timer fires a command 10 after load with no press.
    fServer.SetPageBody("/links", "<html><head><meta charset='utf-8'><title>links</title></head><body>"
                                  "<a id='l' style='position:fixed;left:0;top:0;width:400px;height:300px;display:block' "
                                  "href='" + command("/page/clicked") + "'>add</a>"
                                  "<p style='position:fixed;left:0;top:400px;width:400px;height:100px'>text</p>"
                                  "<iframe style='position:fixed;left:500px;top:0' src='/frame'></iframe>"
                                  "<script>window.fire=function(u){location.href=u;};"
                                  "setTimeout(function(){fire('" + command("/page/onload") + "');},10);</script>"
                                  "</body></html>");
    // Opened without waiting so the refusal signal is connected before the timer fires.
    TGXWebBrowserPage* page = fMain->OpenUrlInTab(fServer.Url("/links"), true, false);
    QStringList refused;
    QObject::connect(page->WebPage(), &TGXWebPage::ProtocolCommandRefused, page,
                     [&refused](const QString& c) { refused << c; });
    ASSERT_TRUE(WaitLoaded(page, fServer.Url("/links")));
    // Runs the script with %1 replaced by the command, then waits for that command's refusal.
    const auto refusedAfter = [&](const QString& path, const QString& script) {
        if (!script.isEmpty())
            Eval(page, script.arg(command(path)));
        return Wait([&] { return refused.contains(command(path)); });
    };
    const auto pressText = [&] { QTest::mouseClick(page->WebBrowser()->focusProxy(), Qt::LeftButton, {}, QPoint(50, 450)); };

    // The load-time timer fired with no press at all.
    EXPECT_TRUE(refusedAfter("/page/onload", {})) << "a timer with no press";
    pressText();
    now += 1500;
    // Press, then let the clock pass before the timer fires.
    EXPECT_TRUE(refusedAfter("/page/late", "fire('%1')")) << "a timer long after the press";
    pressText();
    // A fresh press in the top page does not cover commands from the sub-frame.
    EXPECT_TRUE(refusedAfter("/page/frame", "document.querySelector('iframe').contentWindow.fire('%1')"))
        << "a sub-frame riding on a press in the top page";
    pressText();
    // The pressed page goes to the background when another tab opens.
    TGXWebBrowserPage* other = OpenAndWait(fServer.Url("/page/other"));
    ASSERT_EQ(fMain->CurrentPage(), other);
    EXPECT_TRUE(refusedAfter("/page/background", "fire('%1')")) << "a tab in the background";
    // None of the refused commands added a favorite.
    EXPECT_TRUE(fMain->FavoriteMenuMap.isEmpty());

    // Pop-ups are blocked by the same rule.
    fMain->SelectPage(page, page->TabButton);
    pressText();
    now += 1500;
    // With the press stale, this window is blocked like a command.
    Eval(page, "window.open('/page/timed')");
    EXPECT_TRUE(Wait([&] { return page->BlockedPopups.contains(fServer.Url("/page/timed")); }));

    bool reached = false;
    for (int attempt = 0; attempt < 4 && !reached; ++attempt) {
        QTest::mouseClick(page->WebBrowser()->focusProxy(), Qt::LeftButton, {}, QPoint(50, 50));
        // A refusal also ends the loop, so the next assertion can print what was refused.
        reached = Wait([&] { return !fMain->FavoriteMenuMap.isEmpty() || refused.contains(command("/page/clicked")); });
    }
    ASSERT_TRUE(reached) << "the clicked link never reached the window";
    ASSERT_EQ(fMain->FavoriteMenuMap.size(), 1) << refused.join(' ').toStdString();
    QAction* item = fMain->FavoriteMenuMap.first();
    // The engine's escapes are undone in the menu text; the tooltip holds the target address.
    EXPECT_EQ(item->text(), "天气预报");  // the engine's escapes undone
    EXPECT_EQ(item->toolTip(), fServer.Url("/page/clicked"));
    // The page itself stayed where it was: the command was not loaded.
    EXPECT_EQ(page->WebPage()->url(), QUrl(fServer.Url("/links")));
}
