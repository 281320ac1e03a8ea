#include "BrowserFixture.h"

#include <QApplication>
#include <QComboBox>

#include "browser/tabs/TabRules.h"
#include "suite/links/GXUtils.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

TEST_F(BrowserTest, PageTitleShowsInWindowTabAndStatus)
{
    MakeWindow();
    EXPECT_TRUE(fMain->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_TRUE(Wait([&] { return fMain->isMaximized(); }));
    EXPECT_TRUE(Wait([&] { return fMain->geometry() == fMain->screen()->availableGeometry(); }));
    EXPECT_EQ(fMain->TabStrip()->TabCount(), 1);

    const QString url = fServer.Url("/page/p?title=Hello");
    fMain->WMCopyData(9008, url);  // the first start's address: one tab shows it
    TGXWebBrowserPage* page = fMain->CurrentPage();
    ASSERT_TRUE(WaitLoaded(page, url));
    ASSERT_TRUE(Wait([&] { return fMain->windowTitle() == "Hello - 翠鸣互动浏览器"; }));
    EXPECT_EQ(fMain->TabStrip()->TabCount(), 1);
    EXPECT_EQ(Caption(0), "Hello");
    EXPECT_EQ(fMain->cbURL->currentText(), url);
    EXPECT_FALSE(fMain->btnGoBack->isEnabled());
    const QString next = fServer.Url("/page/q?title=Next");
    page->Navigate(next);
    ASSERT_TRUE(WaitLoaded(page, next));
    EXPECT_TRUE(Wait([&] { return fMain->btnGoBack->isEnabled(); }));
    EXPECT_FALSE(fMain->btnGoForward->isEnabled());
    QTest::mouseClick(fMain->btnGoBack, Qt::LeftButton);
    ASSERT_TRUE(WaitLoaded(page, url));
    EXPECT_TRUE(Wait([&] { return fMain->btnGoForward->isEnabled(); }));
    // "完成" hides the status panel instead of showing it.
    EXPECT_TRUE(Wait([&] { return !fMain->pnlStatus->isVisible(); }));
    fMain->ShowStatusText("http://hover/");
    EXPECT_TRUE(fMain->pnlStatus->isVisible());
    EXPECT_EQ(fMain->lblStatus->text(), "http://hover/");
    fMain->ShowStatusText("完成");
    EXPECT_TRUE(fMain->pnlStatus->isVisible());
    EXPECT_TRUE(Wait([&] { return !fMain->pnlStatus->isVisible(); }));
}

TEST_F(BrowserTest, ClosingTabsAndTheTabMenu)
{
    MakeWindow();
    TGXTabContainer* strip = fMain->TabStrip();
    // Closing the only tab blanks it.
    fMain->acCloseCurPage->trigger();
    EXPECT_EQ(strip->TabCount(), 1);
    ASSERT_TRUE(Wait([&] { return Caption(0) == "空白页"; }));

    // Tabs A..E, opened right of the current one in turn.
    QStringList names = {"A", "B", "C", "D", "E"};
    for (const QString& n : names)
        OpenAndWait(fServer.Url("/page/" + n));
    // The first blank tab, then A..E (each right of the one before).
    ASSERT_EQ(strip->TabCount(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Caption(i + 1), names[i]);

    // Closing the current tab activates its left neighbour.
    fMain->acCloseCurPage->trigger();
    EXPECT_EQ(strip->TabCount(), 5);
    EXPECT_EQ(fMain->CurrentTabButton(), strip->Tab(4));
    EXPECT_EQ(Caption(4), "D");

    // The tab menu on a tab that is not current: "关闭页签" closes only that tab.
    TGXToolButton* b = strip->Tab(1);  // A
    QTest::mouseClick(b, Qt::RightButton);
    ASSERT_TRUE(Wait([&] { return fMain->pmTab->isVisible(); }));
    fMain->pmTab->hide();
    fMain->acCloseTab->trigger();
    EXPECT_EQ(strip->TabCount(), 4);
    EXPECT_EQ(Caption(1), "B");
    EXPECT_EQ(fMain->CurrentTabButton(), strip->Tab(3));  // D stays current

    // "关闭右侧所有页签" on B: B becomes current, C and D go.
    QTest::mouseClick(strip->Tab(1), Qt::RightButton);
    fMain->pmTab->hide();
    fMain->acCloseRightTabs->trigger();
    EXPECT_EQ(strip->TabCount(), 2);
    EXPECT_EQ(fMain->CurrentTabButton(), strip->Tab(1));
    EXPECT_EQ(Caption(1), "B");

    // Closing the first tab while it is current activates the new first tab.
    QTest::mouseClick(strip->Tab(0), Qt::LeftButton);
    EXPECT_EQ(fMain->CurrentTabButton(), strip->Tab(0));
    fMain->acCloseCurPage->trigger();
    EXPECT_EQ(strip->TabCount(), 1);
    EXPECT_EQ(Caption(0), "B");
    EXPECT_EQ(fMain->CurrentTabButton(), strip->Tab(0));

    // "关闭其它所有页签" and "关闭所有页签".
    OpenAndWait(fServer.Url("/page/F"));
    OpenAndWait(fServer.Url("/page/G"));
    QTest::mouseClick(strip->Tab(1), Qt::RightButton);  // F
    fMain->pmTab->hide();
    fMain->acCloseOthers->trigger();
    ASSERT_EQ(strip->TabCount(), 1);
    EXPECT_EQ(Caption(0), "F");
    OpenAndWait(fServer.Url("/page/H"));
    fMain->acCloseAllPages->trigger();
    ASSERT_EQ(strip->TabCount(), 1);
    EXPECT_TRUE(Wait([&] { return Caption(0) == "空白页"; }));
}

TEST_F(BrowserTest, NewTabPlacementLimitAndDrag)
{
    Config("OtherCon", "TabAppendStyle", "0");
    MakeWindow();
    TGXTabContainer* strip = fMain->TabStrip();
    fMain->OpenUrlInTab(fServer.Url("/page/A"), true, false);
    fMain->OpenUrlInTab(fServer.Url("/page/B"), true, false);
    QTest::mouseClick(strip->Tab(0), Qt::LeftButton);
    TGXWebBrowserPage* c = fMain->OpenUrlInTab(fServer.Url("/page/C"), false, false);
    EXPECT_EQ(strip->Tab(3)->Page(), c);  // at the end, not next to the current tab
    EXPECT_EQ(fMain->CurrentTabButton(), strip->Tab(0));

    // A new blank tab waits for an address: the caret is in the address box.
    fMain->CurrentPage()->WebBrowser()->setFocus();
    QTest::keyClick(fMain.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(fMain->CurrentPage()->CurrentAddress(), "about:blank");
    EXPECT_TRUE(Wait([&] { return fMain->cbURL->hasFocus() || fMain->cbURL->isAncestorOf(QApplication::focusWidget()); }, 5000));
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    EXPECT_EQ(fMain->cbURL->currentText(), "typed");

    // Ctrl+N opens tabs while the strip has at most 30 buttons.
    for (int i = 0; i < 40 && strip->ButtonCount() < 30; ++i)
        QTest::keyClick(fMain.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(strip->ButtonCount(), 30);
    EXPECT_TRUE(fMain->acNewBankPage->isEnabled());
    QTest::keyClick(fMain.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(strip->ButtonCount(), 31);
    EXPECT_FALSE(fMain->acNewBankPage->isEnabled());
    QTest::keyClick(fMain.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 2, 10));
    EXPECT_EQ(strip->ButtonCount(), 31);
    // A URL from outside is not limited (the last tab is not blank, so it is not reused).
    TGXWebBrowserPage* lastPage = strip->Tab(strip->TabCount() - 1)->Page();
    lastPage->Navigate(fServer.Url("/page/last"));
    ASSERT_TRUE(WaitLoaded(lastPage, fServer.Url("/page/last")));
    fMain->WMCopyData(9001, fServer.Url("/page/more"));
    EXPECT_EQ(strip->ButtonCount(), 32);

    // Drag the last tab onto the first: it moves before it.
    TGXToolButton* last = strip->Tab(strip->TabCount() - 1);
    TGXToolButton* first = strip->Tab(0);
    strip->resize(strip->width(), strip->height());
    QTest::mousePress(last, Qt::LeftButton, {}, QPoint(5, 5));
    const QPoint target = last->mapFromGlobal(first->mapToGlobal(QPoint(5, 5)));
    QMouseEvent move(QEvent::MouseMove, target, last->mapToGlobal(target), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(last, &move);
    QTest::mouseRelease(last, Qt::LeftButton, {}, target);
    EXPECT_EQ(strip->Tab(0), last);
    EXPECT_EQ(strip->Tab(1), first);
}

TEST_F(BrowserTest, CaptionsAndToolTipsOfPageTitles)
{
    MakeWindow();
    const QString chinese = QString(60, QChar(0x7FE0));  // 120 bytes in CP936
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/page/x?title=" + QUrl::toPercentEncoding(chinese)));
    TGXToolButton* b = page->TabButton;
    ASSERT_TRUE(Wait([&] { return b->text() == chinese; }));
    const QString shown = b->ShownCaption();
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    EXPECT_TRUE(chinese.startsWith(shown.chopped(3)));  // whole characters only

    const QString hostile = "<img src=\"/dev/zero\">x";
    TGXWebBrowserPage* p2 = OpenAndWait(fServer.Url("/page/y?title=" + QUrl::toPercentEncoding(hostile)));
    ASSERT_TRUE(Wait([&] { return p2->TabButton->text() == hostile; }));
    EXPECT_FALSE(p2->TabButton->toolTip().contains("<img"));
}

TEST_F(BrowserTest, CopyDataCommands)
{
    MakeWindow();
    TGXTabContainer* strip = fMain->TabStrip();
    const QString a = fServer.Url("/page/a");
    fMain->WMCopyData(9001, a);  // the blank last tab is reused
    EXPECT_EQ(strip->TabCount(), 1);
    ASSERT_TRUE(WaitLoaded(fMain->CurrentPage(), a));
    fMain->WMCopyData(9001, fServer.Url("/page/b"));
    EXPECT_EQ(strip->TabCount(), 2);
    EXPECT_EQ(fMain->CurrentTabButton(), strip->Tab(1));
    fMain->WMCopyData(9009, QString());
    EXPECT_EQ(strip->TabCount(), 2);
    fMain->WMCopyData(9010, "GXBrowserProtocol://action=13@");
    fMain->WMCopyData(9011, "afterautoupdate**gx**");
    fMain->WMCopyData(9002, "ignored");
    ASSERT_EQ(fCommands.size(), 2u);
    EXPECT_EQ(fCommands[0], std::make_pair(9010, QString("GXBrowserProtocol://action=13@")));
    EXPECT_EQ(fCommands[1].first, 9011);
}

TEST_F(BrowserTest, ClosingSavesTheOpenAddresses)
{
    MakeWindow();
    const QString a = fServer.Url("/page/a"), b = fServer.Url("/page/b");
    OpenAndWait(a);
    fMain->OpenUrlInTab("about:blank", true, false);
    OpenAndWait(b);
    ASSERT_EQ(fMain->TabStrip()->TabCount(), 4);  // blank, a, blank, b in some order
    fMain->close();
    const QString config = fFolder + "Extensions/Config";
    QStringList saved;
    ReadIniSectionList(config, "LastCloseList", saved, true);
    QStringList expected;
    for (TGXToolButton* t : fMain->TabStrip()->Tabs()) {
        const QString u = t->Page()->GetLocationURL();
        if (u != "about:blank" && !u.isEmpty())
            expected << u;
    }
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(saved.size(), 2);
    EXPECT_EQ(ReadIniString(config, "LastCloseList", "2", "none"), "none");
}
