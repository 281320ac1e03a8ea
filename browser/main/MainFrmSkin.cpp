// The window's skin: bars drawn from the skin pictures, window buttons from
// their image list, and the messenger's main colour applied to both.
#include "MainFrm.h"

#include "TitleBar.h"
#include "browser/skin/GXIconsForm.h"
#include "browser/skin/SkinPainter.h"
#include "browser/nav/Navigation.h"
#include "browser/tabs/TabContainer.h"

#include <QFrame>
#include <QPointer>
#include <QPlainTextEdit>
#include <QToolButton>

// Registers the window's bars and its title-bar buttons with a new painter, then skins the tool
// buttons and loads the bar pictures. SkinPainter must be created first, because both SkinButtons
// and RefreshToolBars use it.
void TGXFrmMain::SkinCreate()
{
    SkinPainter = new TSkinPainter(Icons.get(), this);
    SkinPainter->AddBar(findChild<QWidget*>(QStringLiteral("pnlMajor")), QStringLiteral("ImgNavbarBg"));
    // The window's own areas: each its picture, all taking the colour with the bars.
    SkinPainter->AddBar(pnlBottom, QStringLiteral("Image6"));
    SkinPainter->AddBar(pnlLeftSdock, QStringLiteral("Image4"));
    SkinPainter->AddBar(pnlStatus, QStringLiteral("Image11"));
    SkinPainter->AddBar(findChild<QWidget*>(QStringLiteral("tbarMajorBottom")), QStringLiteral("ImgMajorBottom"));
    SkinPainter->AddBar(findChild<QWidget*>(QStringLiteral("Image7")), QStringLiteral("Image7"));
    using B = TSkinPainter::TWindowButton;
    SkinPainter->AddWindowButton(tbarTitle->tbarMin, B::Minimise);
    SkinPainter->AddWindowButton(tbarTitle->tbarState, B::MaximiseRestore);
    SkinPainter->AddWindowButton(tbarTitle->tbarClose, B::Close);
    SkinButtons();
    RefreshToolBars();
}

namespace {

using TArt = TSkinPainter::TButtonArt;
using ToolBarDrawing::Centred;

// These small wrappers turn the index and position helpers into plain functions. That lets them be
// passed as a part's index or position function, as the comment-bar loop does with &Usual and
// &High.
int Usual(bool pressed, bool hot)
{
    return ToolBarDrawing::StateIndex(pressed, hot);
}

int High(bool pressed, bool hot)
{
    return ToolBarDrawing::HighStateIndex(pressed, hot);
}

QPoint CentredAt(const QRect& r)
{
    return Centred(r);
}

// Room for the caption right of the image.
void WidenForCaption(QToolButton* b, int captionLeft, int right = 6)
{
    // The minimum width is the caption's left offset, plus the width of the caption text, plus the
    // right margin. For example, with an offset of 25, a 40-pixel caption and the default margin
    // of 6, the minimum is 71.
    b->setMinimumWidth(captionLeft + b->fontMetrics().horizontalAdvance(b->text()) + right);
}

// Returns the first button under parent, searching grandchildren too, whose default action is the
// given action. Returns nullptr when none matches, and the comment-bar loop then skips that
// action.
QToolButton* ButtonOf(QWidget* parent, QAction* action)
{
    for (QToolButton* b : parent->findChildren<QToolButton*>())
        if (b->defaultAction() == action)
            return b;
    return nullptr;
}

}  // namespace

