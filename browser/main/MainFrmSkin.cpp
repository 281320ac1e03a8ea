// The window's skin: bars drawn from the skin pictures, window buttons from
// their image list, and the messenger's main colour applied to both.
#include "MainFrm.h"

#include "TitleBar.h"
#include "browser/skin/GXIconsForm.h"
#include "browser/skin/SkinPainter.h"
#include "browser/nav/Navigation.h"
#include "browser/tabs/TabContainer.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QToolButton>

void TGXFrmMain::SkinCreate()
{
    Icons = std::make_unique<TGXIconsForm>();
    SkinPainter = new TSkinPainter(Icons.get(), this);
    SkinPainter->AddBar(findChild<QWidget*>(QStringLiteral("pnlMajor")), QStringLiteral("ImgNavbarBg"));
    SkinPainter->AddBar(pnlBottom, QStringLiteral("ImgNavbarBg"));
    SkinPainter->AddBar(pnlLeftSdock, QStringLiteral("ImgNavbarBg"));
    SkinPainter->AddBar(pnlStatus, QStringLiteral("ImgNavbarBg"));  // takes the colour with the bars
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
    b->setMinimumWidth(captionLeft + b->fontMetrics().horizontalAdvance(b->text()) + right);
}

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
        zoom->setMinimumWidth(25 + zoom->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 14);
    }
    // Comment bar: the post button by the usual states, the note button by the high ones.
    for (const auto& [action, index] : {std::pair{acAddComment, &Usual}, std::pair{acAddWebNote, &High}}) {
        QToolButton* b = ButtonOf(memoComment->parentWidget(), action);
        if (!b)
            continue;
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
                                      return ToolBarDrawing::SideBarStateIndex(pressed, hot, LeftBarState == 2);
                                  },
                                  CentredAt}},
                                -1});
    SkinPainter->AddButton(tbnLefBarClose, TArt{leftBg, {{QStringLiteral("ImgLSideBar"), Usual, CentredAt}}, -1});
    if (tbnRefresh) {
        SkinPainter->AddButton(tbnRefresh,
                               TArt{navbar,
                                    {{QStringLiteral("imglRefreshOnline"), Usual,
                                      [](const QRect& r) { return QPoint(r.left() + 6, Centred(r).y() + 1); }}},
                                    25});
        WidenForCaption(tbnRefresh, 25);
    }
    // The new-tab button: its up, hot and down pictures.
    SkinPainter->AddButton(gxTabContainer->findChild<QToolButton*>(QStringLiteral("btnAddNewBank")),
                           TArt{QStringLiteral("ImgTabCBg"), {{QStringLiteral("btnAddNewBank"), Usual, CentredAt}}, -1});
}

void TGXFrmMain::TintSkin(TColor color)
{
    if (!Icons)
        return;
    Icons->ApplyUIColor(color);
    RefreshToolBars();
}

void TGXFrmMain::RefreshToolBars()
{
    tbarTitle->Background = Icons->Picture(QStringLiteral("ImgTopBarBg"));
    gxTabContainer->Background = Icons->Picture(QStringLiteral("ImgTabCBg"));
    tbarTitle->update();
    gxTabContainer->update();
    for (QWidget* w : {static_cast<QWidget*>(gxTabContainer), findChild<QWidget*>(QStringLiteral("pnlMajor")), pnlBottom, pnlLeftSdock, static_cast<QWidget*>(pnlLeft),
                       tbarMainMenu, tbShowLeftBar, tbHoldTabClose, tbDC, pnlStatus,
                       static_cast<QWidget*>(tbarTitle->tbarMin), static_cast<QWidget*>(tbarTitle->tbarState),
                       static_cast<QWidget*>(tbarTitle->tbarClose)})
        if (w) {
            w->update();
            for (QToolButton* b : w->findChildren<QToolButton*>())
                b->update();
        }
}
