// The capture's selection rules over the geometry, without a screen.
#include "chat/capture/ScreenSelection.h"

#include <gtest/gtest.h>

namespace {

// Drags out a first selection from a to b on a 400 x 300 screen.
TScreenSelection Selected(QPoint a, QPoint b)
{
    TScreenSelection s(QSize(400, 300));
    s.Press(a);
    s.Move(b);
    s.Release();
    return s;
}

// Drags from one point to another in the Selected state.
void Drag(TScreenSelection& s, QPoint from, QPoint to)
{
    s.Move(from);
    s.Press(from);
    s.Move(to);
    s.Release();
}

}  // namespace

TEST(CaptureSelection, SizesThatAreSentOrDropped)
{
    const struct {
        QPoint A, B;
        bool Usable;
    } cases[] = {
        {{10, 10}, {15, 15}, false},  // 5 x 5
        {{10, 10}, {16, 11}, true},   // 6 x 1
        {{10, 10}, {11, 16}, true},   // 1 x 6
        {{50, 50}, {44, 45}, true},   // dragged up and left: the corners are ordered
    };
    for (const auto& c : cases) {
        const TScreenSelection s = Selected(c.A, c.B);
        EXPECT_EQ(s.Usable(), c.Usable) << c.A.x() << "," << c.A.y() << " " << c.B.x() << "," << c.B.y();
        EXPECT_LE(s.Left(), s.Right());
        EXPECT_LE(s.Top(), s.Bottom());
    }
}

TEST(CaptureSelection, GripsMoveTheirSidesWithinTheScreenAndKeepTenPixels)
{
    const struct {
        const char* Name;
        QPoint From, To;
        QRect Expected;  // left, top, right, bottom as a QRect(l, t, r - l, b - t)
    } cases[] = {
        {"left side past the right", {100, 100}, {300, 100}, QRect(140, 80, 10, 70)},
        {"right side past the left", {150, 100}, {20, 100}, QRect(100, 80, 10, 70)},
        {"top side past the bottom", {120, 80}, {120, 290}, QRect(100, 140, 50, 10)},
        {"bottom-right corner", {150, 150}, {170, 160}, QRect(100, 80, 70, 80)},
        {"top-left corner beyond the screen", {100, 80}, {-50, -40}, QRect(0, 0, 150, 150)},
        {"the whole against the right edge", {120, 100}, {500, 100}, QRect(390, 80, 10, 70)},
        {"the whole against the top edge", {120, 100}, {120, 0}, QRect(100, 0, 50, 50)},
        {"the whole far past the top edge", {120, 100}, {120, -400}, QRect(100, 0, 50, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScreenSelection s = Selected({100, 80}, {150, 150});
        // A drag goes in small mouse steps, as a real one does.
        s.Move(c.From);
        s.Press(c.From);
        const int steps = 40;
        for (int i = 1; i <= steps; ++i)
            s.Move(c.From + (c.To - c.From) * i / steps);
        s.Release();
        EXPECT_EQ(QRect(s.Left(), s.Top(), s.Right() - s.Left(), s.Bottom() - s.Top()), c.Expected);
    }
}

TEST(CaptureSelection, GripsByMousePositionAndCancel)
{
    TScreenSelection s = Selected({100, 80}, {150, 150});
    const QRect r(QPoint(100, 80), QPoint(149, 149));
    EXPECT_EQ(TScreenSelection::GripAt(r, {90, 80}), TScreenSelection::gOutside);
    EXPECT_EQ(TScreenSelection::GripAt(r, {101, 81}), TScreenSelection::gTopLeft);
    EXPECT_EQ(TScreenSelection::GripAt(r, {149, 149}), TScreenSelection::gBottomRight);
    EXPECT_EQ(TScreenSelection::GripAt(r, {125, 81}), TScreenSelection::gTop);
    EXPECT_EQ(TScreenSelection::GripAt(r, {125, 120}), TScreenSelection::gInside);
    // A press outside the rectangle does nothing; cancel drops it, a second cancel closes.
    Drag(s, {300, 250}, {320, 260});
    EXPECT_EQ(s.Left(), 100);
    EXPECT_TRUE(s.Cancel());
    EXPECT_EQ(s.State(), TScreenSelection::NoSelection);
    EXPECT_FALSE(s.Cancel());
}
