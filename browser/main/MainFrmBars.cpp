// The small bars drawn from the skin: the user and recommend buttons of the
// title row, the side-bar switch left of the tabs, the close box held at the
// tab strip's right, the close box on the current tab, and the vote bar
// (hidden: pages vote through the protocol).
#include "MainFrm.h"

#include "TitleBar.h"
#include "browser/nav/Navigation.h"
#include "browser/skin/SkinPainter.h"
#include "browser/tabs/TabContainer.h"
#include "browser/tabs/TabRules.h"
#include "browser/tabs/WebBrowserPage.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <algorithm>

namespace {

using TArt = TSkinPainter::TButtonArt;

// Pointers to two ToolBarDrawing members, passed in each button art; the vote loop below gives the
// up vote Usual and the down vote High, so both buttons draw from the one image ImgLDC.
constexpr auto Usual = &ToolBarDrawing::StateIndex;
constexpr auto High = &ToolBarDrawing::HighStateIndex;

// Makes a flat, fixed-size button owned by bar and appends it to bar's layout, so bar must already
// have one, as every Bar() result does; the caller wires up the click.
QToolButton* BarButton(QWidget* bar, const char* name, const QString& hint, QSize size)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(size);
    bar->layout()->addWidget(b);
    return b;
}

// An empty named widget with a margin-less horizontal row; with the default spacing of 0, adjacent
// buttons touch.
QWidget* Bar(QWidget* parent, const char* name, int spacing = 0)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return bar;
}

}  // namespace

