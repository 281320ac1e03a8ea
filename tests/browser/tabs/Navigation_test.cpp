#include "BrowserFixture.h"

#include "browser/data/AddressList.h"
#include "browser/data/HistoryFile.h"
#include "browser/data/DefaultBrowser.h"
#include "browser/nav/ClearForm.h"
#include "browser/nav/DefaultForm.h"
#include "browser/nav/FavoritesImportForm.h"
#include "platform/IniFile.h"
#include "browser/nav/Navigation.h"
#include "browser/options/GXOptionFrm.h"
#include "browser/tabs/TabRules.h"
#include "platform/Registry.h"
#include "suite/links/GXUtils.h"
#include "support/WindowCheck.h"
#include "ui/web/PageSetupForm.h"
#include "ui/web/PrintPreviewForm.h"
#include "ui/web/WebPagePrinter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QRadioButton>
#include <QProcess>
#include <QStandardPaths>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Nav and Type reach through fMain and so need MakeWindow first; the other helpers work only on a
// given page or on the registry.
class NavigationTest : public BrowserTest {
protected:
    // The window's navigation object, owner of the actions, menus and address list the tests
    // trigger and inspect.
    TGXNavigation* Nav() const { return fMain->Nav; }

    // Types into the address box as the user does and presses Enter.
    void Type(const QString& text)
    {
        // Goes through the combo box's own line edit, the widget a user types into, so the box's
        // Enter handling runs as it would for a user.
        QLineEdit* edit = fMain->cbURL->lineEdit();
        edit->setFocus();
        // Selecting everything first makes the insert replace the address the box showed instead
        // of adding to it.
        edit->selectAll();
        edit->insert(text);  // key clicks carry ASCII only
        // Return is a plain key, so a key click can deliver it and start the navigation.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    bool WaitTitle(TGXWebBrowserPage* page, const QString& title)
    {
        // A guarded pointer: if the tab is closed during the wait, the predicate sees null and
        // keeps answering false instead of reading a freed page.
        QPointer<TGXWebBrowserPage> p(page);
        // Uses Wait's default 30 s limit; the title compared is what the local server put in
        // <title>, e.g. "typed" for /page/typed.
        return Wait([&] { return p && p->PageTitle == title; });
    }
    // Shows the address again until its title says what is wanted (cookie changes settle late).
    // The engine clears cookies in its own time: load again until the page
    // shows what it was sent, within a deadline rather than a count of loads.
    bool ReloadUntilTitle(TGXWebBrowserPage* page, const QString& url, const QString& title)
    {
        // One overall limit of 60 s, checked only between rounds: a round that starts at 59 s
        // still runs its full WaitLoaded (up to 30 s) and its 1 s title wait.
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            // Navigates even when the page already shows this address, so every round fetches the
            // page again with whatever cookies the engine holds at that moment.
            page->Navigate(url);
            // A load that ends with another title is no failure: the short 1 s wait gives up and
            // the loop loads once more.
            if (WaitLoaded(page, url) && Wait([&] { return page->PageTitle == title; }, 1000))
                return true;
        }
        // Reached only after the deadline; callers print the page's last title in their failure
        // message.
        return false;
    }
    static QString TypedUrl(int n)
    {
        // Typed addresses live as values Url0, Url1 and so on under one registry key; the tests
        // expect Url0 to hold the address typed last.
        return Registry().ReadString(AddressRules::kTypedUrlsKey, QStringLiteral("Url%1").arg(n));
    }
    QWidget* FocusedPage(TGXWebBrowserPage* page)
    {
        // Key and wheel events for the page go to the view's focus proxy, the widget that takes
        // the page's input, not to the view itself.
        QWidget* proxy = page->WebBrowser()->focusProxy();
        EXPECT_NE(proxy, nullptr);
        // Focus can arrive late while the engine's widget settles, so the helper gives it up to 5
        // s.
        proxy->setFocus();
        EXPECT_TRUE(Wait([&] { return proxy->hasFocus(); }, 5000));
        return proxy;
    }
};

TEST_F(NavigationTest, TypedWordsSearchAndTypedAddressesOpen)
{
    // The search file maps each engine to a prefix on the local server, so a search lands on
    // /baidu or /search and the page's title shows the exact query the window built.
    ASSERT_TRUE(qxtest::WriteFileBytes(fFolder + "SearchConfig",
                                       ("[SearchEngine]\r\nbaidu=" + fServer.Url("/baidu?word=") +
                                        "\r\ngoogle=" + fServer.Url("/search?q=") + "\r\n")
                                           .toUtf8()));
    // Style 0 is expected to start the window with NBaidu checked and NGoogle not.
    Config("SearchEngineStyle", "Default", "0");
    MakeWindow();
    EXPECT_TRUE(Nav()->NBaidu->isChecked());
    EXPECT_FALSE(Nav()->NGoogle->isChecked());
    TGXWebBrowserPage* page = fMain->CurrentPage();

    // The same two characters reach the two engines percent-encoded in different bytes (four on
    // the Baidu side, six on the Google side), so each expected title pins that engine's encoding.
    Type(QStringLiteral("天气"));
    EXPECT_TRUE(WaitTitle(page, "word=%CC%EC%C6%F8")) << page->PageTitle.toStdString();
    // The full search address, not the typed words, enters the typed list.
    EXPECT_EQ(TypedUrl(0), fServer.Url("/baidu?word=%CC%EC%C6%F8"));

    // The choice of engine is written at once: the config file holds 1 while the window is still
    // open.
    Nav()->NGoogle->trigger();
    EXPECT_EQ(ReadIniInteger(fMain->ConfigFile(), "SearchEngineStyle", "Default", -1), 1);
    Type(QStringLiteral("天气"));
    EXPECT_TRUE(WaitTitle(page, "q=%E5%A4%A9%E6%B0%94")) << page->PageTitle.toStdString();

    // Both engines: Google here, Baidu in a tab behind.
    Nav()->NWholeSearch->trigger();
    // With the whole-search mode one typing searches both engines, so the tab count goes from 1 to
    // 2 while the current tab stays the same.
    Type(QStringLiteral("雨"));
    ASSERT_TRUE(Wait([&] { return fMain->TabStrip()->TabCount() == 2; }));
    EXPECT_EQ(fMain->CurrentPage(), page);
    EXPECT_TRUE(WaitTitle(page, "q=%E9%9B%A8"));
    TGXWebBrowserPage* behind = fMain->TabStrip()->Tab(1)->Page();
    EXPECT_TRUE(WaitTitle(behind, "word=%D3%EA")) << behind->PageTitle.toStdString();
    // Both searches enter the typed list, the current tab's Google address as Url0 and the Baidu
    // one behind it as Url1.
    EXPECT_EQ(TypedUrl(0), fServer.Url("/search?q=%E9%9B%A8"));
    EXPECT_EQ(TypedUrl(1), fServer.Url("/baidu?word=%D3%EA"));

    // An address without a scheme opens as http and enters the typed list with it.
    const QString typed = QStringLiteral("127.0.0.1:%1/page/typed").arg(fServer.Port());
    // Typed without a scheme; the title "typed" comes from the server's /page/<name> route.
    Type(typed);
    EXPECT_TRUE(WaitTitle(page, "typed"));
    EXPECT_EQ(TypedUrl(0), "http://" + typed);
    // The drop-down shows the same address, scheme added, at its top.
    EXPECT_EQ(fMain->cbURL->itemText(0), "http://" + typed);

    // Privacy mode keeps the typed list as it was.
    fMain->PageOptions.PrivateMode = true;
    // PrivateMode is set directly on the window's page options before typing; Url0 must still be
    // the address typed earlier.
    Type(QStringLiteral("127.0.0.1:%1/page/private").arg(fServer.Port()));
    EXPECT_TRUE(WaitTitle(page, "private"));
    EXPECT_EQ(TypedUrl(0), "http://" + typed);
}

