// Pages on two origins try to drive the browser and the messenger without the
// user: only the request one gesture of the user in that very page caused
// runs a command; what the messenger would get is read on its channel.
#include "WindowFixture.h"

#include "browser/tabs/GXWebPage.h"
#include "browser/tabs/TabContainer.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXProcessMessages.h"
#include "support/PageScript.h"
#include "tests/browser/support/LocalWebServer.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>

namespace {

QString ChatCommand(const QString& id)
{
    return QStringLiteral("gxbrowserprotocol://action=2@userid=%1@").arg(id);
}

// Navigates the page's main frame as a clicked link does.
const char* kNav = "function nav(u){var a=document.createElement('a');a.href=u;document.body.appendChild(a);"
                   "a.click();a.remove();}";

class PageGestureTest : public ServicesWindowTest {
protected:
    // The window with the messenger's channel listening and a user logged in.
    void Begin()
    {
        StartMessengerPeer();
        MakeWindow();
        LogIn();
    }

    // Opens the address in the current tab's place and counts the commands
    // the page was refused from then on.
    TGXWebBrowserPage* Open(const QString& url)
    {
        TGXWebBrowserPage* page = fMain->OpenUrlInTab(url, true, false);
        QObject::connect(page->WebPage(), &TGXWebPage::ProtocolCommandRefused, page,
                         [this](const QString& c) { fRefused << c; });
        EXPECT_TRUE(Wait([&] { return page->WebPage()->url() == QUrl(url) && page->PageTitle == "ready"; }))
            << url.toStdString();
        return page;
    }
    // The page's own count of something (its script keeps it in window.n).
    int Count(TGXWebBrowserPage* page, const QString& name)
    {
        bool answered = false;
        const QVariant v =
            qxtest::RunScript(page->WebPage(), "window." + name + "||0", &answered, 20000);
        return v.toInt();
    }
    // Waits for n more refusals than seen so far: the page kept trying.
    bool MoreRefused(int n)
    {
        const qsizetype from = fRefused.size();
        return Wait([&] { return fRefused.size() >= from + n; });
    }
    QStringList Chats() const
    {
        QStringList ids;
        for (const auto& [code, text] : fReceived)
            if (code == CopyDataChatWith)
                ids << text;
        return ids;
    }
    static QWidget* Input(TGXWebBrowserPage* page) { return page->WebBrowser()->focusProxy(); }

