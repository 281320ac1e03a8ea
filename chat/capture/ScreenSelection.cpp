/*
 * Tracks the selection rectangle through mouse presses, moves and releases. Press starts the first
 * drag from NoSelection or picks a grip when Selected, Move stretches the first drag or shifts the
 * gripped sides, and Release turns the first drag into Selected with its corners in order. Right
 * and Bottom are exclusive edges, one past the last pixel, so QRect corners subtract one. Cancel
 * drops back to NoSelection, and Usable judges the finished rectangle.
 */
#include "chat/capture/ScreenSelection.h"

#include <algorithm>

QRect TScreenSelection::Rect() const
{
    // Sorts the corners because Right may lie left of Left while Selecting; left 50 and right 10
    // give x from 10 to 49.
    return QRect(QPoint(std::min(fLeft, fRight), std::min(fTop, fBottom)),
                 QPoint(std::max(fLeft, fRight) - 1, std::max(fTop, fBottom) - 1));
}

TScreenSelection::TGrip TScreenSelection::GripAt(const QRect& r, QPoint p)
{
    // Checks run in order: outside the rectangle widened by Margin, then the corners, then the
    // sides, so a point near two sides takes the corner. For r at (10,10) of width 100, p (8,108)
    // gives x<13 and y>107, so gBottomLeft.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const int x = p.x(), y = p.y();
    if (x < left - Margin || x > right + Margin || y < top - Margin || y > bottom + Margin)
        return gOutside;
    if (x < left + Margin && y < top + Margin)
        return gTopLeft;
    if (x < left + Margin && y > bottom - Margin)
        return gBottomLeft;
    if (x > right - Margin && y < top + Margin)
        return gTopRight;
    if (x > right - Margin && y > bottom - Margin)
        return gBottomRight;
    if (x < left + Margin)
        return gLeft;
    if (x > right - Margin)
        return gRight;
    if (y < top + Margin)
        return gTop;
    if (y > bottom - Margin)
        return gBottom;
    return gInside;
}

void TScreenSelection::Press(QPoint p)
{
    // When Selected, a press starts a drag only on a grip, and keeps the point so Move can apply
    // deltas.
    if (fState == Selected) {
        fGrip = GripAt(QRect(QPoint(fLeft, fTop), QPoint(fRight - 1, fBottom - 1)), p);
        if (fGrip != gOutside) {
            fDragging = true;
            fLastX = p.x();
            fLastY = p.y();
        }
        return;
    }
    // A press while Selecting does nothing; a new selection starts as a zero-size rectangle at p.
    if (fState == NoSelection) {
        fDragging = true;
        fState = Selecting;
        fLeft = fRight = p.x();
        fTop = fBottom = p.y();
    }
}

void TScreenSelection::Move(QPoint p)
{
    // The first drag just follows the mouse, even past the start point; Release orders the
    // corners.
    if (fState == Selecting && fDragging) {
        fRight = p.x();
        fBottom = p.y();
        return;
    }
    if (fState != Selected)
        return;
    // Without a drag, a move only refreshes the grip under the mouse, readable through Grip().
    if (!fDragging) {
        fGrip = GripAt(QRect(QPoint(fLeft, fTop), QPoint(fRight - 1, fBottom - 1)), p);
        return;
    }
    if (fGrip == gOutside)
        return;
    // Each grip shifts its own sides by the delta since the last point; gInside shifts all four
    // and keeps the size.
    const int dx = p.x() - fLastX, dy = p.y() - fLastY;
    const int oldLeft = fLeft, oldTop = fTop, oldRight = fRight, oldBottom = fBottom;
    const TGrip g = fGrip;
    if (g == gTopLeft || g == gBottomLeft || g == gLeft || g == gInside)
        fLeft += dx;
    if (g == gTopRight || g == gRight || g == gBottomRight || g == gInside)
        fRight += dx;
    if (g == gTopLeft || g == gTop || g == gTopRight || g == gInside)
        fTop += dy;
    if (g == gBottomRight || g == gBottom || g == gBottomLeft || g == gInside)
        fBottom += dy;
    // Clamps to the screen: left and top at 0, and right and bottom at width and height because
    // they are exclusive.
    fLeft = std::max(fLeft, 0);
    fTop = std::max(fTop, 0);
    fRight = std::min(fRight, fScreen.width());
    fBottom = std::min(fBottom, fScreen.height());
    int lastX = p.x(), lastY = p.y();
    // Too narrow: the side being dragged stops 10 pixels from the other. A
    // moved rectangle pressed against an edge keeps the edge side and narrows.
    if (fLeft + MinimumSide > fRight) {
        // Left grips, or a rectangle moved right into the edge, keep the right side. With right
        // clamped at 1920 and left at 1915, left becomes 1910.
        if (g == gTopLeft || g == gBottomLeft || g == gLeft || (g == gInside && dx > 0)) {
            fRight = g == gInside ? fRight : oldRight;
            fLeft = fRight - MinimumSide;
        } else {
            fLeft = g == gInside ? fLeft : oldLeft;
            fRight = fLeft + MinimumSide;
        }
        // Keeping the old x measures the next delta from before this move, so the side does not
        // drift away from the mouse at the limit.
        lastX = fLastX;
    }
    if (fTop + MinimumSide > fBottom) {
        if (g == gTopLeft || g == gTop || g == gTopRight || (g == gInside && dy > 0)) {
            fBottom = g == gInside ? fBottom : oldBottom;
            fTop = fBottom - MinimumSide;
        } else {
            fTop = g == gInside ? fTop : oldTop;
            fBottom = fTop + MinimumSide;
        }
        lastY = fLastY;
    }
    fLastX = lastX;
    fLastY = lastY;
}

void TScreenSelection::Release()
{
    // Any release ends a drag. Only the first drag becomes Selected, with corners swapped so that
    // Left <= Right and Top <= Bottom for later grips.
    fDragging = false;
    if (fState != Selecting)
        return;
    fState = Selected;
    if (fLeft > fRight)
        std::swap(fLeft, fRight);
    if (fTop > fBottom)
        std::swap(fTop, fBottom);
}

bool TScreenSelection::Cancel()
{
    if (fState == NoSelection)
        return false;
    // The edges are left as they are; the next Press sets them anew.
    fState = NoSelection;
    fDragging = false;
    fGrip = gOutside;
    return true;
}

bool TScreenSelection::Usable() const
{
    // More than 5 pixels in one direction is enough: 6 by 1 passes, but 5 by 5 does not.
    return fState == Selected && (fRight - fLeft > 5 || fBottom - fTop > 5);
}
