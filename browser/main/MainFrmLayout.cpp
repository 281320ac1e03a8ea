// The borderless window's parts that follow the mouse: the floating side bar
// sized by its right edge, the status panel moving out of the mouse's way, and
// the window moved by a drag on the bottom bar.
#include "MainFrm.h"

#include "LayoutRules.h"
#include "browser/tabs/TabContainer.h"

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QWindow>

void TGXFrmMain::LayoutCreate()
{
    // Moves reach the label without a button held, so the panel can dodge.
    lblStatus->setMouseTracking(true);
    pnlLeft->setMouseTracking(true);
    StartSystemMove = [this] { return windowHandle() && windowHandle()->startSystemMove(); };
}

void TGXFrmMain::SetLeftBarEdgeRaised(bool raised)
{
    const QFrame::Shadow shadow = raised ? QFrame::Raised : QFrame::Plain;
    if (pnlLeft->frameShadow() == shadow)
        return;
    pnlLeft->setFrameShape(raised ? QFrame::Panel : QFrame::NoFrame);
    pnlLeft->setFrameShadow(shadow);
}

bool TGXFrmMain::LeftBarSizingEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint global = me->globalPosition().toPoint();
    if (LeftBarSizing.Active) {
        if (type == QEvent::MouseMove) {
            const int room = width() - pnlLeft->x() - 20;
            pnlLeft->resize(LayoutRules::DraggedWidth(LeftBarSizing.StartWidth, global.x() - LeftBarSizing.StartX, room),
                            pnlLeft->height());
        } else if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            LeftBarSizing.Active = false;
            SaveLeftBarWidth(pnlLeft->width());
        }
        return true;
    }
    // Only the floating bar sizes itself; the docked one has the splitter.
    auto* w = qobject_cast<QWidget*>(watched);
    if (LeftBarState != 3 || !pnlLeft->isVisible() || !w || (w != pnlLeft && !pnlLeft->isAncestorOf(w)))
        return false;
    const bool zone = LayoutRules::InRightEdgeZone(pnlLeft->size(), pnlLeft->mapFromGlobal(global), LayoutRules::kEdgeMargin);
    if (zone)
        pnlLeft->setCursor(Qt::SizeHorCursor);
    else
        pnlLeft->unsetCursor();
    if (!zone || type != QEvent::MouseButtonPress || me->buttons() != Qt::LeftButton)
        return false;
    LeftBarSizing = {true, global.x(), pnlLeft->width()};
    return true;
}

QRect TGXFrmMain::StatusPanelPlace(bool right) const
{
    // At the bottom of the page area, so above the bottom bar while it shows.
    const int bottom = pcWebMain->mapTo(this, QPoint(0, pcWebMain->height())).y();
    const int x = right ? LayoutRules::StatusPanelRight(width(), pnlStatus->width())
                        : LayoutRules::StatusPanelLeft(pnlLeftSdock && !pnlLeftSdock->isHidden(),
                                                        pnlLeftSdock ? pnlLeftSdock->width() : 0);
    return QRect(QPoint(x, bottom - pnlStatus->height()), pnlStatus->size());
}

void TGXFrmMain::PlaceStatusPanel()
{
    layout()->activate();  // the page area's bottom after a bar was shown or hidden
    pnlStatus->adjustSize();
    const QRect left = StatusPanelPlace(false);
    const bool dodge = LayoutRules::OverStatusLeft(mapFromGlobal(QCursor::pos()), left);
    pnlStatus->move(dodge ? StatusPanelPlace(true).topLeft() : left.topLeft());
}

bool TGXFrmMain::LayoutEvent(QObject* watched, QEvent* event)
{
    if (pnlLeft && LeftBarSizingEvent(watched, event))
        return true;
    // The tabs were laid out again: the close box follows the current tab (posted, as after a tab's drawing).
    if (pnlOnline && watched == pnlOnline->parentWidget() && event->type() == QEvent::Resize)
        FitOnlinePanel();
    if (watched == gxTabContainer && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &TGXFrmMain::WMPlaceTabCloseButton, Qt::QueuedConnection);
    if (watched == lblStatus && event->type() == QEvent::MouseMove) {
        const QPoint cursor = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        const QRect left = StatusPanelPlace(false);
        pnlStatus->move(LayoutRules::OverStatusLeft(cursor, left) ? StatusPanelPlace(true).topLeft() : left.topLeft());
        return false;
    }
    if (watched == pnlBottom && event->type() == QEvent::Resize)
        FitBottomBar();
    // The bar's background (and what lets presses through to it) drags the window.
    if (watched == pnlBottom && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (LayoutRules::BottomBarPressMoves(me->button(), isMaximized()) && StartSystemMove) {
            StartSystemMove();
            return true;
        }
    }
    return false;
}
