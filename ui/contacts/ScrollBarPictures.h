/*
 * Get maps a part and state pair to one of the named fields through a table built on each call.
 * Callers index by the two enums, while the fields keep their published names.
 */
#pragma once
// The 18 pictures of a picture scroll bar: six parts, each with a normal, a
// hover and a pressed picture. Both contact views publish them.
#include <QImage>
#include <array>

// spPartCount sizes Get's table, so a new part needs a row there at the same position.
enum TScrollPart : int { spUpArrow, spDownArrow, spThumbTop, spThumbMiddle, spThumbBottom, spTrack, spPartCount };
enum TScrollPictureState : int { psNormal, psHover, psDown };

struct TScrollBarPictures {
    QImage ScrollTopButtonPictureNormal, ScrollTopButtonPictureHover, ScrollTopButtonPictureDown;
    QImage ScrollBottomButtonPictureNormal, ScrollBottomButtonPictureHover, ScrollBottomButtonPictureDown;
    QImage ScrollBarButtonTopPictureNormal, ScrollBarButtonTopPictureHover, ScrollBarButtonTopPictureDown;
    QImage ScrollBarButtonMiddlePictureNormal, ScrollBarButtonMiddlePictureHover, ScrollBarButtonMiddlePictureDown;
    QImage ScrollBarButtonBottomPictureNormal, ScrollBarButtonBottomPictureHover, ScrollBarButtonBottomPictureDown;
    QImage ScrollBackgroundPictureNormal, ScrollBackgroundPictureHover, ScrollBackgroundPictureDown;

    // part must be below spPartCount and state one of the three TScrollPictureState values; there
    // is no range check. Example: (spThumbMiddle, psHover) returns
    // ScrollBarButtonMiddlePictureHover.
    QImage& Get(TScrollPart part, TScrollPictureState state)
    {
        QImage* all[spPartCount][3] = {
            {&ScrollTopButtonPictureNormal, &ScrollTopButtonPictureHover, &ScrollTopButtonPictureDown},
            {&ScrollBottomButtonPictureNormal, &ScrollBottomButtonPictureHover, &ScrollBottomButtonPictureDown},
            {&ScrollBarButtonTopPictureNormal, &ScrollBarButtonTopPictureHover, &ScrollBarButtonTopPictureDown},
            {&ScrollBarButtonMiddlePictureNormal, &ScrollBarButtonMiddlePictureHover, &ScrollBarButtonMiddlePictureDown},
            {&ScrollBarButtonBottomPictureNormal, &ScrollBarButtonBottomPictureHover, &ScrollBarButtonBottomPictureDown},
            {&ScrollBackgroundPictureNormal, &ScrollBackgroundPictureHover, &ScrollBackgroundPictureDown},
        };
        return *all[part][state];
    }
    // Reuses the mutable overload. Only a reference comes back, and it is returned as const.
    const QImage& Get(TScrollPart part, TScrollPictureState state) const
    {
        return const_cast<TScrollBarPictures*>(this)->Get(part, state);
    }
};
