#pragma once
// Where a point of a skinned window lies: caption, a caption button or a
// sizing edge. One pure function serves painting, hovering and mouse input.
#include <QPoint>
#include <QRect>

enum class TSkinHit {
    Client, Caption, MinButton, MaxButton, CloseButton,
    TopLeft, TopRight, BottomLeft, BottomRight, Left, Right, Top, Bottom,
};

struct TSkinHitGeometry {
    int CW = 0, CH = 0;       // client size
    int L = 0, R = 0, B = 0;  // frame sizes
    int CaptionTop = 0;
    QRect Icon, CaptionRect, MinRect, MaxRect, CloseRect;  // empty rectangles never match
    bool Sizeable = true;
    bool HasClose = true;
};

TSkinHit SkinHitTest(const TSkinHitGeometry& g, QPoint p);