// Three typed addresses are written before the window is made, so the box starts with three items
// in that order.
TEST_F(NavigationTest, DropDownListOpensWalksAndClosesFromTheKeyboard)
{
    const QStringList typed = {fServer.Url("/page/one"), fServer.Url("/page/two"), fServer.Url("/page/three")};
    Registry reg;
    for (int i = 0; i < typed.size(); ++i)
        reg.WriteString(AddressRules::kTypedUrlsKey, QStringLiteral("Url%1").arg(i), typed[i]);
    MakeWindow();
    TGXWebBrowserPage* page = fMain->CurrentPage();
    ASSERT_TRUE(page);
    QComboBox* box = fMain->cbURL;
    QLineEdit* edit = box->lineEdit();
    QAbstractItemView* list = box->view();
    ASSERT_EQ(box->count(), 3);
    edit->setFocus();
    edit->setText(typed[0]);

    QTest::keyClick(edit, Qt::Key_Up);  // closed: Up does nothing
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(edit->text(), typed[0]);

    // Down on the closed box opens the list; the following keys go to the list view itself.
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_TRUE(Wait([&] { return list->isVisible(); }));
    QTest::keyClick(list, Qt::Key_Down);
    // Walking the list copies the current item into the edit and puts the cursor at its end, e.g.
    // position 33 for a 33-character address.
    EXPECT_EQ(edit->text(), typed[1]);
    EXPECT_EQ(edit->cursorPosition(), typed[1].size());
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);  // stops at the first
    EXPECT_EQ(edit->text(), typed[0]);
    QTest::keyClick(list, Qt::Key_Down);
    // Escape closes the list but keeps the last item walked to, typed[1], in the edit and fully
    // selected.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(Wait([&] { return !list->isVisible(); }));
    EXPECT_EQ(edit->text(), typed[1]);
    EXPECT_EQ(edit->selectedText(), typed[1]);

    // Enter on the third opens it, and it leads the typed list from then on.
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_TRUE(Wait([&] { return list->isVisible(); }));
    // Starting from typed[0]: the first Down reaches typed[1], the second typed[2], the third is
    // ignored.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);  // stops at the last
    EXPECT_EQ(edit->text(), typed[2]);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(Wait([&] { return !list->isVisible(); }));
    EXPECT_TRUE(WaitTitle(page, "three")) << page->PageTitle.toStdString();
    // The opened address moves to Url0 and the others shift down, typed[0] to Url1; it is not
    // added twice, so the box still holds three items.
    EXPECT_EQ(TypedUrl(0), typed[2]);
    EXPECT_EQ(TypedUrl(1), typed[0]);
    EXPECT_EQ(box->itemText(0), typed[2]);
    EXPECT_EQ(box->count(), 3);

    // A click on an item opens it too.
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_TRUE(Wait([&] { return list->isVisible(); }));
    // After the reordering the items read [three, one, two], so row 2 is typed[1].
    const QModelIndex last = box->model()->index(2, 0);
    ASSERT_EQ(last.data().toString(), typed[1]);
    // Where the item shows: the list can be narrower than its rows when the
    // window has not taken its full width yet.
    const QRect row = list->visualRect(last);
    // The x used is the row's centre or half the viewport's width, whichever is smaller, so the
    // click stays inside the visible part of the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(std::min(row.center().x(), list->viewport()->width() / 2), row.center().y()));
    EXPECT_TRUE(WaitTitle(page, "two")) << page->PageTitle.toStdString();
    // A mouse choice also moves its address to the front of the typed list.
    EXPECT_EQ(TypedUrl(0), typed[1]);
}

// Typing lists the typed addresses that hold the text, in their order, then
// the history's, newest first, as many as the list shows; the drop-down's
// typed addresses carry the history's titles.
TEST_F(NavigationTest, TypingListsTypedThenHistoryMatchesNewestFirst)
{
    // Forty visits, all stamped with the same time; odd i gets an "odd" path and even i an "EVEN"
    // path, so a search for "even" hits half of them and in another case.
    std::vector<THistoryRec> visits;
    const QString now = HistoryFile::NavTimeText(QDateTime::currentDateTime());
    for (int i = 0; i < 40; ++i)
        visits.push_back({QStringLiteral("Page %1").arg(i),
                          QStringLiteral("http://host%1.example/%2").arg(i).arg(i % 2 ? "odd" : "EVEN"), now});
    // Written before the window is made so the window reads them at start.
    ASSERT_TRUE(HistoryFile::SaveHistory(fFolder + "Extensions/History.xml", visits));
    // typed[0] is also visit 3's address; typed[1] matches no visit.
    const QStringList typed = {"http://host3.example/odd", "http://typed.example/even"};
    Registry reg;
    for (int i = 0; i < typed.size(); ++i)
        reg.WriteString(AddressRules::kTypedUrlsKey, QStringLiteral("Url%1").arg(i), typed[i]);
    MakeWindow();
    QComboBox* box = fMain->cbURL;
    // Item 0 is visit 3's address, so it carries that visit's title in the form ItemTitle gives;
    // item 1 has no visit and so no title data at all.
    EXPECT_TRUE(Wait([&] { return box->itemData(0, kAddressTitleRole).toString() == AddressRules::ItemTitle("Page 3"); }));
    EXPECT_EQ(box->itemData(1, kAddressTitleRole), QVariant());
    QLineEdit* edit = box->lineEdit();
    // Completions show in the completer's popup, not in the box's own drop-down.
    QAbstractItemView* popup = box->completer()->popup();
    // The popup's rows while it is visible, an empty list while it is hidden.
    const auto shown = [&] {
        QStringList rows;
        for (int r = 0; popup->isVisible() && r < popup->model()->rowCount(); ++r)
            rows << popup->model()->index(r, 0).data().toString();
        return rows;
    };
    // keyClicks types key by key, so the completer sees each change as a user's typing would cause
    // it.
    const auto type = [&](const QString& text) {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    };

    // For "even": typed[1] first, then the twenty EVEN visits from host38 down to host0; with one
    // shared time, later visits count as newer. typed[0] holds no "even" and is left out.
    QStringList even = {typed[1]};
    for (int i = 38; i >= 0; i -= 2)
        even << QStringLiteral("http://host%1.example/EVEN").arg(i);
    type("even");
    EXPECT_TRUE(Wait([&] { return shown() == even; })) << shown().join(' ').toStdString();
    // "evenx" matches nothing, so the popup closes instead of staying empty.
    QTest::keyClicks(edit, "x");
    EXPECT_TRUE(Wait([&] { return !popup->isVisible(); }));

    // Every address holds ".example": both typed ones first, then visits from host39 down,
    // skipping host3 because typed[0] already lists it, until kMaxCompletions rows; with a cap of
    // 10 that is host39 to host32.
    QStringList many = typed;
    for (int i = 39; many.size() < TGXNavigation::kMaxCompletions; --i)
        if (i != 3)
            many << QStringLiteral("http://host%1.example/%2").arg(i).arg(i % 2 ? "odd" : "EVEN");
    // Upper-case text against lower-case addresses: matching is expected to ignore case.
    type("AMPLE");
    EXPECT_TRUE(Wait([&] { return shown() == many; })) << shown().join(' ').toStdString();
}

