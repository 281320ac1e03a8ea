// The comment side bar at the left: the current page's comment panel, docked
// beside the pages with a splitter or floating behind an 8-pixel strip and
// slid out while the mouse is over the strip.
#include "MainFrm.h"

#include "LayoutRules.h"
#include "browser/nav/Navigation.h"
#include "browser/tabs/TabContainer.h"
#include "browser/tabs/WebBrowserPage.h"
#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"

#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QWebEngineView>

namespace {
// This width is used whenever the ini file holds no positive BarWidth.
constexpr int kDefaultBarWidth = 196;
// Width of the strip that stands in for the bar while it floats. The hover check in
// CheckFloatingLeftBar measures from this strip.
constexpr int kDockStripWidth = 8;
}  // namespace

// Takes pcWebMain out of the main layout and puts a new area in its place. The area holds the
// hover strip and a splitter, with the comment bar at splitter index 0 and the pages at index 1.
// pcWebMain must already be in the main layout; otherwise indexOf gives -1 and the area is
// appended at the end.
void TGXFrmMain::SideBarCreate()
{
    auto* all = qobject_cast<QBoxLayout*>(layout());
    const int at = all->indexOf(pcWebMain);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("pnlMainArea"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pnlLeftSdock = new QLabel(area);
    pnlLeftSdock->setObjectName(QStringLiteral("pnlLeftSdock"));
    pnlLeftSdock->setFixedWidth(kDockStripWidth);
    pnlLeftSdock->setToolTip(QStringLiteral("查看评论"));
    pnlLeftSdock->setAutoFillBackground(true);
    pnlLeftSdock->setStyleSheet(QStringLiteral("background:#c8d4e4;"));
    row->addWidget(pnlLeftSdock);
    cxSptLeft = new QSplitter(Qt::Horizontal, area);
    cxSptLeft->setObjectName(QStringLiteral("cxSptLeft"));
    cxSptLeft->setChildrenCollapsible(true);
    row->addWidget(cxSptLeft, 1);

    // The bar is parented to the window, not to the area. This lets FloatLeftBar reparent it to
    // the window and show it over the pages.
    pnlLeft = new QFrame(this);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setMinimumWidth(15);
    pnlLeft->setAutoFillBackground(true);
    auto* bar = new QVBoxLayout(pnlLeft);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    auto* title = new QHBoxLayout;
    title->setContentsMargins(2, 1, 2, 1);
    auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(pnlLeft);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    tbLeftBarTitle = button("tbLeftBarTitle", QStringLiteral("刷新评论"), QStringLiteral("刷新评论"));
    btnLeftSetState = button("btnLeftSetState", QStringLiteral("◫"), QStringLiteral("悬浮/停靠左侧边栏"));
    tbnLefBarClose = button("tbnLefBarClose", QStringLiteral("×"), QStringLiteral("隐藏左侧边栏"));
    title->addWidget(tbLeftBarTitle);
    title->addStretch(1);
    title->addWidget(btnLeftSetState);
    title->addWidget(tbnLefBarClose);
    bar->addLayout(title);
    // Holds each page's comment panel, plus a blank page. ShowPageSidePanels picks which one is
    // shown.
    pnlLeftContext = new QStackedWidget(pnlLeft);
    pnlLeftContext->setObjectName(QStringLiteral("pnlLeftContext"));
    bar->addWidget(pnlLeftContext, 1);

    all->removeWidget(pcWebMain);
    cxSptLeft->addWidget(pnlLeft);
    cxSptLeft->addWidget(pcWebMain);
    // The pages take all extra width when the splitter grows, so the bar keeps its own width.
    cxSptLeft->setStretchFactor(1, 1);
    all->insertWidget(at, area, 1);

    connect(tbLeftBarTitle, &QToolButton::clicked, this, [this] {
        if (FCurrentPage)
            RefreshCommentPanel(FCurrentPage);
    });
    connect(btnLeftSetState, &QToolButton::clicked, this, [this] {
        // LeftBarState 3 means floating and 2 means docked, so this button switches between the
        // two states.
        if (LeftBarState == 3)
            DockLeftBar(true);
        else
            FloatLeftBar();
    });
    connect(tbnLefBarClose, &QToolButton::clicked, this, [this] {
        // Closing a floating bar only hides it; the restarted timer shows it again when the mouse
        // returns to the strip. Closing a docked bar collapses it to zero width.
        if (LeftBarState == 3) {
            pnlLeft->hide();
            TimerLeftBar.start();
        } else {
            SetLeftBarOpen(false);
        }
    });
    acShowLeftBar = new QAction(QStringLiteral("网站评论(&V)"), this);
    addAction(acShowLeftBar);
    connect(acShowLeftBar, &QAction::triggered, this, [this] {
        // From the floating state the menu item always docks the bar open. When docked, it toggles
        // the bar open or closed.
        if (LeftBarState == 3)
            DockLeftBar(true);
        else
            SetLeftBarOpen(!LeftBarIsOpen());
    });
    btnShowLeftBar = new QToolButton(this);
    btnShowLeftBar->setObjectName(QStringLiteral("btnShowLeftBar"));
    btnShowLeftBar->setText(QStringLiteral("评"));
    btnShowLeftBar->setToolTip(QStringLiteral("打开/关闭评论栏"));
    btnShowLeftBar->setAutoRaise(true);
    connect(btnShowLeftBar, &QToolButton::clicked, acShowLeftBar, &QAction::trigger);
    if (QMenu* tools = Nav->pmMainMenu->findChild<QMenu*>(QStringLiteral("pmTools")))
        tools->addAction(acShowLeftBar);

    // Every width the user gives the docked bar is kept for the next start.
    connect(cxSptLeft, &QSplitter::splitterMoved, this, [this] { SaveLeftBarWidth(pnlLeft->width()); });
    // The floating bar is shown and hidden by polling the cursor every 500 ms, not by enter and
    // leave events.
    TimerLeftBar.setInterval(500);
    connect(&TimerLeftBar, &QTimer::timeout, this, &TGXFrmMain::CheckFloatingLeftBar);
}

// Reads the width as a positive number, falling back to 196: a stored 0 or a missing key both give
// 196.
int TGXFrmMain::SavedLeftBarWidth() const
{
    // A new installation has no width (or 0): the bar keeps its usual width.
    const int width = ReadIniInteger(ConfigFile(), QStringLiteral("CommentSideBar"), QStringLiteral("BarWidth"), 0);
    return width > 0 ? width : kDefaultBarWidth;
}

void TGXFrmMain::SaveLeftBarWidth(int width)
{
    // A collapsed bar reports width 0 when the splitter moves. Skipping that keeps the last real
    // width for the next time the bar opens.
    if (width > 0)
        WriteIniInteger(ConfigFile(), QStringLiteral("CommentSideBar"), QStringLiteral("BarWidth"), width);
}

void TGXFrmMain::ApplyCommentSideBarSettings()
{
    // ShowStyle 1 docks the bar closed and 2 docks it open. Any other value, including the default
    // 0, makes it float.
    switch (ReadIniInteger(ConfigFile(), QStringLiteral("CommentSideBar"), QStringLiteral("ShowStyle"), 0)) {
    case 1:
        DockLeftBar(false);
        break;
    case 2:
        DockLeftBar(true);
        break;
    default:
        FloatLeftBar();
        break;
    }
}

bool TGXFrmMain::LeftBarIsOpen() const
{
    // A floating bar is never counted as open, because it is not a child of the splitter.
    return pnlLeft->parentWidget() == cxSptLeft && cxSptLeft->sizes().value(0) > 0;
}

void TGXFrmMain::SetLeftBarOpen(bool open)
{
    // Only a docked bar can be opened or closed here; a floating bar is left alone.
    if (pnlLeft->parentWidget() != cxSptLeft)
        return;
    // The total is at least the saved width plus 100, so the requested sizes still leave the pages
    // room before the splitter has a real width. For example, with a saved width of 196 and a
    // splitter width of 0, the sizes become {196, 100}.
    const int total = qMax(cxSptLeft->width(), SavedLeftBarWidth() + 100);
    const int width = open ? SavedLeftBarWidth() : 0;
    // The bar may still be hidden from the floating state, and a zero or set size alone would not
    // show it again.
    pnlLeft->show();
    cxSptLeft->setSizes({width, total - width});
}

// Stops the hover polling first, so a stale timeout cannot slide the bar in or out while it sits
// in the splitter.
void TGXFrmMain::DockLeftBar(bool open)
{
    TimerLeftBar.stop();
    LeftBarState = 2;
    pnlLeftSdock->hide();
    btnLeftSetState->setText(QStringLiteral("◧"));
    // Going back to index 0 keeps the bar left of the pages and matches the size order that
    // SetLeftBarOpen uses.
    if (pnlLeft->parentWidget() != cxSptLeft)
        cxSptLeft->insertWidget(0, pnlLeft);
    // Handle 1 is the handle between the bar and the pages; it is shown so the docked bar can be
    // resized.
    cxSptLeft->handle(1)->show();
    SetLeftBarOpen(open);
}

void TGXFrmMain::FloatLeftBar()
{
    LeftBarState = 3;
    // Out of the splitter: the bar becomes an overlay the timer slides out.
    pnlLeft->hide();
    // Reparenting to the window removes the bar from the splitter. After this, SetLeftBarOpen and
    // LeftBarIsOpen treat the bar as not docked.
    pnlLeft->setParent(this);
    pnlLeft->hide();
    // Only the width is set here; CheckFloatingLeftBar sets the height and position each time it
    // slides the bar out.
    pnlLeft->resize(SavedLeftBarWidth(), pnlLeft->height());
    pnlLeftSdock->show();
    btnLeftSetState->setText(QStringLiteral("◫"));
    TimerLeftBar.start();
}

void TGXFrmMain::CheckFloatingLeftBar()
{
    // No polling while the window is hidden or minimized, while the bar is docked, or while its
    // edge is being dragged. Moving the bar during a drag would fight the resize.
    if (!isVisible() || isMinimized() || LeftBarState != 3 || LeftBarSizing.Active)
        return;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const QRect strip(pnlLeftSdock->mapTo(this, QPoint(0, 0)), pnlLeftSdock->size());
    // The band runs from the tab row to the bottom of the strip.
    const int bandTop = gxTabContainer->mapTo(this, QPoint(0, 0)).y();
    const bool inBand = cursor.y() >= bandTop && cursor.y() < strip.bottom() + 1;
    // Example: with the strip at x 0..7 in window coordinates, strip.right()+1 is 8, so cursors at
    // x 1 to 7 inside the band slide the bar out at x 8. The cursor.x() > 0 test leaves out x 0.
    if (inBand && cursor.x() > 0 && cursor.x() < strip.right() + 1) {
        pnlLeft->setGeometry(strip.right() + 1, strip.top(), SavedLeftBarWidth(), strip.height());
        pnlLeft->show();
        pnlLeft->raise();
        return;
    }
    // One past the bar's last pixel column. For a bar at x 8 that is 196 wide this is 204.
    const int barRight = pnlLeft->geometry().right() + 1;
    // Raised near its right edge: the edge can be dragged.
    SetLeftBarEdgeRaised(pnlLeft->isVisible() && inBand && LayoutRules::NearRightEdge(cursor.x(), barRight));
    // The bar hides once the cursor leaves the band or moves 6 or more pixels past its right edge.
    // With barRight 204, it stays up while x is below 210.
    if (pnlLeft->isVisible() && !(inBand && cursor.x() > 0 && cursor.x() < barRight + 6))
        pnlLeft->hide();
}

// MainFrmOnline.cpp
QString SidePanelViewUrl(const QString& base, const QString& advert, const QString& address);
// Used by CommentPanelStale to decide whether a page with no panel yet needs one for this view
// address.
bool SidePanelNeeded(const QString& view);
QWidget* BlankSidePanel(QStackedWidget* stack);

// The comment view address for a page combines the comment view host, the advert host and the page
// address.
QString TGXFrmMain::CommentViewUrl(const QString& address) const
{
    return SidePanelViewUrl(Hosts.CommentViewBaseHost, Hosts.CommentAdHost, address);
}

// Creates the page's panel if it has none. Offline, it loads the local commentdefault.htm and
// records no address, so the next check still sees the page as changed. Online, it records the
// address even when the view URL is empty and nothing is loaded.
void TGXFrmMain::LoadCommentPanel(TGXWebBrowserPage* page)
{
    QWebEngineView* panel = page->EnsureCommentPanel();
    if (!IsInternetConnected()) {
        panel->setUrl(QUrl::fromLocalFile(fFolder + QStringLiteral("Extensions/commentdefault.htm")));
        return;
    }
    const QString view = CommentViewUrl(page->CurrentAddress());
    if (!view.isEmpty())
        panel->setUrl(QUrl(view));
    page->CommentPanelAddress = page->CurrentAddress();
}

// A page with no panel that needs none is never stale, and an empty view URL is never stale.
// Otherwise the panel is stale when it is missing or its URL does not contain the view URL.
bool TGXFrmMain::CommentPanelStale(TGXWebBrowserPage* page) const
{
    const QString view = CommentViewUrl(page->CurrentAddress());
    QWebEngineView* panel = page->CommentPanel();
    if (!panel && !SidePanelNeeded(view))
        return false;
    return !view.isEmpty() && (!panel || !panel->url().toString().contains(view));
}

void TGXFrmMain::RefreshCommentPanel(TGXWebBrowserPage* page)
{
    if (!page)
        return;
    // Reloading only keeps the current view. A missing panel, or one showing another address's
    // comments, is loaded fresh instead.
    if (!page->CommentPanel() || CommentPanelStale(page))
        LoadCommentPanel(page);
    else
        page->CommentPanel()->reload();
}

// Shows the current page's panel in the stack, or the blank panel when the page has no comment
// panel and needs none. Both paths then show the page's online panel.
void TGXFrmMain::ShowPageSidePanels(TGXWebBrowserPage* page)
{
    if (!page || !pnlLeftContext)
        return;
    if (!page->CommentPanel() && !CommentPanelStale(page)) {
        pnlLeftContext->setCurrentWidget(BlankSidePanel(pnlLeftContext));
        ShowOnlinePanel(page);
        return;
    }
    QWebEngineView* panel = page->EnsureCommentPanel();
    // Each panel is added to the stack only once, however often its page is shown.
    if (pnlLeftContext->indexOf(panel) < 0)
        pnlLeftContext->addWidget(panel);
    // A page whose address changed since its panel last loaded is reloaded only when the panel is
    // also stale.
    if (page->CommentPanelAddress != page->CurrentAddress() && CommentPanelStale(page))
        LoadCommentPanel(page);
    pnlLeftContext->setCurrentWidget(panel);
    ShowOnlinePanel(page);
}
