// System-message windows as the user sees them: placement, one window per
// number, auto close, links of broadcasts and advertisement pages.
#include "NoticeFixture.h"
#include "UrlCatcher.h"

#include "chat/manager/MessagesManagerForm.h"
#include "chat/manager/NoticeWindows.h"
#include "chat/notices/SystemMessageForm.h"
#include "engine/core/QuorvixSystemMessage.h"
#include "standin/http/StandinHttpServer.h"
#include "standin/store/AccountStore.h"
#include "standin/store/SystemMessageSeed.h"

#include <QDesktopServices>
#include <QPointer>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Builds a broadcast record (message type 0) of 300 by 120 whose number, position type, text and
// optional address come from the caller; the number is also put in the title. In these tests
// position type 1 gives a stacked corner window, 0 a centred one and 7 no window at all.
TSystemMessageData Broadcast(int id, int position, const QString& content, const QString& url = QString())
{
    TSystemMessageData d;
    d.MessageID = QString::number(id);
    d.MessageType = 0;
    d.PositionType = position;
    d.Width = 300;
    d.Height = 120;
    d.Title = QStringLiteral("系统广播 %1").arg(id);
    d.Content = content;
    d.Url = url;
    return d;
}

}  // namespace

// Routes every http and file address opened through QDesktopServices to the catcher's Open slot,
// so link clicks are recorded in fCatcher.Urls instead of launching a browser.
class SystemMessageTest : public NoticeTest {
protected:
    void SetUp() override
    {
        NoticeTest::SetUp();
        // The file scheme is routed as well, so a file link that did get passed on would show up
        // in the catcher; the link test relies on that to check that none does.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &fCatcher, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &fCatcher, "Open");
    }
    void TearDown() override
    {
        // Freeing the forms here means each test starts with an empty SystemMessageForms list,
        // which the count checks below depend on.
        FreeAllSystemMessageForms();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
    TUrlCatcher fCatcher;
};

// Work area 1280 by 1000 with a 3 pixel margin: the first window's top is 1000 - 120 - 3 = 877,
// and each later one sits 123 higher (754, then 631), at left 1280 - 300 - 3 = 977.
TEST_F(SystemMessageTest, CornerWindowsStackAndTheSameNumberOnlyRaises)
{
    TSystemMessageForm* a = ShowSystemMessage(&fHost, Broadcast(1, 1, QStringLiteral("一")));
    TSystemMessageForm* b = ShowSystemMessage(&fHost, Broadcast(2, 1, QStringLiteral("二")));
    TSystemMessageForm* c = ShowSystemMessage(&fHost, Broadcast(3, 1, QStringLiteral("三")));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->PlacedRect().top(), 877);
    EXPECT_EQ(b->PlacedRect().top(), 754);
    EXPECT_EQ(c->PlacedRect().top(), 631);
    EXPECT_EQ(a->PlacedRect().left(), 1280 - 300 - 3);
    // The slide ends where the window was placed.
    EXPECT_TRUE(qxtest::WaitFor([&] { return c->pos() == c->PlacedRect().topLeft(); }, 3000));
    EXPECT_TRUE(a->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Number 2 is already shown, so the existing form b is returned and no fourth window is made;
    // position type 7 makes no window and yields nullptr.
    EXPECT_EQ(ShowSystemMessage(&fHost, Broadcast(2, 1, QStringLiteral("again"))), b);
    EXPECT_EQ(SystemMessageForms().size(), 3u);
    EXPECT_EQ(ShowSystemMessage(&fHost, Broadcast(9, 7, QStringLiteral("?"))), nullptr);
}

// Without an address the detail button stays hidden and Close is the default button; with one,
// Close is not the default and the detail button opens the address.
TEST_F(SystemMessageTest, BroadcastButtonsFollowTheAddress)
{
    TSystemMessageForm* plain = ShowSystemMessage(&fHost, Broadcast(1, 0, QStringLiteral("内容")));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->btShowDetail->isHidden());
    EXPECT_TRUE(plain->btClose->isDefault());
    // Position type 0 centres the window in the work area, for example (1280 - 300) / 2 = 490
    // across if the form keeps its 300 pixel width.
    EXPECT_EQ(plain->pos(), QPoint((1280 - plain->width()) / 2, (1000 - plain->height()) / 2));

    TSystemMessageForm* detailed =
        ShowSystemMessage(&fHost, Broadcast(2, 2, QStringLiteral("内容"), QStringLiteral(" http://example.test/x ")));
    ASSERT_NE(detailed, nullptr);
    EXPECT_FALSE(detailed->btShowDetail->isHidden());
    EXPECT_FALSE(detailed->btClose->isDefault());
    detailed->btShowDetail->click();
    // The address was given with spaces around it; the host receives it trimmed.
    EXPECT_EQ(fHost.BrowserUrls, QStringList{QStringLiteral("http://example.test/x")});
}