// No SearchEngineStyle is written here; the window is expected to start with Google checked in the
// engine pair.
TEST_F(NavigationTest, MainMenuEnginePairSwitchesBetweenBaiduAndGoogle)
{
    ASSERT_TRUE(qxtest::WriteFileBytes(fFolder + "SearchConfig",
                                       ("[SearchEngine]\r\nbaidu=" + fServer.Url("/baidu?word=") +
                                        "\r\ngoogle=" + fServer.Url("/search?q=") + "\r\n")
                                           .toUtf8()));
    MakeWindow();
    TGXWebBrowserPage* page = fMain->CurrentPage();
    // The pair of engine actions sits in a submenu of the main menu found by its object name.
    auto* engines = Nav()->pmMainMenu->findChild<QMenu*>(QStringLiteral("pmSearchEngines"));
    ASSERT_TRUE(engines);
    EXPECT_EQ(engines->actions(), (QList<QAction*>{Nav()->acBaidu, Nav()->acGoogle}));
    EXPECT_TRUE(Nav()->acGoogle->isChecked());
    EXPECT_FALSE(Nav()->acBaidu->isChecked());

    Nav()->acBaidu->trigger();  // checked: Baidu searches, the search button and its menu agree
    EXPECT_TRUE(Nav()->acBaidu->isChecked());
    EXPECT_FALSE(Nav()->acGoogle->isChecked());
    EXPECT_TRUE(Nav()->NBaidu->isChecked());
    // The search button's tool tip names the chosen engine, and the config holds 0 for Baidu as in
    // the first test.
    EXPECT_EQ(Nav()->btnSearch->toolTip(), "使用百度搜索引擎，在地址栏中键入内容直接搜索");
    EXPECT_EQ(ReadIniInteger(fMain->ConfigFile(), "SearchEngineStyle", "Default", -1), 0);
    Type(QStringLiteral("天气"));
    EXPECT_TRUE(WaitTitle(page, "word=%CC%EC%C6%F8")) << page->PageTitle.toStdString();

    Nav()->acBaidu->trigger();  // unchecked: the other one takes over
    EXPECT_FALSE(Nav()->acBaidu->isChecked());
    EXPECT_TRUE(Nav()->acGoogle->isChecked());
    EXPECT_TRUE(Nav()->NGoogle->isChecked());
    Type(QStringLiteral("天气"));
    EXPECT_TRUE(WaitTitle(page, "q=%E5%A4%A9%E6%B0%94")) << page->PageTitle.toStdString();

    // Unchecking Google hands the role back to Baidu, which NBaidu then shows.
    Nav()->acGoogle->trigger();
    EXPECT_TRUE(Nav()->NBaidu->isChecked());
    Nav()->NWholeSearch->trigger();  // neither of the pair is the engine now
    EXPECT_FALSE(Nav()->acBaidu->isChecked());
    EXPECT_FALSE(Nav()->acGoogle->isChecked());
}

