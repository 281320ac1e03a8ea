#pragma once
// Bilinear stretch with integer fixed-point weights, used to scale video
// frames and skin pieces; pixels of transparentColor take the destination's
// background. Works on images only, so a worker thread may call it on
// images it alone uses.
#include "platform/graphics/ColorChange.h"
#include <QImage>

void StretchBitmapBilinear(QImage& dst, int dstX, int dstY, int dstW, int dstH,
                           const QImage& src, int srcX, int srcY, int srcW, int srcH,
                           TColor transparentColor);

// Nearest-pixel stretch of src's rectangle onto dst's, leaving out pixels of
// transparentColor (clNone copies every pixel).
void TransparentStretchBlt(QImage& dst, const QRect& dstRect, const QImage& src,
                           const QRect& srcRect, TColor transparentColor);