// Only the form with AutoCloseTime 1 closes itself, and its timer starts only after its page has
// finished loading.
TEST_F(SystemMessageTest, AutoCloseStartsWhenThePageCompleted)
{
    TSystemMessageData keep = Broadcast(1, 1, QStringLiteral("留下"));
    TSystemMessageData go = Broadcast(2, 1, QStringLiteral("走"));
    go.AutoCloseTime = 1;
    TSystemMessageForm* stays = ShowSystemMessage(&fHost, keep);
    // QPointer turns null when the form is deleted, so the test can watch it go away without
    // touching freed memory.
    QPointer<TSystemMessageForm> leaves(ShowSystemMessage(&fHost, go));
    ASSERT_TRUE(leaves);
    // The `!leaves ||` guard covers the form closing before this wait sees its page completed;
    // without it a deleted form would be dereferenced.
    ASSERT_TRUE(qxtest::WaitFor([&] { return stays->PageCompleted() && (!leaves || leaves->PageCompleted()); }, 20000));
    EXPECT_FALSE(stays->AutoCloseRunning());
    // The closed form also leaves SystemMessageForms, so one form remains.
    EXPECT_TRUE(qxtest::WaitFor([&] { return leaves.isNull(); }, 10000));
    EXPECT_EQ(SystemMessageForms().size(), 1u);
}

// Three links: a plain web one, a local file one and one that asks for a new window; the web ones
// must reach the default browser, the file one never.
TEST_F(SystemMessageTest, BroadcastLinksGoToTheDefaultBrowserOnlyForWebAddresses)
{
    const QString content = QStringLiteral(
        "<a id=web href=\"http://example.test/page\">网页</a> <a id=local href=\"file:///etc/passwd\">文件</a>"
        " <a id=pop href=\"http://example.test/pop\" target=\"_blank\">新窗口</a>");
    TSystemMessageForm* form = ShowSystemMessage(&fHost, Broadcast(1, 0, content));
    ASSERT_TRUE(qxtest::WaitFor([&] { return form->PageCompleted(); }, 20000));
    // The file link is clicked first, so the later waits on the web addresses also give a file
    // click time to reach the catcher before the check below.
    RunScript(form->WebBrowser, QStringLiteral("document.getElementById('local').click(); 1"));
    RunScript(form->WebBrowser, QStringLiteral("document.getElementById('web').click(); 1"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return fCatcher.Urls.contains(QStringLiteral("http://example.test/page")); }, 10000));
    RunScript(form->WebBrowser, QStringLiteral("document.getElementById('pop').click(); 1"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return fCatcher.Urls.contains(QStringLiteral("http://example.test/pop")); }, 10000));
    EXPECT_FALSE(fCatcher.Urls.join(' ').contains(QStringLiteral("file:")));
    // The broadcast stays shown.
    EXPECT_EQ(RunScript(form->WebBrowser, QStringLiteral("document.getElementById('web') ? 1 : 0")).toInt(), 1);
    EXPECT_TRUE(form->isVisible());
}

// An advertisement (message type 1) shows the page at its address, not its content text, and has
// no detail button even though it has an address.
TEST_F(SystemMessageTest, AdvertisementLoadsItsPageFromTheWebServer)
{
    const QString folder = fTemp.path() + QStringLiteral("/www");
    QDir().mkpath(folder);
    ASSERT_TRUE(qxtest::WriteFileBytes(folder + QStringLiteral("/ad.html"),
                                       "<html><head><title>AdPage</title></head><body>Ad body</body></html>"));
    TStandinHttpServer web(folder);
    // Port 0 lets the server take any free port; BaseURL reports the address it got.
    ASSERT_TRUE(web.Listen(0));
    TSystemMessageData ad;
    ad.MessageID = QStringLiteral("77");
    ad.MessageType = 1;
    ad.PositionType = 1;
    ad.Width = 320;
    ad.Height = 200;
    ad.Title = QStringLiteral("广告");
    ad.Content = QStringLiteral("<b>never written</b>");
    ad.Url = web.BaseURL() + QStringLiteral("/ad.html");
    TSystemMessageForm* form = ShowSystemMessage(&fHost, ad);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->btShowDetail->isHidden());
    ASSERT_TRUE(qxtest::WaitFor([&] { return form->PageCompleted(); }, 20000));
    EXPECT_EQ(RunScript(form->WebBrowser, QStringLiteral("document.body.innerText")).toString().trimmed(),
              QStringLiteral("Ad body"));
    EXPECT_GE(web.RequestCount(), 1);
}