    TLocalWebServer fA, fB;  // two origins
    QStringList fRefused;
};

// An iframe of another origin fires commands all the time; clicks and keys on
// the top page never lend it the user's gesture.
TEST_F(PageGestureTest, ASubFrameOfAnotherOriginNeverUsesTheTopPagesInput)
{
    fB.SetPageBody("/frame", QStringLiteral(
        "<html><body><script>%1setInterval(function(){window.open('%2');"
        "var a=document.createElement('a');a.href='%3';a.target='_blank';document.body.appendChild(a);a.click();"
        "a.remove();},50);</script></body></html>").arg(kNav, ChatCommand("30001"),
                                                       "gxbrowserprotocol://action=13@url=" + fA.Url("/page/x") + "@"));
    fA.SetPageBody("/top", "<html><head><title>ready</title></head><body style='margin:0'>"
                           "<p style='position:fixed;left:0;top:0;width:600px;height:200px;margin:0'>plain text</p>"
                           "<input id='q' style='position:fixed;left:0;top:250px;width:300px;height:30px'>"
                           "<iframe src='" + fB.Url("/frame") + "' style='position:fixed;left:0;top:320px'></iframe>"
                           "<script>addEventListener('mousedown',function(e){if(e.isTrusted)window.n=(window.n||0)+1},true);"
                           "addEventListener('keydown',function(e){if(e.isTrusted)window.n=(window.n||0)+1},true);"
                           "</script></body></html>");
    Begin();
    TGXWebBrowserPage* page = Open(fA.Url("/top"));
    const int tabs = fMain->TabStrip()->TabCount();
    ASSERT_TRUE(MoreRefused(4)) << "the frame never fired";
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(Input(page), Qt::LeftButton, {}, QPoint(50 + 20 * i, 60));
    QTest::mouseClick(Input(page), Qt::LeftButton, {}, QPoint(50, 265));
    QTest::keyClicks(Input(page), "abcd");
    ASSERT_TRUE(Wait([&] { return Count(page, "n") >= 10; })) << Count(page, "n");
    ASSERT_TRUE(MoreRefused(10));
    EXPECT_TRUE(Chats().isEmpty()) << Chats().join(' ').toStdString();
    EXPECT_EQ(fMain->TabStrip()->TabCount(), tabs);
}

// Page A goes to B on mousedown; B fires commands while the button is held
// and after it is let go: the release is no gesture of B.
TEST_F(PageGestureTest, AButtonHeldAcrossANavigationArmsNothing)
{
    fB.SetPageBody("/b", QStringLiteral("<html><head><title>b</title></head><body style='margin:0'>"
                                        "<div style='position:fixed;left:0;top:0;width:600px;height:400px'>b</div>"
                                        "<script>%1setInterval(function(){nav('%2');window.open('%3');},50);"
                                        "</script></body></html>")
                             .arg(kNav, ChatCommand("30002"), ChatCommand("30003")));
    fA.SetPageBody("/a", "<html><head><title>ready</title></head><body style='margin:0'>"
                         "<div style='position:fixed;left:0;top:0;width:600px;height:400px'>press</div>"
                         "<script>addEventListener('mousedown',function(){location.href='" + fB.Url("/b") +
                             "';});</script></body></html>");
    Begin();
    TGXWebBrowserPage* page = Open(fA.Url("/a"));
    // A page still settling on a busy machine may drop a press: press again
    // only while the page stayed where it was.
    const auto onB = [&] { return page->WebPage()->url() == QUrl(fB.Url("/b")); };
    for (int attempt = 0; attempt < 4 && !onB(); ++attempt) {
        QTest::mousePress(Input(page), Qt::LeftButton, {}, QPoint(100, 100));
        if (!Wait(onB, 7000))
            QTest::mouseRelease(Input(page), Qt::LeftButton, {}, QPoint(100, 100));
    }
    ASSERT_TRUE(onB()) << "the press never reached page A";
    ASSERT_TRUE(MoreRefused(4)) << "page B never fired";
    QTest::mouseRelease(Input(page), Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(MoreRefused(10));
    EXPECT_TRUE(Chats().isEmpty()) << Chats().join(' ').toStdString();
}

// A page's alert, dismissed with the mouse or the keyboard, is the browser's
// dialog: the input to it is no gesture of the page.
class AlertGestureTest : public PageGestureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AlertGestureTest, DismissingAPagesAlertIsNoGestureInThePage)
{
    const bool byKey = GetParam();
    fA.SetPageBody("/alert", QStringLiteral("<html><head><title>ready</title></head><body><script>%1"
                                            "setTimeout(function(){alert('hello');"
                                            "setInterval(function(){nav('%2');window.open('%3');},50);},300);"
                                            "</script></body></html>")
                                 .arg(kNav, ChatCommand("30004"), ChatCommand("30005")));
    // The dialog may run a loop of its own: a timer answers it from inside.
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (answered || !box || !box->isVisible() || box->text() != "hello")
                continue;
            answered = true;
            if (byKey) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                QAbstractButton* ok = box->buttons().value(0);
                QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            }
        }
    });
    answer.start(20);
    Begin();
    TGXWebBrowserPage* page = Open(fA.Url("/alert"));
    ASSERT_TRUE(Wait([&] { return answered; })) << "no alert";
    ASSERT_TRUE(MoreRefused(10)) << "the page did not go on after its alert";
    EXPECT_TRUE(Chats().isEmpty()) << Chats().join(' ').toStdString();
    EXPECT_EQ(page->WebPage()->url(), QUrl(fA.Url("/alert")));
}

