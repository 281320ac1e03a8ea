/*
 * Keeps recoloured pictures in a hash keyed by the input picture's cacheKey and the two colours.
 * Colorize returns a stored result when the same input and colours come again, and otherwise
 * recolours the picture and stores the new image.
 */
#include "platform/graphics/ColorizedPictures.h"
#include "platform/graphics/BitmapHelpers.h"

size_t qHash(const TColorizedPictures::TKey& key, size_t seed)
{
    // All three fields are hashed, the same fields operator== compares.
    return qHashMulti(seed, key.Picture, key.Color, key.KeyColor);
}

void TColorizedPictures::Colorize(QImage& picture, TColor color, TColor keyColor)
{
    if (picture.isNull())
        return;
    // The key comes from the input picture before it is recoloured, and the stored value is the
    // output image.
    const TKey key{picture.cacheKey(), color, keyColor};
    const auto it = fPictures.constFind(key);
    if (it != fPictures.constEnd()) {
        picture = it.value();
        return;
    }
    ColorizeImage(&picture, color, keyColor);
    fPictures.insert(key, picture);
}

void TColorizedPictures::ColorizeKeyed(QImage& picture, TColor color)
{
    // The key colour is read from the picture before the lookup, so it becomes part of the key.
    Colorize(picture, color, TopLeftColor(picture));
}
