// The comment box under the mouse and keys, the online panel and the
// community buttons, against the stand-in's pages.
#include "WindowFixture.h"

#include "browser/tabs/TabContainer.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"

#include <QComboBox>
#include <QFile>
#include <QTcpServer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Fixture for the comment box tests: each test starts with every comment, note and online-panel
// address pointed at the fixture's web server fWeb.
class CommentBoxTest : public ServicesWindowTest {
protected:
    // The base SetUp runs first because fRoot and fWeb come from it. The three OnlineCommentHost
    // keys are written into both HostConfig and UserHostConfig, so the window reaches fWeb
    // whichever file it reads, before or after a login.
    void SetUp() override
    {
        ServicesWindowTest::SetUp();
        const QString base = fWeb->BaseURL();
        for (const QString& file : {fRoot + "HostConfig", fRoot + "UserHostConfig"}) {
            WriteIniString(file, "OnlineCommentHost", "OnlineViewBaseHost", base + "/onlineview.aspx?");
            WriteIniString(file, "OnlineCommentHost", "WebCommentHost", base + "/comments/");
            WriteIniString(file, "OnlineCommentHost", "WebNoteHost", base + "/notes/");
        }
    }
    // Returns true once the page title equals the expected one, taking the title as proof that the
    // page loaded. Returns false when Wait gives up, so callers wrap it in ASSERT_TRUE.
    bool Load(TGXWebBrowserPage* page, const QString& path, const QString& title)
    {
        page->Navigate(fWeb->BaseURL() + path);
        return Wait([&] { return page->PageTitle == title; });
    }
    // The page a button opened in a new tab, by its title.
    bool TabWithTitle(const QString& title)
    {
        // Each poll scans the open pages and lets the first one with the title decide. If that
        // page is not yet current, the poll returns false and Wait tries again, so a tab that
        // opened in the background never passes.
        return Wait([&] {
            for (TGXWebBrowserPage* p : fMain->Pages())
                if (p->PageTitle == title)
                    return p == fMain->CurrentPage();
            return false;
        });
    }
};

}  // namespace

// Covers the hint over the empty box, the scroll bar policy by shown line count, and how a mouse
// pass over the box clears a posted comment or keeps a failed one.
TEST_F(CommentBoxTest, HintScrollBarAndTheMousePuttingResultsAway)
{
    MakeWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fMain.get()));
    QPlainTextEdit* box = fMain->memoComment;
    QLabel* hint = fMain->pnlCommentHint;
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("请在此处输入您的评论或网络笔记"));
    // A click on the hint goes to the box; typing keeps the hint away, leaving an empty box brings it back.
    QTest::mouseClick(hint, Qt::LeftButton);
    // Focus arrives through the event loop after the click, so it is waited for rather than
    // checked at once.
    ASSERT_TRUE(Wait([&] { return box->hasFocus(); }, 5000));
    EXPECT_FALSE(hint->isVisible());
    QTest::keyClicks(box, "ab");
    // Moving focus away while the box holds text must not bring the hint back; only clearing the
    // box does.
    fMain->cbURL->setFocus();
    ASSERT_TRUE(Wait([&] { return !box->hasFocus(); }, 5000));
    EXPECT_FALSE(hint->isVisible());
    box->clear();
    EXPECT_TRUE(hint->isVisible());

    // A scroll bar from the third line on, none below.
    const struct {
        const char* text;
        Qt::ScrollBarPolicy policy;
    } lines[] = {{"one", Qt::ScrollBarAlwaysOff},
                 {"one\ntwo", Qt::ScrollBarAlwaysOff},
                 {"one\ntwo\nthree", Qt::ScrollBarAlwaysOn},
                 {"one", Qt::ScrollBarAlwaysOff}};
    for (const auto& l : lines) {
        box->setPlainText(QString::fromLatin1(l.text));
        EXPECT_EQ(box->verticalScrollBarPolicy(), l.policy) << l.text;
    }
    // A long line that wraps counts by what the box shows.
    box->setPlainText(QString(400, u'字'));
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // After a failed post the status stays until the mouse passes; the text stays for another try.
    LogIn();
    TGXWebBrowserPage* page = fMain->CurrentPage();
    ASSERT_TRUE(Load(page, "/fun.htm", QStringLiteral("欢迎使用")));
    // The spy counts finished posts, failed or not, so the second post below waits for a size of
    // 2.
    QSignalSpy posted(fMain.get(), &TGXFrmMain::CommentPostFinished);
    // A server error makes this post fail; the failure status appears in pnlAddingComment.
    fWeb->SetFault(TStandinWebService::TFault::ServerError);
    box->setPlainText(QStringLiteral("第一条"));
    fMain->acAddComment->trigger();
    ASSERT_TRUE(Wait([&] { return posted.size() == 1; }));
    EXPECT_TRUE(fMain->pnlAddingComment->isVisible());
    // Passing the mouse over the status panel hides it, and the page's own CommentBar state
    // records that it is hidden.
    QTest::mouseMove(fMain->pnlAddingComment, QPoint(2, 2));
    ASSERT_TRUE(Wait([&] { return !fMain->pnlAddingComment->isVisible(); }, 5000));
    EXPECT_FALSE(page->CommentBar.CommentStatusVisible);
    // After a failure ClearCommentOnTouch stays false, so two moves over the box leave the text in
    // place for another try.
    QTest::mouseMove(box->viewport(), QPoint(10, 10));
    QTest::mouseMove(box->viewport(), QPoint(12, 12));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("第一条"));

    // After a success the next pass over the box empties it, once.
    fWeb->SetFault(TStandinWebService::TFault::None);
    fMain->acAddComment->trigger();
    ASSERT_TRUE(Wait([&] { return posted.size() == 2; }));
    EXPECT_EQ(fMain->pnlAddingComment->text(), QStringLiteral("评论发表成功！"));
    // A success does not empty the box at once; the text waits for the next mouse pass.
    EXPECT_EQ(box->toPlainText(), QStringLiteral("第一条"));
    // The mouse first goes to pnlBottom so that the next move counts as a new entry into the box.
    QTest::mouseMove(fMain->pnlBottom, QPoint(1, 1));
    QTest::mouseMove(box->viewport(), QPoint(20, 10));
    ASSERT_TRUE(Wait([&] { return box->toPlainText().isEmpty(); }, 5000));
    EXPECT_FALSE(fMain->pnlAddingComment->isVisible());
    // The flag is used up by that single clear, so text typed afterwards survives further passes.
    EXPECT_FALSE(page->CommentBar.ClearCommentOnTouch);
    QTest::keyClicks(box, "next");
    QTest::mouseMove(box->viewport(), QPoint(30, 10));
    EXPECT_EQ(box->toPlainText(), "next");
}