void TGXFrmMain::SkinButtons()
{
    const QString navbar = QStringLiteral("ImgNavbarBg");
    // The search engine button: its engine's image, the drop-down arrow at the right.
    auto* search = Nav->btnSearch;
    // The engine image's index ignores the pressed and hot states and follows the selected search
    // engine. Only the arrow changes with state. The search button has no text caption, so it has
    // no WidenForCaption call.
    SkinPainter->AddButton(
        search, TArt{navbar,
                     {{QStringLiteral("ImgLDownArrower"), Usual,
                       [](const QRect& r) { return QPoint(r.left() + r.width() - 9, Centred(r).y() + 9); }},
                      {QStringLiteral("ImgLSearch"), [this](bool, bool) { return int(Nav->SearchEngine()); },
                       [](const QRect& r) { return QPoint(r.left() + 5, Centred(r).y()); }}},
                     -1});
    search->setMinimumWidth(30);
    // Zoom: magnifier, arrow, and the zoom as caption.
    if (auto* zoom = findChild<QToolButton*>(QStringLiteral("btnZoom"))) {
        SkinPainter->AddButton(
            zoom, TArt{navbar,
                       {{QStringLiteral("ImgZoom"), Usual, [](const QRect& r) { return QPoint(r.left() + 5, Centred(r).y()); }},
                        {QStringLiteral("ImgLDownArrower"), Usual,
                         [](const QRect& r) { return QPoint(r.left() + r.width() - 12, Centred(r).y() + 5); }}},
                       25});
        // The minimum width leaves room for a "100%" caption after the 25-pixel image offset, plus
        // 14 pixels for the arrow.
        zoom->setMinimumWidth(25 + zoom->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 14);
    }
    // Comment bar: the post button by the usual states, the note button by the high ones.
    for (const auto& [action, index] : {std::pair{acAddComment, &Usual}, std::pair{acAddWebNote, &High}}) {
        QToolButton* b = ButtonOf(memoComment->parentWidget(), action);
        if (!b)
            continue;
        // The trailing 25 matches the caption offset that WidenForCaption gets on the next line,
        // as it does for each captioned button in this method.
        SkinPainter->AddButton(b, TArt{navbar, {{QStringLiteral("imglComment"), index, [](const QRect& r) { return r.topLeft(); }}}, 25});
        WidenForCaption(b, 25);
    }
    // Side bar: refresh title, float/dock switch (docked draws 3 lower), close.
    const QString leftBg = QStringLiteral("imgLeftBarBg");
    SkinPainter->AddButton(tbLeftBarTitle,
                           TArt{leftBg,
                                {{QStringLiteral("imglRefreshComm"), Usual,
                                  [](const QRect& r) { return QPoint(r.left() + 10, Centred(r).y() + 1); }}},
                                30});
    WidenForCaption(tbLeftBarTitle, 30);
    SkinPainter->AddButton(btnLeftSetState,
                           TArt{leftBg,
                                {{QStringLiteral("ImgLSideBar"),
                                  [this](bool pressed, bool hot) {
                                      // The docked flag is read each time the button is painted,
                                      // so the image follows the state after every switch without
                                      // registering the button again.
                                      return ToolBarDrawing::SideBarStateIndex(pressed, hot, LeftBarState == 2);
                                  },
                                  CentredAt}},
                                -1});
    SkinPainter->AddButton(tbnLefBarClose, TArt{leftBg, {{QStringLiteral("ImgLSideBar"), Usual, CentredAt}}, -1});
    // tbnRefresh, btnAddToFav, btnLogin and btnQuickStart may be null, so each is skinned only
    // when it exists.
    if (tbnRefresh) {
        SkinPainter->AddButton(tbnRefresh,
                               TArt{navbar,
                                    {{QStringLiteral("imglRefreshOnline"), Usual,
                                      [](const QRect& r) { return QPoint(r.left() + 6, Centred(r).y() + 1); }}},
                                    25});
        WidenForCaption(tbnRefresh, 25);
    }
    // The navigator: 32 x 32 images by state, the disabled look where the
    // button has one; the recently-closed button adds its drop-down arrow.
    struct TNav {
        QToolButton* Button;
        // Base is the button's first index in the ImgLNavBar picture; the state function adds to
        // it.
        int Base;
        // Set only where the picture has a disabled image. Without it, a disabled button is drawn
        // by its usual state.
        bool HasDisabled;
    };
    // The bases step by 4 after each button that has a disabled look, and by 3 after the others.
    for (const TNav& n : {TNav{btnGoBack, 0, true}, TNav{btnGoForward, 4, true},
                          TNav{findChild<QToolButton*>(QStringLiteral("btnStop")), 8, false},
                          TNav{findChild<QToolButton*>(QStringLiteral("btnRefresh")), 11, false},
                          TNav{Nav->btnCancleClose, 14, false}}) {
        if (!n.Button)
            continue;
        // The painter keeps this lambda. The QPointer becomes null if the button is destroyed, so
        // the enabled check never touches a deleted widget.
        QPointer<QToolButton> b = n.Button;
        TArt art{navbar,
                 {{QStringLiteral("ImgLNavBar"),
                   [b, n](bool pressed, bool hot) {
                       return ToolBarDrawing::NavBarIndex(n.Base, pressed, hot, n.HasDisabled && b && !b->isEnabled());
                   },
                   [](const QRect& r) { return QPoint(r.left() + 6, r.top() + 1); }}},
                 -1};
        if (n.Button == Nav->btnCancleClose)
            art.Parts.push_back({QStringLiteral("ImgLDownArrower"), Usual, [](const QRect& r) {
                                     // With the fixed 38-pixel height set below, the arrow's top
                                     // is 17 + (38 − 32) / 2 = 20 pixels below the button's top
                                     // edge.
                                     return QPoint(r.left() + r.width() - 12, r.top() + 17 + (r.height() - 32) / 2);
                                 }});
        // The picture replaces the text, and the fixed 39 x 38 size holds the 32 x 32 image drawn
        // 6 pixels in and 1 pixel down.
        n.Button->setText(QString());
        n.Button->setFixedSize(39, 38);
        SkinPainter->AddButton(n.Button, std::move(art));
    }
    // The main-menu button of the title row.
    SkinPainter->AddButton(Nav->btnPMainMenu,
                           TArt{QStringLiteral("ImgTopBarBg"),
                                {{QStringLiteral("ImgpmMainNenu"), Usual,
                                  [](const QRect& r) { return QPoint(r.left() + (r.width() - 43) / 2, Centred(r).y() + 1); }}},
                                -1});
    Nav->btnPMainMenu->setText(QString());
    Nav->btnPMainMenu->setFixedSize(47, 22);
    // Beside the address box and on the bottom bar: the favourites star, quick start.
    if (btnAddToFav)
        SkinPainter->AddButton(btnAddToFav, TArt{navbar, {{QStringLiteral("ImgAddToFav"), Usual, CentredAt}}, -1});
    if (btnLogin)
        SkinPainter->AddButton(btnLogin, TArt{QStringLiteral("Image6"), {{QStringLiteral("ImgBottomBar"), Usual, CentredAt}}, -1});
    if (btnQuickStart) {
        SkinPainter->AddButton(btnQuickStart,
                               TArt{QStringLiteral("Image6"),
                                    {{QStringLiteral("ImgLQickStart"), Usual,
                                      [](const QRect& r) { return QPoint(r.left() + 4, Centred(r).y()); }}},
                                    24});
        WidenForCaption(btnQuickStart, 24);
    }
    // The new-tab button: its up, hot and down pictures.
    SkinPainter->AddButton(gxTabContainer->findChild<QToolButton*>(QStringLiteral("btnAddNewBank")),
                           TArt{QStringLiteral("ImgTabCBg"), {{QStringLiteral("btnAddNewBank"), Usual, CentredAt}}, -1});
}