// An engine record is turned into window data: the numeric id becomes the string "4242", display
// mode 1 gives a corner window and AutoClose becomes AutoCloseTime. The corner is 1280 - 280 - 3 =
// 997 across and 1000 - 150 - 3 = 847 down.
TEST_F(SystemMessageTest, EngineRecordsAndTheOneManager)
{
    OpenHistory(QStringLiteral("alice"));
    TNoticeWindows windows(&fHost);
    TQuorvixSystemMessage pushed;
    pushed.MessageID = 4242;
    pushed.ShowUrl = 0;
    pushed.DisplayMode = 1;
    pushed.Width = 280;
    pushed.Height = 150;
    pushed.AutoClose = 9;
    pushed.Title = QStringLiteral("通知");
    pushed.Content = QStringLiteral("内容");
    TSystemMessageForm* form = windows.ShowSystemMessage(pushed);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Data().MessageID, QStringLiteral("4242"));
    EXPECT_TRUE(form->IsCorner());
    EXPECT_EQ(form->Data().AutoCloseTime, 9);
    EXPECT_EQ(form->PlacedRect(), QRect(1280 - 283, 1000 - 153, 280, 150));
    // Showing the same engine message again returns the existing form.
    EXPECT_EQ(windows.ShowSystemMessage(pushed), form);

    // The messages manager is a single window: a second Show returns it, and FreeAll drops it
    // together with every system message form.
    TMessagesManagerForm* manager = windows.ShowMessagesManager();
    EXPECT_EQ(windows.ShowMessagesManager(), manager);
    windows.FreeAll();
    EXPECT_TRUE(SystemMessageForms().empty());
    EXPECT_EQ(windows.MessagesManager(), nullptr);
}

// The demo seed yields exactly a broadcast (ShowUrl 0, with content) and an advertisement (ShowUrl
// 1) whose address is the given base followed by "/ads/demo.html".
TEST(SystemMessageSeed, DemoSeedQueuesABroadcastAndAnAdvertisementPage)
{
    const auto messages =
        ReadSeedSystemMessages(QStringLiteral(QX_SOURCE_DIR "/data/standin/demo-seed.json"), QStringLiteral("http://w"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].ShowUrl, 0);
    EXPECT_FALSE(messages[0].Content.isEmpty());
    EXPECT_EQ(messages[1].ShowUrl, 1);
    EXPECT_EQ(messages[1].Url, QStringLiteral("http://w/ads/demo.html"));
    QTemporaryDir web;
    // The page is written under ads/demo.html in the given folder, and the address returned for it
    // matches the seeded one.
    EXPECT_EQ(WriteDemoAdvertisementPage(web.path(), QStringLiteral("http://w")), QStringLiteral("http://w/ads/demo.html"));
    EXPECT_TRUE(qxtest::ReadFileBytes(web.filePath(QStringLiteral("ads/demo.html"))).contains("<body"));
}

// Stored addresses that begin with an earlier run's base are rebased onto the new one: the first
// base serves system messages and the main advertisement, the second the search page and web tabs.
TEST(SystemMessageSeed, StoredAddressesFollowTheServersOfTheNextRun)
{
    TAccountStore accounts;
    TContactStore store(accounts);
    TContactStore::SystemMessage m;
    m.MessageID = 2;
    m.Url = QStringLiteral("http://127.0.0.1:1111/ads/demo.html");
    store.AddSystemMessage(QString(), m);
    TContactStore::Advertisement ad;
    ad.MainVisible = true;
    ad.MainUrl = QStringLiteral("http://127.0.0.1:1111/ads/demo.html");
    // Only a leading base moves: an address that merely mentions it stays.
    ad.ChatUrl = QStringLiteral("http://other/?back=http://127.0.0.1:1111");
    ad.SearchUrl = QStringLiteral("http://127.0.0.1:2222/search?q=[%KeyWord%]");
    store.SetAdvertisement(ad);
    TContactStore::WebTab tab;
    tab.URL = QStringLiteral("http://127.0.0.1:2222/webtab.aspx");
    store.AddWebTab(tab);
    QTemporaryDir data;
    const QString state = data.filePath(QStringLiteral("addresses.txt"));

    // The first run only remembers its addresses; the next run on other ports moves them.
    KeepStoredAddressesCurrent(store, state, TSeedAddresses(QStringLiteral("http://127.0.0.1:1111"),
                                                            QStringLiteral("http://127.0.0.1:2222")));
    EXPECT_EQ(store.TakeSystemMessages(QStringLiteral("10001")).at(0).Url, m.Url);
    KeepStoredAddressesCurrent(store, state, TSeedAddresses(QStringLiteral("http://127.0.0.1:3333"),
                                                            QStringLiteral("http://127.0.0.1:4444")));
    EXPECT_EQ(store.TakeSystemMessages(QStringLiteral("10001")).at(0).Url,
              QStringLiteral("http://127.0.0.1:3333/ads/demo.html"));
    const auto stored = store.FindAdvertisement();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->MainUrl, QStringLiteral("http://127.0.0.1:3333/ads/demo.html"));
    EXPECT_EQ(stored->ChatUrl, ad.ChatUrl);
    EXPECT_EQ(stored->SearchUrl, QStringLiteral("http://127.0.0.1:4444/search?q=[%KeyWord%]"));
    EXPECT_EQ(store.WebTabs().at(0).URL, QStringLiteral("http://127.0.0.1:4444/webtab.aspx"));
}