// Reads memoComment and pnlSupportHint, which CommentCreate makes, so it must run after
// CommentCreate; it also expects tbarTitle, gxTabContainer and the window's box layout to exist.
void TGXFrmMain::BarsCreate()
{
    // Title row: the user's button, then recommending, left of the window buttons.
    tbarMainMenu = Bar(tbarTitle, "tbarMainMenu", 2);
    // The right margin of 4 leaves a gap before the window buttons.
    tbarMainMenu->layout()->setContentsMargins(0, 0, 4, 0);
    btnUAndMe = BarButton(tbarMainMenu, "btnUAndMe", QStringLiteral("用户登录"), QSize(20, 22));
    connect(btnUAndMe, &QToolButton::clicked, acLogin, &QAction::trigger);
    // tbnShareURL may be null; when present it is taken out of its old row's layout before being
    // added here, so the old layout keeps no item for it.
    if (tbnShareURL) {
        tbnShareURL->setFixedSize(20, 22);
        if (QLayout* old = tbnShareURL->parentWidget()->layout())
            old->removeWidget(tbnShareURL);
        tbarMainMenu->layout()->addWidget(tbnShareURL);  // from the navigation row
    }
    // Placed just before tbarMin, left of the window buttons; ButtonsWidth grows by the bar's
    // hinted width to count the added buttons. If the title layout is not a box layout, the bar is
    // never shown in the title row.
    if (auto* title = qobject_cast<QBoxLayout*>(tbarTitle->layout())) {
        title->insertWidget(title->indexOf(tbarTitle->tbarMin), tbarMainMenu);
        tbarTitle->ButtonsWidth += tbarMainMenu->sizeHint().width();
    }
    SkinPainter->AddBar(tbarMainMenu, QStringLiteral("ImgTopBarBg"));
    // No background of its own; one image, drawn from the button's left edge and one pixel below
    // the vertical centre.
    SkinPainter->AddButton(btnUAndMe, TArt{{},
                                           {{QStringLiteral("imglUAndMe"), Usual,
                                             [](const QRect& r) { return QPoint(r.left(), ToolBarDrawing::Centred(r).y() + 1); }}},
                                           -1});
    if (tbnShareURL)
        SkinPainter->AddButton(tbnShareURL,
                               TArt{{},
                                    {{QStringLiteral("imglShareURL"), Usual,
                                      [](const QRect& r) { return QPoint(r.left() + 2, ToolBarDrawing::Centred(r).y() + 1); }}},
                                    -1});

    // Tab row: the close box held at the strip's right end.
    auto* all = qobject_cast<QBoxLayout*>(layout());
    // The new row takes the tab container's place: the index is read while the container is still
    // in the main layout, and only then is the container removed and moved into the row.
    auto* tabRow = Bar(this, "pnlTabContainer");
    all->insertWidget(all->indexOf(gxTabContainer), tabRow);
    all->removeWidget(gxTabContainer);
    // Stretch 1 gives the tabs all the width left between the side-bar switch and the hold-close
    // box.
    static_cast<QHBoxLayout*>(tabRow->layout())->addWidget(gxTabContainer, 1);
    // Left of the tabs: the switch of the comment side bar.
    tbShowLeftBar = Bar(tabRow, "tbShowLeftBar");
    // Index 0 puts the switch left of the tabs.
    static_cast<QHBoxLayout*>(tabRow->layout())->insertWidget(0, tbShowLeftBar);
    // btnShowLeftBar already exists; it is only moved into this bar and resized.
    btnShowLeftBar->setParent(tbShowLeftBar);
    btnShowLeftBar->setFixedSize(24, 28);
    tbShowLeftBar->layout()->addWidget(btnShowLeftBar);
    tbHoldTabClose = Bar(tabRow, "tbHoldTabClose");
    tabRow->layout()->addWidget(tbHoldTabClose);
    // A click triggers acTabClose, so it closes the current tab the same way as that action does
    // everywhere else.
    btnHoldClose = BarButton(tbHoldTabClose, "btnHoldClose", QStringLiteral("关闭当前页"), QSize(22, 28));
    connect(btnHoldClose, &QToolButton::clicked, acTabClose, &QAction::trigger);
    // Both bars and the switch button are painted over this one background, so the whole tab row
    // shares it.
    const QString tabBg = QStringLiteral("ImgTabCBg");
    SkinPainter->AddBar(tbShowLeftBar, tabBg);
    SkinPainter->AddButton(btnShowLeftBar,
                           TArt{tabBg, {{QStringLiteral("ImgTabSideBar"), Usual, [](const QRect& r) { return ToolBarDrawing::Centred(r); }}}, -1});
    SkinPainter->AddBar(tbHoldTabClose, tabBg);
    // The image is drawn 2 pixels above the centre.
    SkinPainter->AddButton(btnHoldClose, TArt{tabBg,
                                              {{QStringLiteral("ImgTabContainerHoldBar"), Usual,
                                                [](const QRect& r) { return ToolBarDrawing::Centred(r) - QPoint(0, 2); }}},
                                              -1});
    // The close box on the current tab: its image is drawn 4 pixels above the
    // centre, so only the picture's blank top rows fall outside.
    tbTabClose->setFixedSize(17, 20);
    SkinPainter->AddButton(tbTabClose, TArt{QStringLiteral("ImgTabCloseBarBg"),
                                            {{QStringLiteral("ImgLTabContainer"), Usual,
                                              [](const QRect& r) { return ToolBarDrawing::Centred(r) - QPoint(0, 4); }}},
                                            -1});

    // The vote bar beside the comment buttons, hidden.
    QWidget* commentBar = memoComment->parentWidget();
    // Made inside the comment bar, found as memoComment's parent.
    tbDC = Bar(commentBar, "tbDC");
    acDing = new QAction(this);
    acDing->setToolTip(QStringLiteral("顶"));
    acCai = new QAction(this);
    acCai->setToolTip(QStringLiteral("踩"));
    // Both actions end in VotePage; ShowCommentBarState enables them only while neither vote is in
    // progress.
    connect(acDing, &QAction::triggered, this, [this] { VotePage(true); });
    connect(acCai, &QAction::triggered, this, [this] { VotePage(false); });
    const QString navbar = QStringLiteral("ImgNavbarBg");
    SkinPainter->AddBar(tbDC, navbar);
    // Each action is paired with its state index; the button's name is chosen by comparing the
    // action with acDing.
    for (const auto& [action, index] : {std::pair{acDing, Usual}, std::pair{acCai, High}}) {
        QToolButton* b = BarButton(tbDC, action == acDing ? "btnDing" : "btnCai", action->toolTip(), QSize(22, 22));
        b->setDefaultAction(action);
        // Drawn at the button's top-left with no offset.
        SkinPainter->AddButton(b, TArt{navbar, {{QStringLiteral("ImgLDC"), index, [](const QRect& r) { return r.topLeft(); }}}, -1});
    }
    // Put just before pnlSupportHint; if the comment bar's layout is not a box layout, tbDC is
    // left out of the row.
    if (auto* row = qobject_cast<QBoxLayout*>(commentBar->layout()))
        row->insertWidget(row->indexOf(pnlSupportHint), tbDC);
    tbDC->hide();
}

