/*
 * Pure geometry for the frameless window's mouse handling; every function answers from its
 * arguments alone.
 */
#include "LayoutRules.h"

#include <algorithm>

namespace LayoutRules {

bool InRightEdgeZone(const QSize& size, const QPoint& pos, int margin)
{
    return pos.x() >= size.width() - margin && pos.y() > margin && pos.y() < size.height() - margin;
}

bool NearRightEdge(int x, int edge)
{
    return x >= edge - 4 && x <= edge + 6;
}

int DraggedWidth(int startWidth, int dx, int room)
{
    // The inner max keeps the cap at least the minimum: start 200, dx 100, room 250 gives 250; dx
    // -300, or room 5, gives 15.
    return std::max(kMinLeftBarWidth, std::min(startWidth + dx, std::max(kMinLeftBarWidth, room)));
}

int StatusPanelLeft(bool stripShown, int stripWidth)
{
    return stripShown ? stripWidth + 2 : 10;
}

int StatusPanelRight(int formWidth, int panelWidth)
{
    return formWidth - panelWidth - 8;
}

bool OverStatusLeft(const QPoint& cursor, const QRect& leftPlace)
{
    // The comparisons are strict, so a cursor on the place's border is not over it.
    return cursor.y() > leftPlace.top() && cursor.y() < leftPlace.top() + leftPlace.height() &&
           cursor.x() > leftPlace.left() && cursor.x() < leftPlace.left() + leftPlace.width();
}

bool BottomBarPressMoves(Qt::MouseButton button, bool maximised)
{
    return button == Qt::LeftButton && !maximised;
}

}  // namespace LayoutRules
