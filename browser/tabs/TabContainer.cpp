/*
 * Lays tab buttons side by side in a fixed-height strip, with the "+" button right after the last
 * one, and lets a dragged tab be dropped on another to reorder them. Every insert, removal,
 * reorder and resize recomputes the common width through LayoutTabs.
 */
#include "TabContainer.h"

#include "TabRules.h"
#include "ToolButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

TGXTabContainer::TGXTabContainer(QWidget* parent) : QWidget(parent), fNewTab(new QToolButton(this))
{
    setObjectName(QStringLiteral("gxTabContainer"));
    setFixedHeight(28);
    fNewTab->setObjectName(QStringLiteral("btnAddNewBank"));
    fNewTab->setText(QStringLiteral("+"));
    fNewTab->setAutoRaise(true);
    fNewTab->setFixedSize(28, 28);
}

void TGXTabContainer::InsertTab(int index, TGXToolButton* b)
{
    // The index is clamped, e.g. 10 with three tabs inserts at 3, the end.
    fTabs.insert(qBound(0, index, int(fTabs.size())), b);
    b->show();
    LayoutTabs();
}

void TGXTabContainer::RemoveTab(TGXToolButton* b)
{
    fTabs.removeAll(b);
    LayoutTabs();
}

void TGXTabContainer::LayoutTabs(int buttonCount)
{
    // A negative count means "take the current ButtonCount()"; callers may pass another count to
    // size for tabs not yet added or removed.
    if (buttonCount < 0)
        buttonCount = ButtonCount();
    fTabWidth = TabRules::TabButtonWidth(width(), fNewTab->width(), buttonCount);
    int x = 0;
    for (TGXToolButton* b : fTabs) {
        b->setGeometry(x, 0, fTabWidth, height());
        x += fTabWidth;
    }
    // The new-tab button follows the last tab, at x = 0 when there is none.
    fNewTab->move(x, 0);
    update();
}

TGXToolButton* TGXTabContainer::TabAt(const QPoint& globalPos) const
{
    const QPoint p = mapFromGlobal(globalPos);
    for (TGXToolButton* b : fTabs)
        if (b->geometry().contains(p))
            return b;
    return nullptr;
}

void TGXTabContainer::DragOverAt(TGXToolButton* dragged, const QPoint& globalPos)
{
    TGXToolButton* target = TabAt(globalPos);
    fMarker = QRect();
    if (target && target != dragged) {
        // The marker runs from 2 pixels above the target's top to 4 pixels above its bottom.
        const QRect r = target->geometry().adjusted(0, -2, 0, -4);
        const bool fromRight = IndexOf(dragged) > IndexOf(target);
        // Dragging leftwards marks the target's left edge (3 pixels), rightwards its right edge (2
        // pixels), where the tab will land.
        fMarker = fromRight ? QRect(r.left() - 1, r.top(), 3, r.height()) : QRect(r.right() - 2, r.top(), 2, r.height());
    }
    update();
}

void TGXTabContainer::DropAt(TGXToolButton* dragged, const QPoint& globalPos)
{
    fMarker = QRect();
    TGXToolButton* target = TabAt(globalPos);
    if (target && target != dragged) {
        // From the right the tab goes before the target, from the left after it.
        const int to = IndexOf(target);
        // QList::move puts the dragged tab at the target's index, which lands before it from the
        // right and after it from the left.
        fTabs.move(IndexOf(dragged), to);
        LayoutTabs();
        emit TabsReordered();
    }
    update();
}

void TGXTabContainer::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit DoubleClicked();
}

void TGXTabContainer::mousePressEvent(QMouseEvent* e)
{
    // Presses on the tab buttons go to the buttons; only the strip's bare area starts a window
    // drag.
    if (e->button() == Qt::LeftButton)
        emit DragWindow();
}

void TGXTabContainer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (Background.isNull())
        p.fillRect(rect(), QColor(170, 200, 230));
    else
        p.drawImage(rect(), Background);
    if (!fMarker.isNull())
        p.fillRect(fMarker, QColor(251, 250, 249));
}

void TGXTabContainer::resizeEvent(QResizeEvent*)
{
    LayoutTabs();
}