// Checks that the online panel belongs to each page, carries the page address in its query,
// reloads on 刷新 and follows its page to a new address.
TEST_F(CommentBoxTest, OnlinePanelFollowsTheCurrentPageAndRefreshes)
{
    MakeWindow();
    TGXWebBrowserPage* page = fMain->CurrentPage();
    ASSERT_TRUE(Load(page, "/fun.htm", QStringLiteral("欢迎使用")));
    // Each page builds its panel asynchronously, so the test waits until the panel exists and its
    // own page has loaded.
    ASSERT_TRUE(Wait([&] { return page->OnlinePanel() && page->OnlinePanel()->title() == QStringLiteral("在线网友"); }));
    QWebEngineView* panel = page->OnlinePanel();
    EXPECT_EQ(fMain->pnlOnline->currentWidget(), panel);
    // The panel address is OnlineViewBaseHost followed by URL=<encoded page address> and
    // &MessageR=. Only that prefix is checked; the rest of the query is not.
    EXPECT_TRUE(panel->url().toString().startsWith(fWeb->BaseURL() + "/onlineview.aspx?URL=" +
                                                   EncodeUrlParam(fWeb->BaseURL() + "/fun.htm") + "&MessageR="))
        << panel->url().toString().toStdString();

    // 刷新 loads the panel again.
    QSignalSpy loads(panel->page(), &QWebEnginePage::loadFinished);
    QTest::mouseClick(fMain->tbnRefresh, Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return loads.size() >= 1; }));

    // Another page brings its own panel; the first panel follows its page to a new address.
    TGXWebBrowserPage* second = fMain->OpenUrlInTab(fWeb->BaseURL() + "/notes/", true, true);
    ASSERT_TRUE(Wait([&] { return second->OnlinePanel() && fMain->pnlOnline->currentWidget() == second->OnlinePanel(); }));
    // Selecting the first page again switches the stack back to the same panel object, not a new
    // one.
    fMain->SelectPage(page, page->TabButton);
    EXPECT_EQ(fMain->pnlOnline->currentWidget(), panel);
    // Navigating the first page must change its panel address so that it encodes the new page.
    ASSERT_TRUE(Load(page, "/comments/", QStringLiteral("评论大厅")));
    EXPECT_TRUE(Wait([&] { return panel->url().toString().contains(EncodeUrlParam(fWeb->BaseURL() + "/comments/")); }));
}

