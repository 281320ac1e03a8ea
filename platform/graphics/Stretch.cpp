/*
 * Stretches RGB888 images in two ways. TransparentStretchBlt maps each destination pixel to its
 * nearest source pixel by integer division. StretchBitmapBilinear blends four source pixels with
 * 15-bit fixed-point weights into a work buffer, then copies that buffer out. Both convert their
 * images to RGB888, clip to the destination, and skip or replace pixels equal to the resolved
 * transparentColor. The bilinear version hands equal-size, tiny or empty requests to the
 * nearest-pixel version.
 */
#include "platform/graphics/Stretch.h"

#include <vector>

namespace {

struct Px {
    int r, g, b;
};

inline Px PixelAt(const QImage& img, int x, int y)
{
    // This reads three bytes per pixel, so img must be RGB888.
    const uchar* p = img.constScanLine(y) + x * 3;
    return {p[0], p[1], p[2]};
}

}  // namespace

void TransparentStretchBlt(QImage& dst, const QRect& dstRect, const QImage& src,
                           const QRect& srcRect, TColor transparentColor)
{
    if (dst.isNull() || src.isNull() || dstRect.isEmpty() || srcRect.isEmpty())
        return;
    const QImage s = AsBitmap24(src);
    // The caller's dst is replaced by its RGB888 conversion.
    if (dst.format() != QImage::Format_RGB888)
        dst = AsBitmap24(dst);
    const bool keyed = transparentColor != clNone;
    const TColor key = ResolveColor(transparentColor);
    for (int j = 0; j < dstRect.height(); ++j) {
        const int dy = dstRect.y() + j;
        if (dy < 0 || dy >= dst.height())
            continue;
        // The 64-bit product keeps j * height from overflowing. Example: a source 4 rows high onto
        // 8 rows maps j = 0..7 to source offsets 0,0,1,1,2,2,3,3.
        const int sy = srcRect.y() + int(qint64(j) * srcRect.height() / dstRect.height());
        if (sy < 0 || sy >= s.height())
            continue;
        uchar* out = dst.scanLine(dy);
        for (int i = 0; i < dstRect.width(); ++i) {
            const int dx = dstRect.x() + i;
            const int sx = srcRect.x() + int(qint64(i) * srcRect.width() / dstRect.width());
            if (dx < 0 || dx >= dst.width() || sx < 0 || sx >= s.width())
                continue;
            const Px p = PixelAt(s, sx, sy);
            // RGBColor packs the source channels the same way the key is packed, so one comparison
            // decides.
            if (keyed && RGBColor(p.r, p.g, p.b) == key)
                continue;
            out[dx * 3] = uchar(p.r);
            out[dx * 3 + 1] = uchar(p.g);
            out[dx * 3 + 2] = uchar(p.b);
        }
    }
}