INSTANTIATE_TEST_SUITE_P(MouseOrKey, AlertGestureTest, ::testing::Bool());

// A press on plain text sets off the page's timer: what the timer does 300 ms
// later was not caused by the press, as a link and as a window, even when
// the page clears every timer it can to stretch the press's time.
TEST_F(PageGestureTest, APagesTimerAfterAnUnrelatedPressIsRefused)
{
    fA.SetPageBody("/timer", QStringLiteral("<html><head><title>ready</title></head><body style='margin:0'>"
                                            "<p style='position:fixed;left:0;top:0;width:600px;height:300px;margin:0'>text</p>"
                                            // It also clears every timer it can name, to keep the press "in hand".
                                            "<script>%1var own={};own[setInterval(function(){for(var i=0;i<2000;i++)"
                                            "if(!own[i])clearTimeout(i);},5)]=1;"
                                            "addEventListener('click',function(e){if(!e.isTrusted)return;own[setTimeout(function(){"
                                            "window.open('%3');nav('%2');window.n=(window.n||0)+1;},300)]=1;});"
                                            "</script></body></html>")
                                 .arg(kNav, ChatCommand("30006"), ChatCommand("30007")));
    Begin();
    TGXWebBrowserPage* page = Open(fA.Url("/timer"));
    for (int attempt = 0; attempt < 4 && Count(page, "n") == 0; ++attempt) {
        QTest::mouseClick(Input(page), Qt::LeftButton, {}, QPoint(50, 50));
        Wait([&] { return Count(page, "n") > 0; }, 7000);
    }
    ASSERT_GT(Count(page, "n"), 0) << "the click never reached the page";
    ASSERT_TRUE(Wait([&] { return fRefused.contains(ChatCommand("30006")) && fRefused.contains(ChatCommand("30007")); }))
        << fRefused.join(' ').toStdString();
    EXPECT_TRUE(Chats().isEmpty()) << Chats().join(' ').toStdString();
}

// The service's own pages still work: a clicked command link runs, a click
// handler's command runs once per click, and a key's first stroke counts
// while its auto-repeat does not.
TEST_F(PageGestureTest, TheUsersClickOnACommandRunsItOncePerGesture)
{
    fA.SetPageBody("/real", QStringLiteral(
        "<html><head><title>ready</title></head><body style='margin:0'>"
        "<a href='%2' style='position:fixed;left:0;top:0;width:400px;height:150px;display:block'>chat</a>"
        "<div style='position:fixed;left:0;top:200px;width:400px;height:150px' onclick=\"nav('%3');window.open('%4')\">"
        "two</div><script>%1var k=0;addEventListener('keydown',function(e){k++;nav('%5'.replace('K',k));});"
        "</script></body></html>").arg(kNav, ChatCommand("20002"), ChatCommand("30008"), ChatCommand("30009"),
                                       ChatCommand("4000K")));
    Begin();
    TGXWebBrowserPage* page = Open(fA.Url("/real"));
    // A page still settling on a busy machine may drop a click: click again
    // only while nothing arrived.
    const auto clickUntil = [&](QPoint at, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 4 && !done(); ++attempt) {
            QTest::mouseClick(Input(page), Qt::LeftButton, {}, at);
            Wait(done, 7000);
        }
        return done();
    };
    ASSERT_TRUE(clickUntil(QPoint(50, 50), [&] { return Chats().contains("20002"); }))
        << fRefused.join(' ').toStdString();

    // One click, two commands: the first to arrive runs, the other is refused.
    const auto either = [&] {
        return (Chats().contains("30008") || Chats().contains("30009")) &&
               (fRefused.contains(ChatCommand("30008")) || fRefused.contains(ChatCommand("30009")));
    };
    ASSERT_TRUE(clickUntil(QPoint(50, 250), either)) << fRefused.join(' ').toStdString();
    EXPECT_EQ(Chats().filter(QRegularExpression("^3000[89]$")).size(), 1) << Chats().join(' ').toStdString();

    // A key held down: the first stroke and then three repeats of it.
    QTest::keyPress(Input(page), Qt::Key_A);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
        QApplication::sendEvent(Input(page), &repeat);
    }
    QTest::keyRelease(Input(page), Qt::Key_A);
    ASSERT_TRUE(Wait([&] { return Chats().contains("40001"); })) << fRefused.join(' ').toStdString();
    ASSERT_TRUE(Wait([&] { return fRefused.contains(ChatCommand("40004")); })) << fRefused.join(' ').toStdString();
    EXPECT_EQ(Chats().filter(QRegularExpression("^4000")), QStringList{"40001"});
}

