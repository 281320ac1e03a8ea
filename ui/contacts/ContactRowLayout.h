#pragma once
// Geometry of one contact row: where the head image, the icons and the texts
// go, and the hit area of each. Painting and mouse handling both take their
// rectangles from here, so what is hot is always what is drawn.
#include "ui/contacts/ContacterListTypes.h"
#include <QPoint>
#include <QRect>
#include <array>

// Areas of a row that react to the mouse, in hit-test order.
enum TContactArea : int {
    caHeadImage,
    caCamera,
    caTelephone,
    caMobilePhone,
    caEmail,
    caSMS,
    caAreaCount,
};

struct TContactRowInput {
    TQuorvixContacterListItemStyle Style = lsMiddleHeadImage;
    QRect Row;                                   // the row in list box coordinates
    std::array<bool, caAreaCount> Has{};         // caHeadImage is ignored (always there)
    std::array<bool, caAreaCount> Show{true, true, true, true, true, true};
};

struct TContactRowLayout {
    QRect HeadFrame;                             // frame behind the head image
    QRect HeadImage;                             // head image at rest (no flash offset)
    std::array<QRect, caAreaCount> Areas{};      // hit areas; empty when absent or hidden
    std::array<bool, caAreaCount> IconDrawn{};   // icons that are painted
    std::array<QPoint, caAreaCount> IconPos{};   // top-left of each painted 16 x 16 icon
    QRect TextClip;
    QPoint CaptionPos;
    bool SignatureOwnLine = false;               // big layout: signature below the caption
    QPoint SignaturePos;                         // only with SignatureOwnLine
    QRect CaptionRect;
    QRect ManagerMark;                           // small layout only

    // The area under p: the head image and icons first, then the caption.
    TContactHotArea HitTest(const QPoint& p) const;
};

TContactRowLayout LayoutContactRow(const TContactRowInput& in);

// Rectangle from Windows-style edges (right and bottom exclusive).
inline QRect EdgeRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

inline TContactHotArea HotAreaOf(TContactArea a) { return TContactHotArea(int(a) + 1); }
