/*
 * Converts between TColor values, system colour indexes and QColor, converts between RGB and HSL,
 * and recolours images by hue. ColorizeBitmap takes the hue and saturation of the target colour
 * through RGBToHSL and precomputes HSLToRGB for every lightness a pixel can have. It then rewrites
 * each pixel of the RGB888 image that AsBitmap24 produces. Colour entry points call ResolveColor
 * first, so system colour values are split into channels as real RGB.
 */
#include "platform/graphics/ColorChange.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <QPainter>

namespace {

// The classic desktop scheme, as 0xRRGGBB, by system colour index.
constexpr std::array<std::uint32_t, 31> kSystemRgb = {
    0xC8C8C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8,
    0x808080, 0x808080, 0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040, 0xD4D0C8, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x000080, 0xA6CAF0, 0xC0C0C0, 0x316AC5, 0xECE9D8,
};

}  // namespace

TColor ResolveColor(TColor c)
{
    if (!IsSystemColor(c))
        return c;
    // The low byte is the system colour index. The table holds 31 entries, so indexes 31–255
    // resolve to black.
    const int index = int(c & 0xFF);
    const std::uint32_t rgb = index < int(kSystemRgb.size()) ? kSystemRgb[index] : 0;
    // Table entries are 0xRRGGBB; RGBColor repacks the channels as 0x00BBGGRR.
    return RGBColor(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

QColor ToQColor(TColor c)
{
    // clNone must be handled before ResolveColor, because ResolveColor returns it unchanged and
    // its low bytes would otherwise be read as channels.
    if (c == clNone)
        return QColor(Qt::transparent);
    c = ResolveColor(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromQColor(const QColor& c)
{
    // The alpha of c is dropped.
    return RGBColor(c.red(), c.green(), c.blue());
}

int RoundEven(double v)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even by default.
    return int(std::nearbyint(v));
}

// Results are hue in degrees [0, 360), and saturation and lightness in percent. Example: (255,0,0)
// gives l = 0.5, d = 1, s = 1 / (2 − 1) = 1, h = 0, that is 0°, 100, 50.
void RGBToHSL(int r8, int g8, int b8, double& h, double& s, double& l)
{
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    // A grey has no hue or saturation, so both are set to 0.
    if (mx == mn) {
        h = 0;
        s = 0;
    } else {
        const double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (r == mx)
            h = (g - b) / d;
        else if (g == mx)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h = h / 6;
        // A negative sector value, for example when red is the maximum and blue exceeds green,
        // wraps into [0, 1).
        if (h < 0)
            h += 1;
    }
    h *= 360;
    s *= 100;
    l *= 100;
}

void HSLToRGB(double h, double s, double l, int& r, int& g, int& b)
{
    r = g = b = 0;
    // Any value out of range leaves black. h = 360 is rejected, so callers pass hues in [0, 360).
    if (h >= 360 || h < 0 || s < 0 || s > 100 || l < 0 || l > 100)
        return;
    // The hue walks six 60° sectors; in each sector one channel ramps linearly between 0 and 255
    // at 4.25 per degree. Example: h = 30 gives g = RoundEven(127.5) = 128, so the colour is (255,
    // 128, 0).
    const double k = 4.25;  // 255 / 60
    if (h <= 60) {
        r = 255; g = RoundEven(h * k); b = 0;
    } else if (h <= 120) {
        r = RoundEven(255 - (h - 60) * k); g = 255; b = 0;
    } else if (h <= 180) {
        r = 0; g = 255; b = RoundEven((h - 120) * k);
    } else if (h <= 240) {
        r = 0; g = RoundEven(255 - (h - 180) * k); b = 255;
    } else if (h <= 300) {
        r = RoundEven((h - 240) * k); g = 0; b = 255;
    } else {
        r = 255; g = 0; b = RoundEven(255 - (h - 300) * k);
    }
    // e is how far s is below 100 %, as a fraction, and each channel moves that far toward 128: s
    // = 100 keeps the pure hue, s = 0 gives 128 for every channel.
    const double e = std::fabs((s - 100) / 100);
    auto sat = [e](int& c) { c = RoundEven(c - (c - 128) * e); };
    sat(r); sat(g); sat(b);
    // Lightness above 50 mixes each channel toward 255, below 50 toward 0. Example: (255,128,0) at
    // l = 75 has f = 0.5 and becomes (255, 192, 128).
    const double f = (l - 50) / 50;
    if (f > 0) {
        auto up = [f](int& c) { c = RoundEven(c + (255 - c) * f); };
        up(r); up(g); up(b);
    } else if (f < 0) {
        auto down = [f](int& c) { c = RoundEven(c + c * f); };
        down(r); down(g); down(b);
    }
}

TColor ColorizeColor(TColor color, TColor hueColor)
{
    color = ResolveColor(color);
    hueColor = ResolveColor(hueColor);
    double h, s, l, dummy1, dummy2, l2;
    RGBToHSL(GetRValue(hueColor), GetGValue(hueColor), GetBValue(hueColor), h, s, l);
    // Only the lightness l2 of color is used; its hue and saturation are discarded.
    RGBToHSL(GetRValue(color), GetGValue(color), GetBValue(color), dummy1, dummy2, l2);
    int r, g, b;
    HSLToRGB(h, s, l2, r, g, b);
    return RGBColor(r, g, b);
}

QImage AsBitmap24(const QImage& picture)
{
    // An image already in RGB888 is returned as it is.
    if (picture.isNull() || picture.format() == QImage::Format_RGB888)
        return picture;
    if (picture.hasAlphaChannel()) {
        // Transparent areas of a picture show on white, as a bitmap would.
        QImage flat(picture.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
        p.end();
        return flat;
    }
    return picture.convertToFormat(QImage::Format_RGB888);
}

void ColorizeBitmap(QImage& bitmap, TColor color, TColor keyColor)
{
    // An empty image is left untouched and is not converted.
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return;
    color = ResolveColor(color);
    double h, s, l;
    RGBToHSL(GetRValue(color), GetGValue(color), GetBValue(color), h, s, l);
    // A pixel's lightness depends only on max + min of its channels, so the
    // new pixel is one of 511 values: compute each once.
    std::array<std::array<quint8, 3>, 511> table;
    // keyed is decided from the value the caller passed; an RGB or system key value is then
    // resolved to channels.
    const bool keyed = keyColor != clNone;
    keyColor = ResolveColor(keyColor);
    const int kr = GetRValue(keyColor), kg = GetGValue(keyColor), kb = GetBValue(keyColor);
    for (int sum = 0; sum <= 510; ++sum) {
        int r, g, b;
        // The lightness in percent is sum / 510 * 100. Example: a pixel (200,100,50) has sum 250,
        // giving about 49 %.
        HSLToRGB(h, s, (sum / 255.0 / 2) * 100, r, g, b);
        // A recoloured value that lands exactly on the key is moved one step in blue, so the pixel
        // does not become see-through.
        if (keyed && r == kr && g == kg && b == kb)
            b = b > 0 ? b - 1 : b + 1;  // one step off, so it stays visible
        table[sum] = {quint8(r), quint8(g), quint8(b)};
    }
    // The table is complete before the image is converted, and each pixel then needs only one
    // lookup.
    bitmap = AsBitmap24(bitmap);
    const int w = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        uchar* p = bitmap.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int r = p[0], g = p[1], b = p[2];
            // Key pixels are skipped, so the transparent area keeps its exact colour.
            if (keyed && r == kr && g == kg && b == kb)
                continue;
            const int sum = std::max({r, g, b}) + std::min({r, g, b});
            const auto& t = table[sum];
            p[0] = t[0];
            p[1] = t[1];
            p[2] = t[2];
        }
    }
}

void ColorizeImage(QImage* picture, TColor color, TColor keyColor)
{
    // A null pointer or a null image is ignored.
    if (!picture || picture->isNull())
        return;
    ColorizeBitmap(*picture, color, keyColor);
}

void GrayscaleBitmap(QImage& bitmap)
{
    if (bitmap.isNull())
        return;
    bitmap = AsBitmap24(bitmap);
    const int w = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        uchar* p = bitmap.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            // The weights sum to 256, so white stays 255 and black stays 0.
            const uchar grey = uchar((77 * p[0] + 151 * p[1] + 28 * p[2]) >> 8);
            p[0] = p[1] = p[2] = grey;
        }
    }
}
