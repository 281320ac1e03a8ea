#pragma once
// Recoloured pictures kept for reuse. Every contact page is dressed from the
// same picture files and recoloured to the same main colour, and recolouring
// is the costly part of making a page: the first page recolours a picture,
// the others share its result. An entry is found by the picture's content
// identity (QImage::cacheKey, which changes whenever the picture is written
// to) and the colours, so a result is never served for another picture.
#include "platform/graphics/ColorChange.h"
#include <QHash>
#include <QImage>

class TColorizedPictures {
public:
    // picture becomes what ColorizeImage(&picture, color, keyColor) makes of it.
    void Colorize(QImage& picture, TColor color, TColor keyColor = clNone);
    // The same for a picture drawn transparent (see ColorizeKeyedPicture).
    void ColorizeKeyed(QImage& picture, TColor color);
    // Drops every kept result (the owner does so when the main colour changes,
    // since the results of the old colour are not asked for again).
    void Clear() { fPictures.clear(); }
    int Count() const { return int(fPictures.size()); }

    struct TKey {
        qint64 Picture;
        TColor Color, KeyColor;
        bool operator==(const TKey& o) const
        {
            return Picture == o.Picture && Color == o.Color && KeyColor == o.KeyColor;
        }
    };

private:
    QHash<TKey, QImage> fPictures;
};

size_t qHash(const TColorizedPictures::TKey& key, size_t seed = 0);