// The served page counts Escape keydowns in window.escs, so the test can read whether the key
// reached the page.
TEST_F(NavigationTest, ShortcutsInsideThePageRunTheBrowsersActionsAndEscReachesThePage)
{
    MakeWindow();
    // Set after MakeWindow but before the page is opened; the server answers /keys with this body.
    fServer.SetPageBody("/keys",
                        "<html><head><title>keys</title></head><body><input id=i>"
                        "<script>window.escs = 0; document.addEventListener('keydown', e => {"
                        " if (e.key === 'Escape') window.escs++; });</script></body></html>");
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/keys"));
    QWidget* proxy = FocusedPage(page);

    // A page still settling may miss the first key: press again only while none arrived.
    bool reached = false;
    // Up to four presses, each given 5 s to show up, so a settling page gets about 20 s in all
    // without the key counting twice.
    for (int attempt = 0; attempt < 4 && !reached; ++attempt) {
        QTest::keyClick(proxy, Qt::Key_Escape);
        reached = Wait([&] { return Eval(page, "window.escs").toInt() >= 1; }, 5000);
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(fMain->TabStrip()->TabCount(), 2);  // Esc closed nothing

    // Earlier loads of /keys are counted first, so F5 is shown to fetch the page exactly once
    // more.
    const int loads = fServer.Requested().count("/keys");
    QTest::keyClick(proxy, Qt::Key_F5);
    EXPECT_TRUE(Wait([&] { return fServer.Requested().count("/keys") == loads + 1; }));

    // The window's first tab plus /keys, that is 2.
    const int tabs = fMain->TabStrip()->TabCount();
    proxy = FocusedPage(page);
    // Ctrl+N inside the page opens a new tab and makes it current.
    QTest::keyClick(proxy, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(Wait([&] { return fMain->TabStrip()->TabCount() == tabs + 1; }));
    EXPECT_NE(fMain->CurrentPage(), page);

    // Back to the /keys tab and focus into it again, so Ctrl+W closes that tab and not the new
    // one.
    fMain->SelectPage(page, page->TabButton);
    proxy = FocusedPage(page);
    QTest::keyClick(proxy, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(Wait([&] { return fMain->TabStrip()->TabCount() == tabs; }));
}

// A fresh tab starts at the third zoom action and the third text size.
TEST_F(NavigationTest, ZoomIsPerTabFromActionsAndCtrlWheel)
{
    MakeWindow();
    TGXWebBrowserPage* a = OpenAndWait(fServer.Url("/page/a"));
    EXPECT_TRUE(Nav()->ZoomActions[2]->isChecked());  // 100%
    EXPECT_TRUE(Nav()->TextSizeActions[2]->isChecked());  // 中

    Nav()->ZoomActions[1]->trigger();  // "75%"
    EXPECT_EQ(a->ZoomPercent, 70);
    EXPECT_DOUBLE_EQ(a->WebBrowser()->zoomFactor(), 0.7);
    // Exactly one zoom action stays checked: the one triggered.
    for (QAction* z : Nav()->ZoomActions)
        EXPECT_EQ(z->isChecked(), z == Nav()->ZoomActions[1]) << z->text().toStdString();

    // Ctrl+wheel over the page zooms by 5 a notch and never reaches the page.
    QWidget* proxy = FocusedPage(a);
    // Angle delta 240 is two notches of 120, so at 5 a notch the page goes from 70 to 80.
    const QPointF at(50, 50);
    QWheelEvent wheel(at, proxy->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    // Sent straight to the focus proxy, where a wheel over the page arrives.
    QApplication::sendEvent(proxy, &wheel);
    EXPECT_EQ(a->ZoomPercent, 80);
    EXPECT_DOUBLE_EQ(a->WebBrowser()->zoomFactor(), 0.8);

    // A second tab starts again at 100, and the zoom actions follow the now current tab.
    TGXWebBrowserPage* b = OpenAndWait(fServer.Url("/page/b"));
    EXPECT_EQ(b->ZoomPercent, 100);
    EXPECT_TRUE(Nav()->ZoomActions[2]->isChecked());
    EXPECT_FALSE(Nav()->ZoomActions[1]->isChecked());
    // Twenty triggers take 100 to 600, 25 each; the view's factor stops at 5.0, the engine's upper
    // limit, while ZoomPercent keeps the asked value.
    for (int i = 0; i < 20; ++i)
        Nav()->acExpend->trigger();
    EXPECT_EQ(b->ZoomPercent, 600);  // the asked value keeps counting
    EXPECT_DOUBLE_EQ(b->WebBrowser()->zoomFactor(), 5.0);
    Nav()->TextSizeActions[0]->trigger();  // 最大
    EXPECT_EQ(b->TextSize, 4);

    // Selecting tab a again restores its 80 and puts the middle text size back in the menu.
    fMain->SelectPage(a, a->TabButton);
    EXPECT_TRUE(Nav()->ZoomActions[1]->isChecked() == false && a->ZoomPercent == 80);
    EXPECT_TRUE(Nav()->TextSizeActions[2]->isChecked());
    // A new site in the tab keeps the tab's zoom.
    a->Navigate(fServer.Url("/page/a2"));
    // After the new address the window is given 5 s to put the tab's 0.8 back on the view.
    ASSERT_TRUE(WaitLoaded(a, fServer.Url("/page/a2")));
    EXPECT_TRUE(Wait([&] { return qFuzzyCompare(a->WebBrowser()->zoomFactor(), 0.8); }, 5000));
}

// The first tab is the one MakeWindow opens; the page that closes itself is the second.
TEST_F(NavigationTest, PageClosingItsWindowClosesItsTabAndTheLastOneBlanks)
{
    MakeWindow();
    TGXWebBrowserPage* first = fMain->CurrentPage();
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/page/closing"));
    ASSERT_EQ(fMain->TabStrip()->TabCount(), 2);
    // The script ends in 1 so Eval has a value to answer with.
    Eval(page, "window.close(); 1");
    ASSERT_TRUE(Wait([&] { return fMain->TabStrip()->TabCount() == 1; }));

    // The only tab: a page with one history entry may close its window; the tab stays, blank.
    TGXWebBrowserPage* only = OpenAndWait(fServer.Url("/page/only"));
    // Closing the start tab leaves the /page/only tab alone, with one history entry.
    fMain->CloseTab(first, first->TabButton);
    ASSERT_TRUE(Wait([&] { return fMain->TabStrip()->TabCount() == 1; }));
    Eval(only, "window.close(); 1");
    // The tab count stays 1: the page turns to about:blank instead of its tab going.
    EXPECT_TRUE(Wait([&] { return only->GetLocationURL() == "about:blank"; }));
    EXPECT_EQ(fMain->TabStrip()->TabCount(), 1);
}

TEST_F(NavigationTest, ClosedPagesFillTheMenuReopenAndSurviveARestart)
{
    MakeWindow();
    // The server decodes %26 to &, so the title becomes "Q&A" while the address keeps %26.
    OpenAndWait(fServer.Url("/page/one?title=Q%26A"));
    fMain->acCloseCurPage->trigger();
    ASSERT_FALSE(Nav()->RecentClosed.Items().empty());
    EXPECT_EQ(Nav()->RecentClosed.Items().front().Address, fServer.Url("/page/one?title=Q%26A"));
    // The menu text doubles the ampersand, since a single & in a Qt menu text marks a shortcut
    // letter.
    EXPECT_EQ(Nav()->pmCancelClose->actions().first()->text(), "Q&&A");
    EXPECT_EQ(Nav()->pmCancelClose->actions().first()->toolTip(), fServer.Url("/page/one?title=Q%26A"));

    // Reopening takes the item off the list and loads it in a tab.
    Nav()->btnCancleClose->click();
    EXPECT_TRUE(Nav()->RecentClosed.Items().empty());
    ASSERT_TRUE(Wait([&] { return fMain->CurrentPage()->PageTitle == "Q&A"; }))
        << fMain->CurrentPage()->CurrentAddress().toStdString() << " " << fMain->TabStrip()->TabCount();

    OpenAndWait(fServer.Url("/page/two"));
    fMain->acCloseCurPage->trigger();
    fMain.reset();  // the page still open joins the list at closing
    MakeWindow();
    // Two items: the Q&A tab, still open at closing, joins in front of two, closed earlier.
    ASSERT_EQ(Nav()->RecentClosed.Items().size(), 2u);
    EXPECT_EQ(Nav()->RecentClosed.Items()[0].Address, fServer.Url("/page/one?title=Q%26A"));
    EXPECT_EQ(Nav()->RecentClosed.Items()[1].Address, fServer.Url("/page/two"));
    Nav()->nClearRecentList->trigger();
    EXPECT_TRUE(Nav()->RecentClosed.Items().empty());
    const int tabs = fMain->TabStrip()->TabCount();
    Nav()->btnCancleClose->click();  // nothing left to reopen
    EXPECT_EQ(fMain->TabStrip()->TabCount(), tabs);
}

TEST_F(NavigationTest, VisitsLandInTheHistoryFileAndTheHistoryPageShowsThemAsText)
{
    // Keeps the window's own writer, so visits reach History.xml instead of fHistoryWrites.
    fRealHistoryFile = true;
    MakeWindow();
    OpenAndWait(fServer.Url("/page/h1"));
    OpenAndWait(fServer.Url("/page/h2"));
    ASSERT_TRUE(Wait([&] { return fMain->HistoryBuffer.Count() == 2; }));  // visits are reported after the load
    fMain.reset();  // closing writes what is buffered
    const QString file = fFolder + "Extensions/History.xml";
    // Rows come back in visit order, h1 first, each titled by its page name.
    std::vector<THistoryRec> rows = HistoryFile::ReadAll(file);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].URL, fServer.Url("/page/h1"));
    EXPECT_EQ(rows[1].Title, "h2");

    const QString now = HistoryFile::NavTimeText(QDateTime::currentDateTime());
    // One title holds markup and one address is a javascript: link, to see that the history page
    // shows the first as text and drops the second.
    ASSERT_TRUE(HistoryFile::SaveHistory(file, {{"<img src=x onerror=\"window.hacked=1\">", "http://x.test/", now},
                                                {"script link", "javascript:window.hacked=2", now}}));
    // The history page comes from the source tree and is copied where the window looks for it.
    QFile page(QStringLiteral(QX_SOURCE_DIR "/data/browser/GXHistory.html"));
    ASSERT_TRUE(page.copy(fFolder + "Extensions/GXHistory.html")) << page.errorString().toStdString();
    // Typed before the window is made; the box's item for it is expected to carry "h1" as its tool
    // tip.
    Registry().WriteString(AddressRules::kTypedUrlsKey, "Url0", fServer.Url("/page/h1"));
    MakeWindow();
    // The address box's list shows the title the history keeps for a typed address.
    const int typed = fMain->cbURL->findText(fServer.Url("/page/h1"));
    ASSERT_GE(typed, 0);
    EXPECT_EQ(fMain->cbURL->itemData(typed, Qt::ToolTipRole).toString(), "h1");
    Nav()->acLookHistory->trigger();
    TGXWebBrowserPage* shown = fMain->CurrentPage();
    // The page fills its list after loading, so the item count is awaited before the content is
    // checked.
    ASSERT_TRUE(Wait([&] { return Eval(shown, "document.querySelectorAll('li').length").toInt() == 4; }))
        << shown->GetLocationURL().toStdString();
    // The markup shows as text: no img element is made and window.hacked stays undefined.
    EXPECT_TRUE(Eval(shown, "document.body.innerText.includes('<img src=x onerror=')").toBool());
    EXPECT_EQ(Eval(shown, "document.querySelectorAll('img').length").toInt(), 0);
    EXPECT_EQ(Eval(shown, "String(window.hacked)").toString(), "undefined");
    EXPECT_EQ(Eval(shown, "document.querySelectorAll('a').length").toInt(), 3);  // no javascript: link
    EXPECT_EQ(fMain->cbURL->currentText(), "GX: History");
}

// A damaged history file is set aside at the start, the user is told once,
// and the history starts again; a second damage keeps the first copy.
TEST_F(NavigationTest, DamagedHistoryFilesAreKeptAsideNumbered)
{
    fRealHistoryFile = true;
    const QString file = fFolder + "Extensions/History.xml";
    // Two kinds of damage: a control character inside an unfinished element, and text that is not
    // XML at all.
    const QByteArray damaged[] = {"<History xmlns=\"GXHistory\"><Item WebName=\"a\x0b\"", "not xml at all"};
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(qxtest::WriteFileBytes(file, damaged[round]));
        MakeWindow();
        // The first damaged file goes to .bak; the second finds .bak taken and goes to .bak2,
        // leaving the first copy alone.
        const QString aside = round == 0 ? "History.xml.bak" : "History.xml.bak2";
        // Waits for a notice to appear, then checks exactly one was shown.
        ASSERT_TRUE(Wait([&] { return !qxtest::NoticesShown(fMain.get()).isEmpty(); }));
        const QStringList told = qxtest::NoticesShown(fMain.get());
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_TRUE(told[0].contains(aside)) << told[0].toStdString();
        const QString page = fServer.Url(QStringLiteral("/page/after%1").arg(round));
        OpenAndWait(page);
        // After the new start the history holds only the new visit.
        ASSERT_TRUE(Wait([&] { return fMain->HistoryBuffer.Count() == 1; }));
        // Closing writes the buffered visit into a fresh History.xml.
        fMain.reset();
        const std::vector<THistoryRec> rows = HistoryFile::ReadAll(file);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].URL, page);
    }
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak"), damaged[0]);
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak2"), damaged[1]);
}

