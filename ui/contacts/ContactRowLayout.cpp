/*
 * Computes every rectangle of one row in a single pass, from its style, bounds and which buttons
 * exist and show. HitTest then searches those rectangles. The head frame comes first, then icons
 * placed 24 pixels apart, then hidden areas are cleared. Last come the text and caption
 * rectangles, whose width in the line layouts shrinks with the number of icons drawn.
 */
#include "ui/contacts/ContactRowLayout.h"

TContactHotArea TContactRowLayout::HitTest(const QPoint& p) const
{
    // The first area containing p wins, so the head image beats an overlapping icon, and the
    // caption is tried last.
    for (int a = 0; a < caAreaCount; ++a)
        if (Areas[a].contains(p))
            return HotAreaOf(TContactArea(a));
    return CaptionRect.contains(p) ? TContactHotArea::Caption : TContactHotArea::None;
}

TContactRowLayout LayoutContactRow(const TContactRowInput& in)
{
    TContactRowLayout out;
    const int L = in.Row.left(), T = in.Row.top();
    const int R = L + in.Row.width(), B = T + in.Row.height();
    const bool big = in.Style == lsBigHeadImage;
    const bool middle = in.Style == lsMiddleHeadImage;
    // The frame is 52 pixels for big rows, 28 for middle rows, and 20 for the small and no-head
    // styles.
    const int frame = big ? 52 : middle ? 28 : 20;

    out.HeadFrame = QRect(L + 3, T + 4, frame, frame);
    out.HeadImage = QRect(L + 5, T + 6, frame - 4, frame - 4);
    out.Areas[caHeadImage] = out.HeadFrame;

    // Icons: the big layout runs left to right under the texts, the others
    // right to left at the end of the caption line.
    static constexpr TContactArea bigOrder[] = {caSMS, caEmail, caMobilePhone, caTelephone, caCamera};
    static constexpr TContactArea lineOrder[] = {caCamera, caTelephone, caMobilePhone, caEmail, caSMS};
    const TContactArea* order = big ? bigOrder : lineOrder;
    // x starts one step before the first icon: big rows place it at L+64, and the others at R-24,
    // moving left.
    int x = big ? L + 40 : R;
    const int step = big ? 24 : -24;
    const int iconY = big ? T + 39 : middle ? T + 9 : T + 6;
    int drawn = 0;
    for (int i = 0; i < 5; ++i) {
        const TContactArea a = order[i];
        // Only the small layout leaves out (and makes no room for) hidden buttons.
        if (!in.Has[a] || (!big && !middle && !in.Show[a]))
            continue;
        x += step;
        ++drawn;
        out.IconDrawn[a] = true;
        out.IconPos[a] = QPoint(x, iconY);
        out.Areas[a] = QRect(x - 2, iconY - 2, 20, 20);
    }
    for (int a = 0; a < caAreaCount; ++a)
        if (!in.Show[a])
            out.Areas[a] = QRect();

    if (big) {
        out.TextClip = EdgeRect(L, T, R - 3, B);
        out.CaptionPos = QPoint(L + 60, T + 5);
        out.SignatureOwnLine = true;
        out.SignaturePos = QPoint(L + 60, T + 22);
        out.CaptionRect = EdgeRect(L + 60, T, R - 3, T + 35);
    } else {
        // Middle rows with R=300 and two icons clip at 300-3-48-4=245; small rows also reserve 20
        // pixels for the manager mark, giving 228.
        const int clipRight = middle ? R - 3 - 24 * drawn - 4 : R - 20 - 24 * drawn - 4;
        out.TextClip = EdgeRect(L, T, clipRight, B);
        out.CaptionPos = middle ? QPoint(L + 35, T + 12) : QPoint(L + 27, T + 8);
        out.CaptionRect = EdgeRect(out.CaptionPos.x(), T, clipRight, B);
        if (!middle)
            out.ManagerMark = QRect(R - 20, T + (B - T - 16) / 2, 16, 16);
    }
    return out;
}
