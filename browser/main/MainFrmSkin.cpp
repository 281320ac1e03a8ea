// The window's skin: bars drawn from the skin pictures, window buttons from
// their image list, and the messenger's main colour applied to both.
#include "MainFrm.h"

#include "TitleBar.h"
#include "browser/skin/GXIconsForm.h"
#include "browser/skin/SkinPainter.h"
#include "browser/tabs/TabContainer.h"

#include <QToolButton>

void TGXFrmMain::SkinCreate()
{
    Icons = std::make_unique<TGXIconsForm>();
    SkinPainter = new TSkinPainter(Icons.get(), this);
    SkinPainter->AddBar(findChild<QWidget*>(QStringLiteral("pnlMajor")), QStringLiteral("ImgNavbarBg"));
    SkinPainter->AddBar(pnlBottom, QStringLiteral("ImgNavbarBg"));
    SkinPainter->AddBar(pnlLeftSdock, QStringLiteral("ImgNavbarBg"));
    using B = TSkinPainter::TWindowButton;
    SkinPainter->AddWindowButton(tbarTitle->tbarMin, B::Minimise);
    SkinPainter->AddWindowButton(tbarTitle->tbarState, B::MaximiseRestore);
    SkinPainter->AddWindowButton(tbarTitle->tbarClose, B::Close);
    RefreshToolBars();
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
    for (QWidget* w : {findChild<QWidget*>(QStringLiteral("pnlMajor")), pnlBottom, pnlLeftSdock,
                       static_cast<QWidget*>(tbarTitle->tbarMin), static_cast<QWidget*>(tbarTitle->tbarState),
                       static_cast<QWidget*>(tbarTitle->tbarClose)})
        if (w)
            w->update();
}
