/*
 * Classifies a point of a skinned window. Rectangles are tried first, with the icon before the
 * buttons and the buttons before the caption. A window that is not sizeable stops there; a
 * sizeable one goes on to corner, edge and client zones worked out from its frame sizes.
 */
#include "ui/skin/SkinHitTest.h"

TSkinHit SkinHitTest(const TSkinHitGeometry& g, QPoint p)
{
    const int x = p.x(), y = p.y();
    if (g.Icon.contains(p))
        return TSkinHit::Caption;
    if (g.Sizeable && g.MinRect.contains(p))
        return TSkinHit::MinButton;
    if (g.Sizeable && g.MaxRect.contains(p))
        return TSkinHit::MaxButton;
    if (g.HasClose && g.CloseRect.contains(p))
        return TSkinHit::CloseButton;
    if (g.CaptionRect.contains(p))
        return TSkinHit::Caption;
    if (!g.Sizeable)
        return TSkinHit::Client;
    const int CW = g.CW, CH = g.CH, L = g.L, R = g.R, B = g.B;
    // Each corner is L-shaped: either a 6-pixel column beside the frame for the first 20 rows, or
    // a 20-pixel strip along the top 4 rows. With L = 4, the point (8, 10) gives TopLeft.
    if ((x < L + 6 && y < 20) || (x < L + 20 && y < 4))
        return TSkinHit::TopLeft;
    if ((x > CW - R - 6 && y < 20) || (x > CW - R - 20 && y < 4))
        return TSkinHit::TopRight;
    if ((x < L && y > CH - 20) || (x < L + 20 && y > CH - B))
        return TSkinHit::BottomLeft;
    if ((x > CW - R - 6 && y > CH - 20) || (x > CW - R - 20 && y > CH - B))
        return TSkinHit::BottomRight;
    if (x < L)
        return TSkinHit::Left;
    if (x > CW - R - 8)
        return TSkinHit::Right;
    if (y < g.CaptionTop + 4)
        return TSkinHit::Top;
    if (y > CH - B)
        return TSkinHit::Bottom;
    return TSkinHit::Client;
}
