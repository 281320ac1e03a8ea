#pragma once
// The rectangle the user drags on the frozen screen, without widgets: the
// first drag, then the grips that move its sides or the whole rectangle,
// kept on the screen and at least 10 pixels wide and high.
#include <QRect>

class TScreenSelection {
public:
    enum TState { NoSelection = 0, Selecting = 1, Selected = 2 };
    // What the mouse is over in the Selected state.
    enum TGrip { gOutside = 0, gTopLeft, gTop, gTopRight, gRight, gBottomRight, gBottom, gBottomLeft, gLeft, gInside };
    static constexpr int Margin = 3;
    static constexpr int MinimumSide = 10;

    explicit TScreenSelection(QSize screen) : fScreen(screen) {}

    TState State() const { return fState; }
    bool Dragging() const { return fDragging; }
    TGrip Grip() const { return fGrip; }
    int Left() const { return fLeft; }
    int Top() const { return fTop; }
    int Right() const { return fRight; }
    int Bottom() const { return fBottom; }
    // The selection with its corners in order.
    QRect Rect() const;

    // Left (or any but the right) button down, a move and the release.
    void Press(QPoint p);
    void Move(QPoint p);
    void Release();
    // Back to no selection; false when there was none (the window then closes).
    bool Cancel();
    // Whether the selection is big enough to send or save (more than 5 pixels one way).
    bool Usable() const;
    static TGrip GripAt(const QRect& r, QPoint p);

private:
    QSize fScreen;
    TState fState = NoSelection;
    bool fDragging = false;
    TGrip fGrip = gOutside;
    int fLeft = -1, fTop = -1, fRight = -1, fBottom = -1;
    int fLastX = 0, fLastY = 0;
};