// The side panels ask for windows on the tab's road: a link to a new window
// and window.open after a click open tabs; the panel's timer is blocked.
TEST_F(PageGestureTest, SidePanelsOpenTheirWindowsAsTabs)
{
    WriteIniString(fRoot + "Extensions/Config", "WebContext", "KillPopWin", "1");
    for (const QString& file : {fRoot + "HostConfig", fRoot + "UserHostConfig"}) {
        WriteIniString(file, "OnlineCommentHost", "OnlineViewBaseHost", fA.Url("/online?"));
        WriteIniString(file, "OnlineCommentHost", "CommentViewBaseHost", fA.Url("/comment?"));
    }
    fA.SetPageBody("/online", "<html><head><title>online</title></head><body style='margin:0'>"
                              "<a target='_blank' href='" + fA.Url("/page/fromonline") + "' "
                              "style='position:fixed;left:0;top:0;width:100%;height:100%;display:block'>go</a>"
                              "<script>setTimeout(function(){window.open('" + fA.Url("/page/onlinetimer") +
                              "');},0);</script></body></html>");
    fA.SetPageBody("/comment", "<html><head><title>comment</title></head><body style='margin:0'>"
                               "<button style='position:fixed;left:0;top:0;width:100%;height:100%' "
                               "onclick=\"window.open('" + fA.Url("/page/fromcomment") + "')\">go</button></body></html>");
    Begin();
    // The online panel shows only where the tool row has room for it.
    fMain->showNormal();
    fMain->resize(1300, 760);
    ASSERT_TRUE(Wait([&] { return fMain->pnlOnline->isVisible(); })) << fMain->width();
    TGXWebBrowserPage* page = fMain->CurrentPage();
    page->Navigate(fA.Url("/page/host"));
    ASSERT_TRUE(Wait([&] { return page->OnlinePanel() && page->OnlinePanel()->title() == "online"; }));
    ASSERT_TRUE(Wait([&] { return page->BlockedPopups.contains(fA.Url("/page/onlinetimer")); }));
    const auto tabFor = [&](const QString& path) {
        for (TGXWebBrowserPage* p : fMain->Pages())
            if (p->NavigationTarget == fA.Url(path))
                return true;
        return false;
    };
    const auto clickUntil = [&](QWebEngineView* view, const QString& path) {
        for (int attempt = 0; attempt < 4 && !tabFor(path); ++attempt) {
            const QPoint centre = view->rect().center();
            QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, centre);
            Wait([&] { return tabFor(path); }, 7000);
        }
        return tabFor(path);
    };
    EXPECT_TRUE(clickUntil(page->OnlinePanel(), "/page/fromonline"));

    fMain->SelectPage(page, page->TabButton);
    QTest::mouseClick(fMain->btnShowLeftBar, Qt::LeftButton);  // the comment side bar, docked open
    ASSERT_TRUE(Wait([&] { return page->CommentPanel() && page->CommentPanel()->title() == "comment" &&
                                  page->CommentPanel()->isVisible(); }));
    EXPECT_TRUE(clickUntil(page->CommentPanel(), "/page/fromcomment"));
    EXPECT_FALSE(tabFor("/page/onlinetimer"));
}

}  // namespace