// Does nothing until the icon form exists. Otherwise it recolours the icons first, so the refresh
// that follows takes the tinted pictures.
void TGXFrmMain::TintSkin(TColor color)
{
    if (!Icons)
        return;
    Icons->ApplyUIColor(color);
    RefreshToolBars();
}

// Assigns the pictures again because the icon form hands out new ones after each tint. Then it
// repaints every skinned area together with all its tool buttons; entries that are null are
// skipped.
void TGXFrmMain::RefreshToolBars()
{
    tbarTitle->Background = Icons->Picture(QStringLiteral("ImgTopBarBg"));
    gxTabContainer->Background = Icons->Picture(QStringLiteral("ImgTabCBg"));
    gxTabContainer->TabActive = Icons->Picture(QStringLiteral("ImgTabActive"));
    gxTabContainer->TabNoActive = Icons->Picture(QStringLiteral("ImgTabNoActive"));
    gxTabContainer->TabInHot = Icons->Picture(QStringLiteral("ImgTabInHot"));
    tbarTitle->update();
    gxTabContainer->update();
    for (QWidget* w : {static_cast<QWidget*>(gxTabContainer), findChild<QWidget*>(QStringLiteral("pnlMajor")), pnlBottom, pnlLeftSdock, static_cast<QWidget*>(pnlLeft),
                       findChild<QWidget*>(QStringLiteral("tbarMajorBottom")), findChild<QWidget*>(QStringLiteral("Image7")),
                       static_cast<QWidget*>(Nav->btnPMainMenu),
                       tbarMainMenu, tbShowLeftBar, tbHoldTabClose, tbDC, pnlStatus,
                       static_cast<QWidget*>(tbarTitle->tbarMin), static_cast<QWidget*>(tbarTitle->tbarState),
                       static_cast<QWidget*>(tbarTitle->tbarClose)})
        if (w) {
            w->update();
            for (QToolButton* b : w->findChildren<QToolButton*>())
                b->update();
        }
}