TEST_F(NavigationTest, EachClearingButtonClearsItsData)
{
    MakeWindow();
    // Sets a session and a persistent cookie; /cookies/show then titles the Cookie header it gets
    // back.
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/cookies/set"));
    const QString show = fServer.Url("/cookies/show");
    // Reloads until both cookies come back, as the engine may store them late.
    ASSERT_TRUE(ReloadUntilTitle(page, show, "session=1; persistent=1"));
    TGXClearForm* form = TGXClearForm::ShowFor(fMain.get(), Nav());
    // Done means the form is enabled again and shows its finished status, within 10 s each time.
    auto done = [&] { return Wait([&] { return form->isEnabled() && form->lblStatus->text() == "清除完成"; }, 10000); };

    form->btnCookies->click();
    // While a clearing runs, the form is disabled and shows its waiting text.
    EXPECT_FALSE(form->isEnabled());
    EXPECT_EQ(form->lblStatus->text(), "正在清除，请稍候……");
    ASSERT_TRUE(done());
    // After the cookie button only the persistent cookie is still sent.
    EXPECT_TRUE(ReloadUntilTitle(page, show, "persistent=1")) << page->PageTitle.toStdString();

    form->btnCaches->click();
    ASSERT_TRUE(done());
    // After the caches button no cookie is sent at all, so the title reads "none".
    EXPECT_TRUE(ReloadUntilTitle(page, show, "none")) << page->PageTitle.toStdString();
    // Each load posts its visit to the window; the last one lands before the
    // clearing below, as it would before a user's click.
    QCoreApplication::sendPostedEvents();

    // History: the file and the visits still waiting for the next save.
    const QString history = fFolder + "Extensions/History.xml";
    // One visit in the file and one still buffered in the window; the history button must remove
    // both.
    ASSERT_TRUE(HistoryFile::SaveHistory(history, {{"a", "http://a.test/", "2024-3-5 10:00"}}));
    fMain->HistoryBuffer.Add(std::make_unique<THistoryRec>(THistoryRec{"b", "http://b.test/", "2024-3-5 10:01"}));
    form->btnHistory->click();
    ASSERT_TRUE(done());
    EXPECT_TRUE(Wait([&] { return !QFileInfo::exists(history); }));  // removed in the background
    EXPECT_EQ(fMain->HistoryBuffer.Count(), 0);

    Registry reg;
    // A typed address so the address button has something to clear in the registry and in the
    // list.
    Nav()->AddressList.AddTextToList("typed.test", reg);
    form->btnAddress->click();
    ASSERT_TRUE(done());
    EXPECT_TRUE(Registry().ValueNames(AddressRules::kTypedUrlsKey).isEmpty());
    EXPECT_TRUE(Nav()->AddressList.Items.isEmpty());

    // A file in Cache shows whether the temporary-files choice ran.
    QDir().mkpath(fFolder + "Cache");
    ASSERT_TRUE(qxtest::WriteFileBytes(fFolder + "Cache/x_favicon.ico", "icon"));
    // With every box cleared, the selected-items button leaves the file; with only the temporary
    // box ticked, it removes it.
    for (QCheckBox* c : {form->ckbTemporary, form->ckbHistory, form->ckbAddress, form->ckbCookies, form->ckbCaches})
        c->setChecked(false);
    form->btnSelected->click();
    ASSERT_TRUE(done());
    EXPECT_TRUE(QFileInfo::exists(fFolder + "Cache/x_favicon.ico"));
    form->ckbTemporary->setChecked(true);
    form->btnSelected->click();
    ASSERT_TRUE(done());
    EXPECT_FALSE(QFileInfo::exists(fFolder + "Cache/x_favicon.ico"));
    form->btnExit->click();
}

TEST_F(NavigationTest, ClosingClearsTheDataChosenForExit)
{
    fRealHistoryFile = true;
    // All exit switches on, including Default, the one that turns the rest on.
    for (const char* key : {"Default", "ClearHistoryFile", "ClearRecently", "ClearAddHistory", "ClearInternetTmpFile"})
        Config("NeedClearData", key, "1");
    MakeWindow();
    QDir().mkpath(fFolder + "Cache");
    ASSERT_TRUE(qxtest::WriteFileBytes(fFolder + "Cache/x_favicon.ico", "icon"));
    Registry reg;
    // A typed address, a closed page and an open page give each exit clearing something to remove.
    Nav()->AddressList.AddTextToList("exit.test", reg);
    OpenAndWait(fServer.Url("/page/gone"));
    fMain->acCloseCurPage->trigger();
    OpenAndWait(fServer.Url("/page/open"));
    // Closing the window runs the chosen clearings.
    fMain.reset();
    EXPECT_FALSE(QFileInfo::exists(fFolder + "Extensions/History.xml"));
    EXPECT_FALSE(QFileInfo::exists(fFolder + "Extensions/Recently"));
    EXPECT_FALSE(QFileInfo::exists(fFolder + "Cache/x_favicon.ico"));
    EXPECT_TRUE(Registry().ValueNames(AddressRules::kTypedUrlsKey).isEmpty());

    // Without the master switch nothing is cleared.
    Config("NeedClearData", "Default", "0");
    // Default is now 0 while the other switches still read 1.
    MakeWindow();
    OpenAndWait(fServer.Url("/page/kept"));
    ASSERT_TRUE(Wait([&] { return fMain->HistoryBuffer.Count() == 1; }));  // the visit is reported after the load
    fMain.reset();
    // History and Recently both survive this close.
    EXPECT_TRUE(QFileInfo::exists(fFolder + "Extensions/History.xml"));
    EXPECT_TRUE(QFileInfo::exists(fFolder + "Extensions/Recently"));
}

// The dialog that is open now, of the given kind (null while none is).
template <class T>
T* OpenDialog()
{
    // Walks the top-level windows and returns the first visible one of type T; hidden ones are
    // skipped, so a dialog closed but not yet deleted does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Clicks the first visible OK button of any button box in the dialog with a real mouse click, so
// the dialog's own handling runs; records a failure when there is none.
void ClickOk(QDialog* dialog)
{
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok); ok && ok->isVisible()) {
            QTest::mouseClick(ok, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no OK button";
}

// Print goes through the desktop's print dialog (here its PDF file printer),
// with the page set-up chosen before; the preview shows the same pages.
TEST_F(NavigationTest, PrintDialogPageSetupAndPreview)
{
    MakeWindow();
    // The first two paragraphs force a page break after them, so a printout has three pages.
    fServer.SetPageBody("/three", "<html><head><title>three</title></head><body>"
                                  "<p style='page-break-after:always'>one</p>"
                                  "<p style='page-break-after:always'>two</p><p>three</p></body></html>");
    OpenAndWait(fServer.Url("/three"));

    Nav()->acSetPage->trigger();
    TPageSetupForm* setup = nullptr;
    // setup is assigned inside the predicate, so the wait ends with the dialog in hand.
    ASSERT_TRUE(Wait([&] { return (setup = OpenDialog<TPageSetupForm>()) != nullptr; }, 10000));
    // The landscape choice is found by its object name.
    auto* landscape = setup->findChild<QRadioButton*>(QStringLiteral("landscape"));
    ASSERT_NE(landscape, nullptr);
    landscape->click();
    ClickOk(setup);
    ASSERT_TRUE(Wait([&] { return !OpenDialog<TPageSetupForm>(); }, 10000));
    EXPECT_EQ(Nav()->Printer->Printer().pageLayout().orientation(), QPageLayout::Landscape);

    Nav()->acPrint->trigger();
    QPrintDialog* print = nullptr;
    ASSERT_TRUE(Wait([&] { return (print = OpenDialog<QPrintDialog>()) != nullptr; }, 10000));
    auto* printers = print->findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    // The desktop's dialog offers a file printer, found by "PDF" in its name.
    const int pdf = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);

    ASSERT_GE(pdf, 0) << "no file printer offered";
    printers->setCurrentIndex(pdf);
    auto* name = print->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(name, nullptr);
    const QString file = fFolder + "printed.pdf";
    name->setText(file);
    ClickOk(print);
    QPdfDocument printed;
    // A file that exists may still be empty or partial, so the wait needs both a size and a
    // successful load with pages.
    ASSERT_TRUE(Wait([&] {
        return QFileInfo(file).size() > 0 && printed.load(file) == QPdfDocument::Error::None && printed.pageCount() > 0;
    })) << "nothing printed";
    EXPECT_EQ(printed.pageCount(), 3);
    const QSizeF paper = printed.pagePointSize(0);
    EXPECT_GT(paper.width(), paper.height());  // the page set-up's landscape
    EXPECT_TRUE(printed.getAllText(1).text().contains("two"));

    Nav()->acPrintView->trigger();
    // The test waits until the Printer reports a preview window.
    ASSERT_TRUE(Wait([&] { return Nav()->Printer->PreviewWindow() != nullptr; }));
    TPrintPreviewForm* preview = Nav()->Printer->PreviewWindow();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->PageCount(), 3);
    // PageText counts from 0, as QPdfDocument does: index 2 is the third page.
    EXPECT_TRUE(preview->PageText(2).contains("three"));
    preview->close();
}