void TGXFrmMain::ButtonsCreate()
{
    // The add-favourite star right of the address box.
    if (auto* row = qobject_cast<QBoxLayout*>(cbURL->parentWidget()->layout())) {
        // The star goes right after cbURL; the whole step is skipped if the address row's layout
        // is not a box layout.
        btnAddToFav = new QToolButton(cbURL->parentWidget());
        btnAddToFav->setObjectName(QStringLiteral("btnAddToFav"));
        btnAddToFav->setToolTip(QStringLiteral("添加到收藏夹"));
        btnAddToFav->setFixedSize(22, 22);
        btnAddToFav->setAutoRaise(true);
        row->insertWidget(row->indexOf(cbURL) + 1, btnAddToFav);
        connect(btnAddToFav, &QToolButton::clicked, acAddToFavorites, &QAction::trigger);
    }
    // The line under the navigation row and the one above the bottom bar.
    auto* all = qobject_cast<QBoxLayout*>(layout());
    // Makes an empty named strip of a fixed height.
    auto line = [this](const char* name, int height) {
        auto* w = new QWidget(this);
        w->setObjectName(QString::fromLatin1(name));
        w->setFixedHeight(height);
        return w;
    };
    // Found by object name; no line is added if pnlMajor or the main layout is missing.
    if (QWidget* major = findChild<QWidget*>(QStringLiteral("pnlMajor")); major && all)
        all->insertWidget(all->indexOf(major) + 1, line("tbarMajorBottom", 2));
    // The indexOf check adds the line only when pnlBottom sits directly in the main layout;
    // otherwise insertWidget(-1) would append it at the end.
    if (pnlBottom && all && all->indexOf(pnlBottom) >= 0)
        all->insertWidget(all->indexOf(pnlBottom), line("Image7", 1));
    // The quick-start menu on the bottom bar.
    if (pnlBottom) {
        btnQuickStart = new QToolButton(pnlBottom);
        btnQuickStart->setObjectName(QStringLiteral("btnQuickStart"));
        btnQuickStart->setText(QStringLiteral("快速启动"));
        btnQuickStart->setToolTip(QStringLiteral("快速启动"));
        btnQuickStart->setMenu(Nav->pmQuickStart);
        // InstantPopup: a click opens the menu rather than triggering an action.
        btnQuickStart->setPopupMode(QToolButton::InstantPopup);
        btnQuickStart->setFixedHeight(22);
        // Right after btnLogin when it exists, else first; if btnLogin is not in this row, indexOf
        // gives -1 and -1 + 1 = 0, so it also goes first.
        if (auto* row = qobject_cast<QBoxLayout*>(pnlBottom->layout()))
            row->insertWidget(btnLogin ? row->indexOf(btnLogin) + 1 : 0, btnQuickStart);
    }
    // Back and forward: held down, each lists the current page's history on its side.
    for (QToolButton* b : {btnGoBack, btnGoForward}) {
        auto* menu = new QMenu(b);
        menu->setObjectName(b == btnGoBack ? QStringLiteral("pmGoBack") : QStringLiteral("pmGoForward"));
        menu->setToolTipsVisible(true);
        const bool back = b == btnGoBack;
        // The menu is rebuilt each time it opens, from whatever page is current then; with no page
        // it stays empty.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, back] {
            menu->clear();
            if (!FCurrentPage)
                return;
            QWebEngineHistory* history = FCurrentPage->WebBrowser()->history();
            // At most 15 entries per side. With back history A, B, C and current page D, the
            // reversed back list reads C, B, A.
            QList<QWebEngineHistoryItem> items = back ? history->backItems(15) : history->forwardItems(15);
            if (back)
                std::reverse(items.begin(), items.end());  // the nearest first
            // QPointer makes entries from a page that has since closed do nothing.
            QPointer<TGXWebBrowserPage> page = FCurrentPage;
            for (const QWebEngineHistoryItem& item : items) {
                // Untitled entries show their URL instead.
                const QString title = item.title().isEmpty() ? item.url().toString() : item.title();
                QAction* a = menu->addAction(TabRules::PageMenuCaption(title));
                a->setToolTip(TabRules::PlainToolTip(item.url().toString()));
                // The item is copied into the handler, which navigates the page the list was built
                // from, even if another tab is current by then.
                connect(a, &QAction::triggered, this, [page, item] {
                    if (page)
                        page->WebBrowser()->history()->goToItem(item);
                });
            }
        });
        b->setMenu(menu);
        // DelayedPopup: a plain click still goes back or forward; holding the button down opens
        // the list.
        b->setPopupMode(QToolButton::DelayedPopup);
    }
}
