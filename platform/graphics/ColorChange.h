#pragma once
// Colour values and the colour arithmetic behind recolouring. Free of QWidget
// so the engine can use it. A colour value is 0x00BBGGRR for an RGB colour,
// 0xFF0000nn for system colour nn, and clNone (0x1FFFFFFF) for "no colour".
#include <QColor>
#include <QImage>
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clSilver = 0xC0C0C0;

// System colour indexes used by the toolkit.
enum : int {
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_BTNFACE = 15,
    COLOR_GRAYTEXT = 17,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_3DDKSHADOW = 21,
};

constexpr TColor SystemColor(int index) { return 0xFF000000u | TColor(index & 0xFF); }
constexpr bool IsSystemColor(TColor c) { return (c & 0xFF000000u) == 0xFF000000u; }

constexpr TColor RGBColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int GetRValue(TColor c) { return int(c & 0xFF); }
constexpr int GetGValue(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((c >> 16) & 0xFF); }

// A system colour value becomes the RGB value it stands for (the classic
// desktop scheme, so results do not depend on the desktop theme); RGB values
// and clNone come back unchanged.
TColor ResolveColor(TColor c);
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

// Rounds to the nearest integer, halves to the even neighbour.
int RoundEven(double v);

void RGBToHSL(int r, int g, int b, double& h, double& s, double& l);
void HSLToRGB(double h, double s, double l, int& r, int& g, int& b);

// Color with its own lightness and the hue and saturation of hueColor.
// System colour values are resolved before they are split into channels.
TColor ColorizeColor(TColor color, TColor hueColor);

// Recolours every pixel in place (the image becomes 24-bit RGB888). Pixels of
// keyColor keep it, and no other pixel is turned into keyColor, so the
// transparent area of a skin image stays exactly what it was. An empty image
// is left alone.
void ColorizeBitmap(QImage& bitmap, TColor color, TColor keyColor = clNone);

// ColorizeBitmap on a picture of any format the platform reads: the picture
// keeps its content (it is converted, never emptied). Null image: nothing.
void ColorizeImage(QImage* picture, TColor color, TColor keyColor = clNone);

// Turns the image grey in place: grey = (77 R + 151 G + 28 B) >> 8.
void GrayscaleBitmap(QImage& bitmap);

// The image as a 24-bit bitmap (RGB888); pictures of any format keep their content.
QImage AsBitmap24(const QImage& picture);