// The print queue names the job after the page's title.
TEST_F(NavigationTest, PrintedPageNamesTheJobAfterItsTitle)
{
    MakeWindow();
    // The meta charset makes the engine read the title's characters as UTF-8.
    fServer.SetPageBody("/titled", "<html><head><meta charset='utf-8'><title>天气预报</title></head><body>x</body></html>");
    OpenAndWait(fServer.Url("/titled"));
    // Waits for the view's own title first, so the job is named from the loaded title.
    ASSERT_TRUE(Wait([&] { return fMain->CurrentPage()->WebBrowser()->title() == QStringLiteral("天气预报"); }));
    QString job;
    const QString file = fFolder + "titled.pdf";
    // The hook replaces the print dialog: it records the name the window gave the job and sends
    // output to a PDF file.
    Nav()->Printer->PreparePrinter = [&](QPrinter& printer) {
        job = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    Nav()->acPrint->trigger();
    // The hook is expected to have run by the time trigger returns.
    EXPECT_EQ(job, QStringLiteral("天气预报"));
    // The window goes as soon as the file is there: a file that appears is
    // whole, and closing then leaves nothing of the job behind to crash on.
    ASSERT_TRUE(Wait([&] { return QFileInfo(file).size() > 0; }));
    QPdfDocument printed;
    EXPECT_EQ(printed.load(file), QPdfDocument::Error::None);
    EXPECT_EQ(printed.pageCount(), 1);
}

// Back and forward list the page's history on their side; choosing an entry
// goes there. The star beside the address box adds a favourite; the bottom
// bar's quick-start button drops its menu.
TEST_F(NavigationTest, HistoryMenusFavouriteStarAndQuickStart)
{
    MakeWindow();
    // Three loads in one tab leave Two and One on the back side of Three.
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/page/one?title=One"));
    for (const char* next : {"/page/two?title=Two", "/page/three?title=Three"}) {
        page->Navigate(fServer.Url(next));
        ASSERT_TRUE(WaitLoaded(page, fServer.Url(next)));
    }
    QMenu* back = fMain->btnGoBack->menu();
    ASSERT_NE(back, nullptr);
    // DelayedPopup: a click goes back, holding the button shows the menu.
    EXPECT_EQ(fMain->btnGoBack->popupMode(), QToolButton::DelayedPopup);
    // The menu fills on aboutToShow, so the signal is emitted by hand to fill it without opening
    // it.
    emit back->aboutToShow();
    QStringList entries;
    for (QAction* a : back->actions())
        entries << a->text();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries.mid(0, 2), (QStringList{"Two", "One"}));  // the nearest first
    // The second entry, One, goes back two steps.
    back->actions().at(1)->trigger();
    ASSERT_TRUE(WaitLoaded(page, fServer.Url("/page/one?title=One")));
    QMenu* forward = fMain->btnGoForward->menu();
    ASSERT_NE(forward, nullptr);
    emit forward->aboutToShow();
    // From One, forward lists Two then Three.
    ASSERT_EQ(forward->actions().size(), 2);
    EXPECT_EQ(forward->actions().at(0)->text(), "Two");
    forward->actions().at(1)->trigger();
    ASSERT_TRUE(WaitLoaded(page, fServer.Url("/page/three?title=Three")));

    // The star beside the address box.
    ASSERT_NE(fMain->btnAddToFav, nullptr);
    // The star shares the address box's parent widget.
    EXPECT_EQ(fMain->btnAddToFav->parentWidget(), fMain->cbURL->parentWidget());
    QTest::mouseClick(fMain->btnAddToFav, Qt::LeftButton);
    QDialog* add = nullptr;
    // The dialog is found by object name among the window's children.
    ASSERT_TRUE(Wait([&] { return (add = fMain->findChild<QDialog*>("AddFavoriteDialog")) && add->isVisible(); }, 10000));
    // Its name field starts with the current page's title.
    EXPECT_EQ(add->findChild<QLineEdit*>("edtName")->text(), "Three");
    add->reject();

    // Quick start on the bottom bar.
    ASSERT_NE(fMain->btnQuickStart, nullptr);
    EXPECT_TRUE(fMain->pnlBottom->isAncestorOf(fMain->btnQuickStart));
    EXPECT_TRUE(fMain->btnQuickStart->isVisible());
    EXPECT_EQ(fMain->btnQuickStart->text(), "快速启动");
    EXPECT_EQ(fMain->btnQuickStart->menu(), Nav()->pmQuickStart);
}

TEST_F(NavigationTest, FavoritesImportFromAFolderOrAFileThatExists)
{
    MakeWindow();
    // A missing source is refused, so the form ends rejected.
    TFavoritesImportForm form(fMain.get());
    form.edtFav->setText(fFolder + "missing");
    form.btnImport->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);

    const QString source = fFolder + "ie";
    // A folder tree with one .url shortcut under News; the import should recreate News with a .gxl
    // holding the same URL.
    QDir().mkpath(source + "/News");
    ASSERT_TRUE(TIniFile(source + "/News/daily.url").WriteString("InternetShortcut", "URL", "http://daily.test/"));
    TFavoritesImportForm ok(fMain.get());
    ok.edtFav->setText(source);
    ok.btnImport->click();
    ASSERT_EQ(ok.result(), QDialog::Accepted);
    // The form only gathers the choices; the import itself runs through ImportFavoritesFrom with
    // its answers.
    ASSERT_TRUE(Nav()->ImportFavoritesFrom(ok.SourcePath(), ok.FromFolder(), ok.ClearOldFirst()));
    const QString made = Nav()->FavoritesFolder() + "/Bookmarks/News/daily.gxl";
    EXPECT_EQ(TIniFile(made).ReadString("InternetShortcut", "URL", ""), "http://daily.test/");

    // Clearing first leaves only what the file brings.
    ASSERT_TRUE(qxtest::WriteFileBytes(fFolder + "one.htm",
                                       "<DL><p>\n<DT><A HREF=\"http://one.test/\">One</A>\n</DL><p>\n"));
    // A file this time, clearing first: the News favourite made above goes.
    ASSERT_TRUE(Nav()->ImportFavoritesFrom(fFolder + "one.htm", false, true));
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_TRUE(QFileInfo::exists(Nav()->FavoritesFolder() + "/Bookmarks/One.gxl"));
}

}  // namespace

