// The main window's tabs: opening, activating, closing, the tab menu and actions.
#include "MainFrm.h"

#include "browser/nav/Navigation.h"

#include "browser/tabs/TabContainer.h"
#include "browser/tabs/TabRules.h"
#include "browser/tabs/ToolButton.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QWebEngineView>

namespace {

// Locks drawing while several tabs close and lays the strip out afterwards,
// also when a close throws.
class TMultiCloseGuard {
public:
    // Painting stays off from here until the destructor, so the strip is not redrawn after each of
    // several removals.
    explicit TMultiCloseGuard(TGXFrmMain* w) : fWindow(w) { w->setUpdatesEnabled(false); }
    ~TMultiCloseGuard()
    {
        // The layout runs before painting is turned back on, so the first repaint already shows
        // the final strip.
        fWindow->LayoutTabs();
        fWindow->setUpdatesEnabled(true);
    }

private:
    // Not owned; the guard only lives inside one slot of this same window.
    TGXFrmMain* fWindow;
};

}  // namespace

void TGXFrmMain::BuildActions()
{
    // Each action belongs to the window and is added to it, so a shortcut with Qt::WindowShortcut
    // fires anywhere in this window; an empty key sequence leaves the action without a shortcut.
    auto make = [this](const QString& text, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
        return a;
    };
    acNewBankPage = make(QStringLiteral("新建空白页"), QKeySequence(Qt::CTRL | Qt::Key_N));
    acNewHomePage = make(QStringLiteral("新建主页(&H)"), QKeySequence(Qt::ALT | Qt::Key_Home));
    acCloseCurPage = make(QStringLiteral("关闭当前页"), QKeySequence(Qt::CTRL | Qt::Key_W));
    acTabClose = make(QStringLiteral("关闭"));
    acCloseTab = make(QStringLiteral("关闭页签"));
    acCloseLefTabs = make(QStringLiteral("关闭左侧所有页签"));
    acCloseRightTabs = make(QStringLiteral("关闭右侧所有页签"));
    acCloseOthers = make(QStringLiteral("关闭其它所有页签"));
    acCloseAllPages = make(QStringLiteral("关闭所有页签"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    acReLoad = make(QStringLiteral("重新载入"));
    acStopAll = make(QStringLiteral("全部停止"));
    acRefreshAll = make(QStringLiteral("全部刷新"));
    acPrePage = make(QStringLiteral("前一页"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus));
    acNextPage = make(QStringLiteral("后一页"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Equal));
    acClose = make(QStringLiteral("退出"));
    acGoBack = make(QStringLiteral("后退"));
    acGoForward = make(QStringLiteral("前进"));
    acStop = make(QStringLiteral("停止"));
    acRefresh = make(QStringLiteral("刷新"), QKeySequence(Qt::Key_F5));

    // The tab menu's items act on the tab kept in its "tabButton" property (see MenuTab), not
    // necessarily on the current tab.
    pmTab = new QMenu(this);
    pmTab->setObjectName(QStringLiteral("pmTab"));
    pmTab->addAction(acReLoad);
    pmTab->addSeparator();
    pmTab->addActions({acCloseTab, acCloseLefTabs, acCloseRightTabs, acCloseOthers, acCloseAllPages});
    pmKillPro = new QMenu(this);
    pmKillPro->setObjectName(QStringLiteral("pmKillPro"));

    connect(acNewBankPage, &QAction::triggered, this, [this] {
        // The same bound UpdateTabActions uses: a new tab is refused only once ButtonCount is
        // already above kMaxStripButtons.
        if (gxTabContainer->ButtonCount() > TabRules::kMaxStripButtons)
            return;
        // Not reusing a blank tab means this always adds a new tab, even when the last one is
        // already blank.
        OpenUrlInTab(QStringLiteral("about:blank"), true, false);
        // A blank tab waits for an address.
        cbURL->setFocus(Qt::OtherFocusReason);
    });
    connect(acNewHomePage, &QAction::triggered, this, [this] {
        if (gxTabContainer->ButtonCount() > TabRules::kMaxStripButtons)
            return;
        // An empty configured home page falls back to about:blank; reuseBlank lets a trailing
        // blank tab take the address instead of a new tab being added.
        const QString home = ReadIniString(ConfigFile(), QStringLiteral("StartHomePage"), QStringLiteral("Default"),
                                           QStringLiteral("about:blank"));
        OpenUrlInTab(home.isEmpty() ? QStringLiteral("about:blank") : home, true, true);
    });
    connect(acCloseCurPage, &QAction::triggered, this, [this] { CloseTab(FCurrentPage, FCurrentTabButton); });
    connect(acTabClose, &QAction::triggered, this, [this] { CloseTab(FCurrentPage, FCurrentTabButton); });
    // The strip's close button goes through acTabClose, so it closes the current tab just as the
    // shortcut does.
    connect(tbTabClose, &QToolButton::clicked, acTabClose, &QAction::trigger);
    connect(acCloseTab, &QAction::triggered, this, [this] {
        TGXToolButton* b = MenuTab();
        if (!b)
            return;
        // The current tab goes through CloseTab, which picks the next tab or blanks the last ones;
        // any other tab is freed directly because the current page stays shown.
        if (b == FCurrentTabButton) {
            CloseTab(FCurrentPage, FCurrentTabButton);
            return;
        }
        RecordClosedPage(b->Page());
        FreeTab(b);
        LayoutTabs();
    });
    connect(acCloseLefTabs, &QAction::triggered, this, [this] {
        if (TGXToolButton* b = MenuTab()) {
            // Activating the menu's tab first keeps the current page out of the tabs about to be
            // freed; the guard lays the strip out once at the end.
            TMultiCloseGuard guard(this);
            ActivateTab(b->Page(), b);
            CloseLeftOf(b);
        }
    });
    connect(acCloseRightTabs, &QAction::triggered, this, [this] {
        if (TGXToolButton* b = MenuTab()) {
            TMultiCloseGuard guard(this);
            ActivateTab(b->Page(), b);
            CloseRightOf(b);
        }
    });
    connect(acCloseOthers, &QAction::triggered, this, [this] {
        if (TGXToolButton* b = MenuTab()) {
            TMultiCloseGuard guard(this);
            ActivateTab(b->Page(), b);
            CloseLeftOf(b);
            CloseRightOf(b);
        }
    });
    // The first tab survives and is blanked, so the window keeps one tab; its page is recorded
    // before it navigates away so it can be reopened.
    connect(acCloseAllPages, &QAction::triggered, this, [this] {
        TMultiCloseGuard guard(this);
        TGXToolButton* first = gxTabContainer->Tab(0);
        if (first != FCurrentTabButton)
            ActivateTab(first->Page(), first);
        CloseRightOf(first);
        RecordClosedPage(first->Page());
        first->Page()->Navigate(QStringLiteral("about:blank"));
    });
    // Navigates again to the current location instead of calling reload on the view.
    connect(acReLoad, &QAction::triggered, this, [this] {
        if (TGXToolButton* b = MenuTab())
            b->Page()->Navigate(b->Page()->GetLocationURL());
    });
    connect(acStopAll, &QAction::triggered, this, [this] {
        for (TGXWebBrowserPage* p : Pages())
            p->WebBrowser()->stop();
    });
    connect(acRefreshAll, &QAction::triggered, this, [this] {
        for (TGXWebBrowserPage* p : Pages())
            p->WebBrowser()->reload();
    });
    // IndexOf gives -1 when no tab is current; at the first tab nothing happens, there is no
    // wrap-around.
    connect(acPrePage, &QAction::triggered, this, [this] {
        const int i = gxTabContainer->IndexOf(FCurrentTabButton);
        if (i > 0)
            SelectPage(gxTabContainer->Tab(i - 1)->Page(), gxTabContainer->Tab(i - 1));
    });
    connect(acNextPage, &QAction::triggered, this, [this] {
        const int i = gxTabContainer->IndexOf(FCurrentTabButton);
        // With 3 tabs and the current tab at index 2, 2 < 2 fails, so the last tab stays selected.
        if (i >= 0 && i < gxTabContainer->TabCount() - 1)
            SelectPage(gxTabContainer->Tab(i + 1)->Page(), gxTabContainer->Tab(i + 1));
    });
    connect(acClose, &QAction::triggered, this, &QWidget::close);
    // These four act only on the current page and do nothing while there is none.
    connect(acGoBack, &QAction::triggered, this, [this] { if (FCurrentPage) FCurrentPage->WebBrowser()->back(); });
    connect(acGoForward, &QAction::triggered, this, [this] { if (FCurrentPage) FCurrentPage->WebBrowser()->forward(); });
    connect(acStop, &QAction::triggered, this, [this] { if (FCurrentPage) FCurrentPage->WebBrowser()->stop(); });
    connect(acRefresh, &QAction::triggered, this, [this] { if (FCurrentPage) FCurrentPage->WebBrowser()->reload(); });
}

void TGXFrmMain::OpenBlankFromStrip()
{
    // Going through the action applies the tab limit and the focus move to the address box.
    acNewBankPage->trigger();
}

// Recomputes the enabled states from the strip and the current tab, so it has to run after every
// insert, removal or activation; e.g. 3 tabs with the current one at index 0 disables acPrePage
// and enables acNextPage.
void TGXFrmMain::UpdateTabActions()
{
    const int buttons = gxTabContainer->ButtonCount();
    acNewBankPage->setEnabled(buttons <= TabRules::kMaxStripButtons);
    acNewHomePage->setEnabled(buttons <= TabRules::kMaxStripButtons);
    gxTabContainer->NewTabButton()->setEnabled(buttons <= TabRules::kMaxStripButtons);
    const int i = gxTabContainer->IndexOf(FCurrentTabButton);
    acPrePage->setEnabled(i > 0);
    acNextPage->setEnabled(i >= 0 && i < gxTabContainer->TabCount() - 1);
}

TGXToolButton* TGXFrmMain::MenuTab() const
{
    // The button stored when the menu opened may have left the strip since; it is returned only
    // while the container still lists it, otherwise null.
    auto* b = qobject_cast<TGXToolButton*>(pmTab->property("tabButton").value<QObject*>());
    return gxTabContainer->IndexOf(b) >= 0 ? b : nullptr;
}

QList<TGXWebBrowserPage*> TGXFrmMain::Pages() const
{
    QList<TGXWebBrowserPage*> pages;
    // Strip order, skipping buttons that have no page.
    for (TGXToolButton* b : gxTabContainer->Tabs())
        if (b->Page())
            pages << b->Page();
    return pages;
}

// The page is created here but not added to pcWebMain; callers do that and make its tab button.
TGXWebBrowserPage* TGXFrmMain::CreatePage()
{
    auto* page = new TGXWebBrowserPage(pcWebMain, this, PageOptions);
    CopyHostsToPage(page);
    // The page is captured so that only the page currently shown refreshes the navigation buttons.
    connect(page, &TGXPageForm::NavigationStateChanged, this, [this, page] {
        if (page == FCurrentPage)
            UpdateNavigationButtons();
    });
    if (Nav)
        Nav->PageCreated(page);
    return page;
}

void TGXFrmMain::PlaceTabButton(TGXToolButton* button, bool atEnd)
{
    // atEnd appends; otherwise the button goes right after the current tab, and with no current
    // tab -1 + 1 puts it first.
    const int at = atEnd ? gxTabContainer->TabCount() : gxTabContainer->IndexOf(FCurrentTabButton) + 1;
    gxTabContainer->InsertTab(at, button);
    UpdateTabActions();
}

bool TGXFrmMain::LastTabIsBlank() const
{
    // False when there is no last tab or it has no page; only the exact address about:blank counts
    // as blank.
    TGXToolButton* last = gxTabContainer->Tab(gxTabContainer->TabCount() - 1);
    if (!last || !last->Page())
        return false;
    return last->Page()->CurrentAddress() == QLatin1String("about:blank");
}

TGXWebBrowserPage* TGXFrmMain::OpenUrlInTab(const QString& url, bool activate, bool reuseBlank)
{
    // The reused tab is always activated, whatever activate says, and its existing page is
    // returned.
    if (reuseBlank && LastTabIsBlank()) {
        TGXToolButton* last = gxTabContainer->Tab(gxTabContainer->TabCount() - 1);
        last->Page()->Navigate(url);
        ActivateTab(last->Page(), last);
        return last->Page();
    }
    TGXWebBrowserPage* page = CreatePage();
    pcWebMain->addWidget(page);
    auto* button = new TGXToolButton(gxTabContainer, page, this);
    // TabAppendStyle 1 inserts next to the current tab; any other value appends at the end.
    PlaceTabButton(button, TabAppendStyle != 1);
    // Also activates when nothing is current yet, so the first tab opened in the background still
    // gets shown.
    if (activate || !FCurrentPage) {
        ActivateTab(page, button);
        if (url == QLatin1String("about:blank"))
            cbURL->lineEdit()->selectAll();
    }
    page->Navigate(url);
    return page;
}

// Placed next to the current tab; the address is only stored in NavigationTarget, no navigation
// starts here, and the tab is shown only when EnterNewPage is set.
TGXWebBrowserPage* TGXFrmMain::NewWindowTab(const QUrl& address)
{
    TGXWebBrowserPage* page = CreatePage();
    pcWebMain->addWidget(page);
    auto* button = new TGXToolButton(gxTabContainer, page, this);
    PlaceTabButton(button, false);
    page->NavigationTarget = address.toString();
    if (EnterNewPage)
        ActivateTab(page, button);
    return page;
}

int TGXFrmMain::SelectPage(TGXWebBrowserPage* page, TGXToolButton* button)
{
    ActivateTab(page, button);
    // Always returns 0.
    return 0;
}

void TGXFrmMain::ActivateTab(TGXWebBrowserPage* page, TGXToolButton* button)
{
    // A null page or button leaves the current tab unchanged.
    if (!page || !button)
        return;
    tbTabClose->hide();
    // The fields change before the updates below, so each of them works on the new tab.
    FCurrentPage = page;
    FCurrentTabButton = button;
    pcWebMain->setCurrentWidget(page);
    UpdateFromCurrentPage();
    UpdateTabActions();
    WMPlaceTabCloseButton();
    ShowCommentBarState();
    ShowPageSidePanels(page);
}

void TGXFrmMain::RecordClosedPage(TGXWebBrowserPage* page)
{
    if (Nav)
        Nav->RecordClosedPage(page);
}

// Only detaches and schedules deletion: it neither records the page nor lays out nor picks another
// current tab, so callers must not free the current tab without activating another one.
void TGXFrmMain::FreeTab(TGXToolButton* button)
{
    TGXWebBrowserPage* page = button->Page();
    // Removal comes first, so later indexes in the container shift left at once.
    gxTabContainer->RemoveTab(button);
    if (page)
        page->Closing = true;
    button->hide();
    button->deleteLater();
    if (page) {
        // Results still queued for the closed page are dropped with their payloads.
        QCoreApplication::removePostedEvents(page, QEvent::MetaCall);
        // The page leaves the stack and is hidden now; deleteLater frees it once control is back
        // in the event loop.
        pcWebMain->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
}

void TGXFrmMain::CloseTab(TGXWebBrowserPage* page, TGXToolButton* button)
{
    if (!page || !button)
        return;
    // The page is recorded before anything else, so it can be reopened even if closing it throws.
    RecordClosedPage(page);
    try {
        if (page == FCurrentPage) {
            // While ButtonCount is below 3, the current tab is kept and only blanked instead of
            // removed.
            if (gxTabContainer->ButtonCount() < 3) {
                page->Navigate(QStringLiteral("about:blank"));
            } else {
                const int index = gxTabContainer->IndexOf(button);
                FreeTab(button);
                // The left neighbour takes over; e.g. closing index 2 activates index 1, while
                // closing index 0 activates the tab that moved into index 0.
                const int next = index > 0 ? index - 1 : 0;
                TGXToolButton* b = gxTabContainer->Tab(next);
                ActivateTab(b->Page(), b);
            }
        } else {
            FreeTab(button);
        }
        LayoutTabs();
    } catch (...) {
    }
    UpdateTabActions();
}

void TGXFrmMain::CloseLeftOf(TGXToolButton* button)
{
    // Walks from the anchor's left neighbour down to 0, so the indexes still to visit do not
    // shift; e.g. with the anchor at 3 it frees 2, 1 and 0, and the anchor ends at index 0.
    for (int i = gxTabContainer->IndexOf(button) - 1; i >= 0; --i) {
        TGXToolButton* b = gxTabContainer->Tab(i);
        RecordClosedPage(b->Page());
        FreeTab(b);
    }
    UpdateTabActions();
}

void TGXFrmMain::CloseRightOf(TGXToolButton* button)
{
    // Walks from the end toward the anchor; removals only happen right of the anchor, so its index
    // stays put, e.g. 5 tabs with the anchor at 1 frees 4, 3 and 2.
    for (int i = gxTabContainer->TabCount() - 1; i > gxTabContainer->IndexOf(button); --i) {
        TGXToolButton* b = gxTabContainer->Tab(i);
        RecordClosedPage(b->Page());
        FreeTab(b);
    }
    UpdateTabActions();
}

void TGXFrmMain::LayoutTabs(int buttonCount)
{
    // Does nothing before the tab container exists.
    if (gxTabContainer)
        gxTabContainer->LayoutTabs(buttonCount);
}