// A service that cannot be reached: each panel shows the installation's own
// page for it, not the engine's error page.
TEST_F(CommentBoxTest, SidePanelsShowTheirLocalPagesWhenTheServiceIsUnreachable)
{
    // The installation's default pages are copied into Extensions, where the window looks for its
    // offline fallbacks.
    for (const QString name : {"onlinedefault.htm", "commentdefault.htm"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QX_BROWSER_DATA "/") + name, fRoot + "Extensions/" + name));
    // Listening on a free port and closing it again gives a localhost address with nothing behind
    // it, so connections to it are refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString dead = "http://127.0.0.1:" + QString::number(closed.serverPort());
    closed.close();
    // Both host files point the online and comment views at the closed port.
    for (const QString& file : {fRoot + "HostConfig", fRoot + "UserHostConfig"}) {
        WriteIniString(file, "OnlineCommentHost", "OnlineViewBaseHost", dead + "/onlineview.aspx?");
        WriteIniString(file, "OnlineCommentHost", "CommentViewBaseHost", dead + "/commentview.aspx?");
    }
    MakeWindow();
    TGXWebBrowserPage* page = fMain->CurrentPage();
    ASSERT_TRUE(Load(page, "/fun.htm", QStringLiteral("欢迎使用")));
    const QUrl online = QUrl::fromLocalFile(fRoot + "Extensions/onlinedefault.htm");
    // The panel must end on the local file, not merely at some address; the title shows that the
    // file itself was rendered.
    ASSERT_TRUE(Wait([&] {
        return page->OnlinePanel() && page->OnlinePanel()->url() == online && page->OnlinePanel()->title() == QStringLiteral("在线网友");
    })) << (page->OnlinePanel() ? page->OnlinePanel()->url().toString().toStdString() : "no panel");
    EXPECT_EQ(fMain->pnlOnline->currentWidget(), page->OnlinePanel());

    // The comment panel is only created once the side bar is opened, so the button is clicked
    // before waiting for it.
    QTest::mouseClick(fMain->btnShowLeftBar, Qt::LeftButton);  // the comment side bar, docked open
    const QUrl comments = QUrl::fromLocalFile(fRoot + "Extensions/commentdefault.htm");
    ASSERT_TRUE(Wait([&] {
        return page->CommentPanel() && page->CommentPanel()->url() == comments && page->CommentPanel()->title() == QStringLiteral("网友评论");
    })) << (page->CommentPanel() ? page->CommentPanel()->url().toString().toStdString() : "no panel");
}

// Logged out, the personal buttons warn and ask the messenger to show its login, while the hall
// buttons open their pages. After a login, the personal buttons open their pages too.
TEST_F(CommentBoxTest, CommunityButtonsOpenTheirPagesTheOwnOnesAfterALogin)
{
    StartMessengerPeer();
    MakeWindow();
    // A null warning marks a button that works without a login. The title is both the button text
    // and the title of the page it opens.
    const struct {
        QToolButton* button;
        const char* warning;  // logged out
        const char* title;    // the stand-in's page
    } buttons[] = {
        {fMain->btnMyComment, "请先登录之后才能看您的评论！", "我的评论"},
        {fMain->btnMyNote, "请先登录之后才能看您的网络笔记！", "我的笔记"},
        {fMain->btnAllReview, nullptr, "评论大厅"},
        {fMain->btnNoteHall, nullptr, "笔记中心"},
    };
    for (const auto& b : buttons) {
        ASSERT_TRUE(b.button);
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.title));
        // The tab count is saved so that a refused click can be shown to have opened no tab.
        const int tabs = fMain->TabStrip()->TabCount();
        QTest::mouseClick(b.button, Qt::LeftButton);
        if (b.warning) {
            ASSERT_TRUE(WaitBox(QString::fromUtf8(b.warning)));
            // The current message count is taken before the answer, so that exactly one new
            // message is waited for.
            const size_t before = Received().size();
            Answer(QMessageBox::Ok);
            // The login goes to the running messenger.
            ASSERT_TRUE(WaitReceived(int(before) + 1));
            // The new message asks the peer from StartMessengerPeer to show its main form, which
            // is where the user logs in.
            EXPECT_EQ(Received().back().first, CopyDataShowMainForm);
            EXPECT_EQ(fMain->TabStrip()->TabCount(), tabs);
        } else {
            EXPECT_TRUE(TabWithTitle(QString::fromUtf8(b.title))) << b.title;
        }
    }
    // After the login only the buttons that warned before are clicked again, and no message box
    // may appear.
    LogIn();
    for (const auto& b : buttons) {
        if (!b.warning)
            continue;
        QTest::mouseClick(b.button, Qt::LeftButton);
        EXPECT_TRUE(TabWithTitle(QString::fromUtf8(b.title))) << b.title;
        EXPECT_EQ(Box(), nullptr);
    }
}