TEST_F(NavigationTest, AddressBoxMenuSecureColourAndSearchHint)
{
    MakeWindow();
    QComboBox* box = fMain->cbURL;
    QLineEdit* edit = box->lineEdit();
    QLabel* hint = Nav()->pnlSearchHint;
    // An empty box leaves the hint free to show wherever it fits.
    box->setEditText(QString());
    // A narrow box has no room for the hint; a wide one shows it at its right.
    fMain->showNormal();
    fMain->resize(500, 700);
    // Narrow: the box no wider than twice the hint, and the hint hidden.
    ASSERT_TRUE(Wait([&] { return box->width() <= 2 * hint->width(); }, 5000));
    EXPECT_FALSE(hint->isVisible());
    fMain->resize(2000, 700);
    ASSERT_TRUE(Wait([&] { return box->width() > 1000; }, 5000));
    EXPECT_TRUE(hint->isVisible());
    // The hint's right edge stays at least 15 pixels inside the box.
    EXPECT_LE(hint->geometry().right(), box->width() - 15);
    // 200 characters of text hide the hint again.
    box->setEditText(QString(200, u'x'));
    EXPECT_FALSE(hint->isVisible());

    box->setEditText("https://a.test/");
    // An https address tints the edit's base colour; http leaves it white.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 225));
    box->setEditText("http://a.test/");
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));

    // The right button opens the box's own menu.
    edit->setFocus();
    edit->setCursorPosition(3);
    // A mouse context-menu event on the edit opens the window's own address menu, not the line
    // edit's standard one.
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(10, 5), edit->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(edit, &press);
    ASSERT_TRUE(Wait([&] { return Nav()->pmAddress->isVisible(); }, 5000));
    Nav()->pmAddress->close();
    // Empty clipboard and no selection: copy and paste off, select-all on.
    QApplication::clipboard()->clear();
    Nav()->UpdateAddressMenu();
    EXPECT_FALSE(Nav()->acCopy->isEnabled());  // nothing selected
    EXPECT_FALSE(Nav()->acPaste->isEnabled());
    EXPECT_TRUE(Nav()->acSelectAll->isEnabled());

    // Select-all-and-copy puts the whole address on the clipboard and leaves it selected.
    Nav()->acSelectAllCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "http://a.test/");
    Nav()->UpdateAddressMenu();
    EXPECT_FALSE(Nav()->acSelectAll->isEnabled());  // all of it is selected
    EXPECT_TRUE(Nav()->acCut->isEnabled());
    EXPECT_TRUE(Nav()->acPaste->isEnabled());
    // Delete empties the box, and undo then brings the address back.
    Nav()->acDelete->trigger();
    EXPECT_EQ(edit->text(), "");
    Nav()->UpdateAddressMenu();
    ASSERT_TRUE(Nav()->acUndo->isEnabled());
    Nav()->acUndo->trigger();
    EXPECT_EQ(edit->text(), "http://a.test/");

    // 粘贴并访问 replaces the selection and goes.
    const QString target = fServer.Url("/page/pasted");
    // The clipboard's address replaces the selection and the tab goes there.
    QApplication::clipboard()->setText(target);
    edit->selectAll();
    Nav()->acPasteAndGo->trigger();
    ASSERT_TRUE(WaitLoaded(fMain->CurrentPage(), target));
}

TEST_F(NavigationTest, HelpEntriesOpenTheInstallationsAddresses)
{
    // Help and home addresses come from HostConfig's WebHost section, pointed at the local server;
    // no BBS address is written.
    WriteIniString(fFolder + "HostConfig", "WebHost", "OnlineHelp", fServer.Url("/page/help"));
    WriteIniString(fFolder + "HostConfig", "WebHost", "QXWEB", fServer.Url("/page/home"));
    WriteIniString(fFolder + "DefaultConfig", "FirstRun", "Default", "0");  // no welcome page
    MakeWindow();
    // The entries are enabled as the main menu is about to show, so the signal is emitted by hand.
    emit Nav()->pmMainMenu->aboutToShow();
    EXPECT_TRUE(Nav()->acHelp->isEnabled());
    EXPECT_FALSE(Nav()->acBBS->isEnabled());  // no address: no entry
    EXPECT_TRUE(Nav()->acOfficialWeb->isEnabled());
    Nav()->acHelp->trigger();
    ASSERT_TRUE(WaitLoaded(fMain->CurrentPage(), fServer.Url("/page/help")));
    Nav()->acOfficialWeb->trigger();
    ASSERT_TRUE(WaitLoaded(fMain->CurrentPage(), fServer.Url("/page/home")));
    EXPECT_EQ(fMain->TabStrip()->TabCount(), 2);
}

// The desktop's tools against a throw-away home; another browser is the default.
class DefaultPromptTest : public NavigationTest {
protected:
    // The desktop's tools are shell scripts that start many small programs:
    // on a loaded machine one call takes a minute. A bound, not a rule.
    static constexpr int kDesktopToolsMs = 300000;

