// Recommending pages to friends and the comment panel against the stand-in.
#include "WindowFixture.h"

#include "browser/services/ShareLogs.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "support/PageScript.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QStackedWidget>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Waits for both title and address, so the previous page's title can't satisfy the wait on its
// own.
bool LoadAndWait(TGXWebBrowserPage* page, const QString& url, const QString& title)
{
    page->Navigate(url);
    return Wait([&] { return page->PageTitle == title && page->CurrentAddress() == url; });
}

// innerText gives the rendered text, so markup in a comment shows as characters, not elements. The
// script gets 30 seconds, and a missing body gives an empty string.
QString PanelText(QWebEngineView* panel)
{
    return qxtest::RunScript(panel->page(), QStringLiteral("document.body ? document.body.innerText : ''"), nullptr, 30000)
        .toString();
}

}  // namespace

// Each click sends the recommendation text to the messenger, but only the first posts to the
// introduce service. After that, today's introduce log holds the address, and the post count stays
// at 1.
TEST_F(ServicesWindowTest, RecommendButtonHandsThePageToTheMessengerAndPostsItOnceADay)
{
    StartMessengerPeer();
    MakeWindow();
    LogIn();
    const QString url = fWeb->BaseURL() + "/fun.htm";
    ASSERT_TRUE(LoadAndWait(fMain->CurrentPage(), url, QStringLiteral("欢迎使用")));
    ASSERT_TRUE(fMain->tbnShareURL);
    const size_t before = Received().size();
    QTest::mouseClick(fMain->tbnShareURL, Qt::LeftButton);
    ASSERT_TRUE(WaitReceived(int(before) + 1));
    EXPECT_EQ(Received()[before], std::make_pair(CopyDataRecommendPage, QStringLiteral("“欢迎使用”：") + url));
    ASSERT_TRUE(Wait([&] { return IsUrlIntroducedToday(fRoot, "10001", url); }));
    EXPECT_EQ(Posts().count("/introduce/recommurl_add.aspx"), 1);

    // The same page again: the messenger hears of it, the service does not.
    QTest::mouseClick(fMain->tbnShareURL, Qt::LeftButton);
    ASSERT_TRUE(WaitReceived(int(before) + 2));
    EXPECT_EQ(Received()[before + 1].first, CopyDataRecommendPage);
    FromMessenger(CopyDataAskCredentials);  // a round trip after anything the click started
    ASSERT_TRUE(WaitReceived(int(before) + 3));
    EXPECT_EQ(Posts().count("/introduce/recommurl_add.aspx"), 1);
}

// With no messenger, the click starts one and keeps the request in PendingRequest.
// CopyDataFlushPending, once the peer listens, delivers it and clears it.
TEST_F(ServicesWindowTest, RecommendingWithoutTheMessengerStartsItAndWaits)
{
    MakeWindow();
    LogIn();
    const QString url = fWeb->BaseURL() + "/fun.htm";
    ASSERT_TRUE(LoadAndWait(fMain->CurrentPage(), url, QStringLiteral("欢迎使用")));
    const int starts = fMessengerStarts;
    QTest::mouseClick(fMain->tbnShareURL, Qt::LeftButton);
    EXPECT_EQ(fMessengerStarts, starts + 1);
    EXPECT_EQ(fMain->PendingRequest.Code, CopyDataRecommendPage);
    StartMessengerPeer();
    FromMessenger(CopyDataFlushPending);
    ASSERT_TRUE(WaitReceived(1));
    EXPECT_EQ(Received()[0], std::make_pair(CopyDataRecommendPage, QStringLiteral("“欢迎使用”：") + url));
    EXPECT_FALSE(fMain->PendingRequest.IsPending());

    // Logged out: the login question, and nothing recommended on "否".
    FromMessenger(CopyDataLogout);
    QTest::mouseClick(fMain->tbnShareURL, Qt::LeftButton);
    ASSERT_TRUE(WaitBox(QStringLiteral("要登录后才能推荐，是否登录？")));
    Answer(QMessageBox::No);
    EXPECT_FALSE(fMain->PendingRequest.IsPending());
}

// The panel's address is CommentViewBaseHost followed by "URL=", and its title carries the comment
// count. The new comment must show as literal text, and the count must reach 1 even though the
// comment holds a script that sets the title.
TEST_F(ServicesWindowTest, CommentPanelFollowsThePageAndListsANewCommentAsText)
{
    WriteIniString(fRoot + "UserHostConfig", "OnlineCommentHost", "CommentViewBaseHost",
                   fWeb->BaseURL() + "/allreview.aspx?");
    MakeWindow();
    LogIn();
    TGXWebBrowserPage* page = fMain->CurrentPage();
    // A panel with only the blank advert page to show costs no web page: the
    // blank tab's comment panel, and the online panel, whose service is not set.
    EXPECT_EQ(page->CommentPanel(), nullptr);
    const QString url = fWeb->BaseURL() + "/fun.htm";
    ASSERT_TRUE(LoadAndWait(page, url, QStringLiteral("欢迎使用")));
    EXPECT_EQ(page->OnlinePanel(), nullptr);
    ASSERT_TRUE(page->CommentPanel());
    QWebEngineView* panel = page->CommentPanel();
    ASSERT_TRUE(Wait([&] { return panel->title() == QStringLiteral("0条评论"); })) << panel->url().toString().toStdString();
    EXPECT_TRUE(panel->url().toString().startsWith(fWeb->BaseURL() + "/allreview.aspx?URL="));

    const QString hostile = QStringLiteral("<b>好</b>&amp;<script>document.title='x'</script>");
    fMain->memoComment->setPlainText(hostile);
    QSignalSpy posted(fMain.get(), &TGXFrmMain::CommentPostFinished);
    fMain->acAddComment->trigger();
    ASSERT_TRUE(Wait([&] { return posted.size() == 1; }));
    ASSERT_TRUE(Wait([&] { return panel->title() == QStringLiteral("1条评论"); }));
    EXPECT_TRUE(PanelText(panel).contains(hostile));

    // Another tab has its own panel; coming back shows the first one again.
    TGXWebBrowserPage* second = fMain->OpenUrlInTab(fWeb->BaseURL() + "/notes/", true, false);
    ASSERT_TRUE(Wait([&] { return second->CommentPanel() && fMain->pnlLeftContext->currentWidget() == second->CommentPanel(); }));
    fMain->SelectPage(page, page->TabButton);
    EXPECT_EQ(fMain->pnlLeftContext->currentWidget(), panel);
}