void StretchBitmapBilinear(QImage& dst, int dstX, int dstY, int dstW, int dstH,
                           const QImage& src, int srcX, int srcY, int srcW, int srcH,
                           TColor transparentColor)
{
    // Equal sizes, a destination under 2 pixels in either direction, or an empty source all use
    // the nearest-pixel copy.
    if ((srcW == dstW && srcH == dstH) || dstW < 2 || dstH < 2 || srcW <= 0 || srcH <= 0) {
        TransparentStretchBlt(dst, QRect(dstX, dstY, dstW, dstH), src, QRect(srcX, srcY, srcW, srcH),
                              transparentColor);
        return;
    }
    if (dst.isNull() || src.isNull())
        return;
    const QImage s = AsBitmap24(src);
    if (dst.format() != QImage::Format_RGB888)
        dst = AsBitmap24(dst);
    // Source rectangle must lie inside the source image; cut it to fit.
    const QRect srcRect = QRect(srcX, srcY, srcW, srcH).intersected(s.rect());
    if (srcRect.width() <= 0 || srcRect.height() <= 0)
        return;
    srcX = srcRect.x(); srcY = srcRect.y(); srcW = srcRect.width(); srcH = srcRect.height();

    const bool keyed = transparentColor != clNone;
    const TColor key = ResolveColor(transparentColor);
    // Work buffer, row 0 at the bottom as the algorithm counts rows.
    std::vector<Px> buf(size_t(dstW) * dstH, Px{0, 0, 0});
    auto bufAt = [&](int i, int j) -> Px& { return buf[size_t(j) * dstW + i]; };
    auto dstRowOf = [&](int j) { return dstY + dstH - 1 - j; };
    // With a key, the buffer starts as the current destination pixels, so key pixels in the source
    // can take the background.
    if (keyed) {
        for (int j = 0; j < dstH; ++j) {
            const int dy = dstRowOf(j);
            for (int i = 0; i < dstW; ++i) {
                const int dx = dstX + i;
                if (dy >= 0 && dy < dst.height() && dx >= 0 && dx < dst.width())
                    bufAt(i, j) = PixelAt(dst, dx, dy);
            }
        }
    }
    // The step per destination pixel is in units of 1/32768 and spans only srcW − 1, so col1 never
    // passes the last column. Example: srcW = 3, dstW = 4 gives stepX = 16384, and i = 3 lands on
    // column 1 at half weight.
    const qint64 stepX = (qint64(srcW - 1) * 32768) / dstW;
    const qint64 stepY = (qint64(srcH - 1) * 32768) / dstH;
    for (int j = 0; j < dstH; ++j) {
        const qint64 Y = j * stepY;
        const int yi = int(Y >> 15);
        const int fy = int(Y & 32767);
        // Source rows are also counted from the bottom; row1 is the row above row0, matching the
        // bottom-up buffer so the picture is not flipped.
        const int row0 = srcY + srcH - 1 - yi;
        const int row1 = srcH > 1 ? row0 - 1 : row0;
        for (int i = 0; i < dstW; ++i) {
            const qint64 X = i * stepX;
            const int xi = int(X >> 15);
            const int fx = int(X & 32767);
            const int col0 = srcX + xi;
            const int col1 = srcW > 1 ? col0 + 1 : col0;
            Px p00 = PixelAt(s, col0, row0), p10 = PixelAt(s, col1, row0);
            Px p01 = PixelAt(s, col0, row1), p11 = PixelAt(s, col1, row1);
            Px& out = bufAt(i, j);
            if (keyed) {
                // Key-coloured neighbours take the background already in the buffer, so edges
                // blend toward it.
                for (Px* p : {&p00, &p10, &p01, &p11})
                    if (RGBColor(p->r, p->g, p->b) == key)
                        *p = out;
            }
            // w00 + w10 = 32768 − fy and w01 + w11 = fy, so the four weights sum to 32768.
            // Example: fx = fy = 16384 gives 8192 each.
            const int w10 = (fx * (32768 - fy)) >> 15;
            const int w00 = 32768 - fy - w10;
            const int w11 = (fy * fx) >> 15;
            const int w01 = fy - w11;
            // The shift by 15 divides by 32768, which keeps the result within 0–255.
            out.r = (p00.r * w00 + p10.r * w10 + p01.r * w01 + p11.r * w11) >> 15;
            out.g = (p00.g * w00 + p10.g * w10 + p01.g * w01 + p11.g * w11) >> 15;
            out.b = (p00.b * w00 + p10.b * w10 + p01.b * w01 + p11.b * w11) >> 15;
        }
    }
    // Rows and columns outside dst are skipped while the buffer is copied out.
    for (int j = 0; j < dstH; ++j) {
        const int dy = dstRowOf(j);
        if (dy < 0 || dy >= dst.height())
            continue;
        uchar* line = dst.scanLine(dy);
        for (int i = 0; i < dstW; ++i) {
            const int dx = dstX + i;
            if (dx < 0 || dx >= dst.width())
                continue;
            const Px& p = bufAt(i, j);
            line[dx * 3] = uchar(p.r);
            line[dx * 3 + 1] = uchar(p.g);
            line[dx * 3 + 2] = uchar(p.b);
        }
    }
}