    // Skips when xdg-settings is missing; otherwise points HOME and the XDG config and data
    // folders at fHome, so the desktop settings the tool writes stay there.
    void SetUp() override
    {
        NavigationTest::SetUp();
        if (QStandardPaths::findExecutable("xdg-settings").isEmpty())
            GTEST_SKIP() << "xdg-utils is not installed";
        const QString root = fHome.path();
        for (const auto& [name, sub] : {std::pair{"HOME", ""}, {"XDG_CONFIG_HOME", "/config"},
                                        {"XDG_DATA_HOME", "/data"}}) {
            // The old value is kept, null when unset, for TearDown to restore.
            fSaved.emplace_back(name, qgetenv(name));
            QDir().mkpath(root + sub);
            qputenv(name, (root + sub).toLocal8Bit());
        }
        fSaved.emplace_back("XDG_CURRENT_DESKTOP", qgetenv("XDG_CURRENT_DESKTOP"));
        // Unset so the desktop the tests run in does not steer the tool.
        qunsetenv("XDG_CURRENT_DESKTOP");
        QDir().mkpath(root + "/data/applications");
        // A desktop entry for another browser that takes HTML and http(s); making it the default
        // leaves the browser under test not the default.
        ASSERT_TRUE(qxtest::WriteFileBytes(root + "/data/applications/other.desktop",
                                           "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %u\n"
                                           "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n"));
        QProcess::execute("xdg-settings", {"set", "default-web-browser", "other.desktop"});
    }
    void TearDown() override
    {
        // The window goes first, while the test's environment is still in place; then each
        // variable is restored, or unset when it was unset before.
        NavigationTest::TearDown();
        for (const auto& [name, value] : fSaved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    // A window whose start-up check has come back; false when it never did.
    bool StartChecked(bool& isDefault)
    {
        // Drops any earlier window first so each call is a fresh start.
        fMain.reset();
        fMain = std::make_unique<TGXFrmMain>(fFolder);
        QSignalSpy checked(Nav(), &TGXNavigation::DefaultBrowserChecked);  // before the first activation
        fMain->showMaximized();
        fMain->activateWindow();
        // false when kDesktopToolsMs pass without the signal.
        if (!Wait([&] { return !checked.isEmpty(); }, kDesktopToolsMs))
            return false;
        // The signal's first argument says whether the browser is the default.
        isDefault = checked.first().first().toBool();
        return true;
    }

    // The desktop's tool waits for a file the test writes (the gate, returned).
    QString GateTheDesktopsTool()
    {
        const QString real = QStandardPaths::findExecutable("xdg-settings");
        // The wrapper polls for the gate every 0.1 s up to 600 times, about 60 s, then runs the
        // real tool with the same arguments.
        const QString bin = fHome.path() + "/bin", gate = fHome.path() + "/gate";
        QDir().mkpath(bin);
        // Bounded, so that a window that waits for the tool fails its checks instead of hanging.
        qxtest::WriteFileBytes(bin + "/xdg-settings",
                               ("#!/bin/sh\ni=0\nwhile [ ! -e '" + gate + "' ] && [ $i -lt 600 ]; do sleep 0.1; "
                                "i=$((i+1)); done\nexec '" + real + "' \"$@\"\n").toUtf8());
        // Owner-executable so the shell can run the wrapper.
        QFile::setPermissions(bin + "/xdg-settings",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // PATH is saved for TearDown, then the wrapper's folder goes in front so it is found
        // before the real tool.
        fSaved.emplace_back("PATH", qgetenv("PATH"));
        qputenv("PATH", (bin + ":" + qgetenv("PATH")).toLocal8Bit());
        return gate;
    }

    QTemporaryDir fHome;
    std::vector<std::pair<const char*, QByteArray>> fSaved;
};

// Taking the role from the menu leaves the window working while the desktop's
// tool runs: the item is disabled meanwhile and checked when the tool is done.
TEST_F(DefaultPromptTest, TheMenuItemTakesTheRoleWithoutWaitingForTheDesktop)
{
    // Gated before the window is made, so every call to the tool waits.
    const QString gate = GateTheDesktopsTool();
    MakeWindow();
    Nav()->acGXDefault->trigger();
    // Right after the trigger the item is disabled while the tool runs, yet already checked.
    EXPECT_FALSE(Nav()->acGXDefault->isEnabled());
    EXPECT_TRUE(Nav()->acGXDefault->isChecked());
    EXPECT_FALSE(QFile::exists(gate));  // the tool still waits
    ASSERT_TRUE(qxtest::WriteFileBytes(gate, ""));
    // Opening the gate lets the tool finish; the item comes back enabled and stays checked.
    ASSERT_TRUE(Wait([&] { return Nav()->acGXDefault->isEnabled(); }, kDesktopToolsMs));
    EXPECT_TRUE(Nav()->acGXDefault->isChecked());
    EXPECT_TRUE(DefaultBrowser::IsDefaultBrowser(Nav()->ProgramPath()));
}

TEST_F(DefaultPromptTest, YesMakesUsTheDefaultAndTheNextStartKnows)
{
    // ReShow 1 lets the start-up question appear.
    WriteIniString(fFolder + "DefaultConfig", "ReShow", "Default", "1");
    bool isDefault = true;
    // Another browser is the default, so the check reports false and the prompt shows.
    ASSERT_TRUE(StartChecked(isDefault));
    EXPECT_FALSE(isDefault);
    EXPECT_FALSE(Nav()->acGXDefault->isChecked());
    ASSERT_TRUE(Nav()->DefaultPrompt);
    TQXDefaultForm* prompt = Nav()->DefaultPrompt;
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->windowTitle(), "翠鸣浏览器");
    // Yes makes the browser the default through the tool; the menu item turns checked once that is
    // done.
    QTest::mouseClick(prompt->btnYes, Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return Nav()->acGXDefault->isChecked(); }, kDesktopToolsMs));
    EXPECT_TRUE(DefaultBrowser::IsDefaultBrowser(Nav()->ProgramPath()));

    // A new start finds the browser default, so no prompt appears.
    ASSERT_TRUE(StartChecked(isDefault));
    EXPECT_TRUE(isDefault);
    EXPECT_TRUE(Nav()->acGXDefault->isChecked());
    EXPECT_FALSE(Nav()->DefaultPrompt);
}

// The options dialog opens at once and fills its default-browser group when
// the desktop answers: the desktop's tool here waits for a gate the test opens.
TEST_F(DefaultPromptTest, OptionsDialogAsksTheDesktopWithoutWaitingForIt)
{
    const QString gate = GateTheDesktopsTool();
    MakeWindow();

    fMain->acGXSet->trigger();
    auto* form = qobject_cast<TGXOptionForm*>(fMain->OptionsDialog.data());
    ASSERT_TRUE(form && form->isVisible());
    // Before the desktop answers, the label is empty and the button disabled.
    EXPECT_EQ(form->lbDefaultBrowser->text(), "");
    EXPECT_FALSE(form->btnSetDefault->isEnabled());
    ASSERT_TRUE(qxtest::WriteFileBytes(gate, ""));
    // The expected label text with the browser's name filled in.
    const QString isNot = QStringLiteral("目前%1不是是默认浏览器").arg(TabRules::kBrowserName);
    ASSERT_TRUE(Wait([&] { return form->lbDefaultBrowser->text() == isNot; }, kDesktopToolsMs)) << form->lbDefaultBrowser->text().toStdString();
    EXPECT_TRUE(form->btnSetDefault->isEnabled());

    // Setting the default flips the label and disables the button.
    QTest::mouseClick(form->btnSetDefault, Qt::LeftButton);
    const QString is = QStringLiteral("目前%1是默认浏览器").arg(TabRules::kBrowserName);
    ASSERT_TRUE(Wait([&] { return form->lbDefaultBrowser->text() == is; }, kDesktopToolsMs)) << form->lbDefaultBrowser->text().toStdString();
    EXPECT_FALSE(form->btnSetDefault->isEnabled());
    form->reject();
    // After the dialog closes, the menu item reflects the new default.
    EXPECT_TRUE(Wait([&] { return Nav()->acGXDefault->isChecked(); }, kDesktopToolsMs));
}

TEST_F(DefaultPromptTest, NoMoreRemindersKeepsThePromptAway)
{
    bool isDefault = true;
    ASSERT_TRUE(StartChecked(isDefault));  // no DefaultConfig: no question
    EXPECT_FALSE(Nav()->DefaultPrompt);
    // The installation's file keeps the question off too, until it is turned on there.
    QFile::remove(fFolder + "DefaultConfig");  // the first start wrote its first-run switch
    // The installation's own DefaultConfig, made writable so the prompt's check box can save to
    // it.
    ASSERT_TRUE(QFile::copy(QX_DATA_ROOT "/DefaultConfig", fFolder + "DefaultConfig"));
    QFile::setPermissions(fFolder + "DefaultConfig", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(StartChecked(isDefault));
    EXPECT_FALSE(isDefault);
    EXPECT_FALSE(Nav()->DefaultPrompt);

    // Turned on in the file, the prompt shows at the next start.
    WriteIniString(fFolder + "DefaultConfig", "ReShow", "Default", "1");
    ASSERT_TRUE(StartChecked(isDefault));
    ASSERT_TRUE(Nav()->DefaultPrompt);
    TQXDefaultForm* prompt = Nav()->DefaultPrompt;
    // Each click on the no-more box writes ReShow at once: 0 when ticked, 1 when cleared; the
    // third click leaves it ticked.
    QTest::mouseClick(prompt->cbNoMore, Qt::LeftButton);
    EXPECT_EQ(ReadIniString(fFolder + "DefaultConfig", "ReShow", "Default", ""), "0");
    QTest::mouseClick(prompt->cbNoMore, Qt::LeftButton);
    EXPECT_EQ(ReadIniString(fFolder + "DefaultConfig", "ReShow", "Default", ""), "1");
    QTest::mouseClick(prompt->cbNoMore, Qt::LeftButton);
    // No closes the prompt without making the browser the default.
    QTest::mouseClick(prompt->btnNo, Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return !Nav()->DefaultPrompt; }, kDesktopToolsMs));
    EXPECT_FALSE(Nav()->acGXDefault->isChecked());

    // ReShow 0 keeps the prompt away although the browser is still not the default.
    ASSERT_TRUE(StartChecked(isDefault));
    EXPECT_FALSE(isDefault);
    EXPECT_FALSE(Nav()->DefaultPrompt);
}
