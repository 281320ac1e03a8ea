#pragma once
// Where the mouse moves the borderless window's parts: the right-edge sizing
// zone, the floating side bar's raised edge, the status panel's two places and
// whether a press on the bottom bar moves the window. No widgets here.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

namespace LayoutRules {

constexpr int kEdgeMargin = 10;      // the sizing zone at a right edge
constexpr int kMinLeftBarWidth = 15;  // the splitter's minimum

// X at least width - margin, Y strictly inside the margins at top and bottom.
bool InRightEdgeZone(const QSize& size, const QPoint& pos, int margin);
// The floating bar's edge shows raised while x lies from 4 left to 6 right of it.
bool NearRightEdge(int x, int edge);
// A drag of the right edge: never below the minimum nor wider than the room.
int DraggedWidth(int startWidth, int dx, int room);

// The status panel sits at the left (right of a shown dock strip) unless the
// mouse is over that place; then at the right, clear of the window's edge.
int StatusPanelLeft(bool stripShown, int stripWidth);
int StatusPanelRight(int formWidth, int panelWidth);
// Strictly inside the panel's left place (window coordinates).
bool OverStatusLeft(const QPoint& cursor, const QRect& leftPlace);

// A left press on the bottom bar moves the window, except while maximised.
bool BottomBarPressMoves(Qt::MouseButton button, bool maximised);

}  // namespace LayoutRules
