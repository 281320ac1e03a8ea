/*
 * Builds a window region from every pixel that differs from a key colour, draws a one-pixel 3D
 * frame, loads a picture file into a fixed-size white bitmap, and makes a key colour transparent.
 * Pictures pass through AsBitmap24 or an ARGB32 conversion before their pixels are read, and key
 * colours pass through ResolveColor, so system colour values are compared as plain channel bytes.
 */
#include "platform/graphics/BitmapHelpers.h"

#include <QImageReader>

QRegion CreateRegionFromBitmap(int x, int y, const QImage& bitmap, TColor keyColor)
{
    QRegion region;
    if (bitmap.isNull())
        return region;
    // RGB888 stores each pixel as three bytes in R, G, B order, so pixel col starts at byte col *
    // 3 and matches kr, kg, kb directly.
    const QImage img = AsBitmap24(bitmap);
    keyColor = ResolveColor(keyColor);
    const int kr = GetRValue(keyColor), kg = GetGValue(keyColor), kb = GetBValue(keyColor);
    QVector<QRect> rects;
    for (int row = 0; row < img.height(); ++row) {
        const uchar* p = img.constScanLine(row);
        int col = 0;
        // Each row is walked in runs: key-coloured pixels are skipped, then the following run of
        // other pixels becomes one rectangle one pixel high. Example: a row key, A, A, key, B
        // gives strips at columns 1–2 and 4.
        while (col < img.width()) {
            while (col < img.width() && p[col * 3] == kr && p[col * 3 + 1] == kg && p[col * 3 + 2] == kb)
                ++col;
            const int start = col;
            while (col < img.width() && !(p[col * 3] == kr && p[col * 3 + 1] == kg && p[col * 3 + 2] == kb))
                ++col;
            if (col > start)
                rects.append(QRect(x + start, y + row, col - start, 1));
        }
    }
    // An image made only of the key colour leaves rects empty, so the region is empty.
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

void Draw3DBorder(QPainter& canvas, TColor flatColor, TColor lightColor, TColor darkColor,
                  const QRect& rect, int state)
{
    TColor topLeft, bottomRight;
    // State 0 puts the dark colour top-left (pressed), 1 puts the light colour there (raised), and
    // any other value draws all four edges flat.
    switch (state) {
    case 0: topLeft = darkColor; bottomRight = lightColor; break;
    case 1: topLeft = lightColor; bottomRight = darkColor; break;
    default: topLeft = bottomRight = flatColor; break;
    }
    // Rect is exclusive on the right and bottom, as the toolkit's rectangles are.
    const int left = rect.x(), top = rect.y();
    const int right = rect.x() + rect.width(), bottom = rect.y() + rect.height();
    // save and restore give the caller back its own pen and brush.
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(ToQColor(topLeft));
    // Each edge is a filled rectangle one pixel thick with no pen, starting one pixel in, so the
    // four corner pixels are never painted. Example: rect (0,0,10,10) gives a left edge at x 0
    // covering y 1–8.
    canvas.drawRect(QRect(left, top + 1, 1, bottom - 2 - top));      // left edge
    canvas.drawRect(QRect(left + 1, top, right - 2 - left, 1));      // top edge
    canvas.setBrush(ToQColor(bottomRight));
    canvas.drawRect(QRect(right - 1, top + 1, 1, bottom - 2 - top));  // right edge
    canvas.drawRect(QRect(left + 1, bottom - 1, right - 2 - left, 1));  // bottom edge
    canvas.restore();
}

QImage LoadPictureAsBitmap(const QString& fileName, int width, int height, bool proportional)
{
    QImageReader reader(fileName);
    QImage picture = reader.read();
    if (picture.isNull() || width <= 0 || height <= 0)
        return QImage();
    picture = AsBitmap24(picture);
    const int pw = picture.width(), ph = picture.height();
    // A proportional picture smaller than the box in both directions comes back at its own size,
    // not padded to width x height.
    if (proportional && pw < width && ph < height)
        return picture;
    QRect target(0, 0, width, height);
    if (proportional) {
        // The longer side fills the box and the other side is scaled and centred. Example: 400x200
        // into 100x100 gives h = 50 and target (0, 25, 100, 50).
        if (pw > ph) {
            const int h = RoundEven(double(ph) / pw * width);
            target = QRect(0, (height - h) / 2, width, h);
        } else {
            const int w = RoundEven(double(pw) / ph * height);
            target = QRect((width - w) / 2, 0, w, height);
        }
    }
    QImage result(width, height, QImage::Format_RGB888);
    // White shows in the bands that the proportional target leaves uncovered.
    result.fill(Qt::white);
    QPainter p(&result);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, picture);
    p.end();
    return result;
}

TColor TopLeftColor(const QImage& picture)
{
    if (picture.isNull())
        return clNone;
    // pixel() returns ARGB; the alpha is dropped and the channels are repacked as a TColor.
    const QRgb p = picture.pixel(0, 0);
    return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

void ColorizeKeyedPicture(QImage& picture, TColor color)
{
    // The key is read from the picture before recolouring, and ColorizeBitmap never writes that
    // colour to any other pixel.
    ColorizeBitmap(picture, color, TopLeftColor(picture));
}

QImage WithoutKeyColor(const QImage& picture, TColor keyColor)
{
    if (picture.isNull())
        return picture;
    // ARGB32 gives each pixel an alpha byte that can be cleared.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    if (keyColor == clNone)
        keyColor = TopLeftColor(out);
    const TColor resolved = ResolveColor(keyColor);
    // Only the low 24 RGB bits are compared, so a pixel matches whatever its alpha is. A match
    // becomes 0, which is transparent black.
    const QRgb key = qRgb(GetRValue(resolved), GetGValue(resolved), GetBValue(resolved)) & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return out;
}
