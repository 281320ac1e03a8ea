/*
 * Tests of the colour and bitmap helpers: colourizing single colours and whole images, HSL
 * conversion, greyscale, key-colour regions and transparency, 3D borders, loading a picture into a
 * box, bilinear stretching, and a cache of colourized pictures. Pixels are compared as TColor
 * values through PixelOf. Most expectations are worked numbers from the helpers' integer
 * arithmetic, traced in the comments next to them. Test images start as single-colour
 * qxtest::Solid images with a few pixels changed.
 */
#include "platform/graphics/BitmapHelpers.h"
#include "support/TestSupport.h"
#include "platform/graphics/ColorChange.h"
#include "platform/graphics/ColorizedPictures.h"
#include "platform/graphics/Stretch.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Converting through FromQColor lets a pixel compare directly with TColor constants and with
// ColorizeColor results.
TColor PixelOf(const QImage& img, int x, int y)
{
    return FromQColor(img.pixelColor(x, y));
}

}  // namespace

TEST(ColorChange, WorkedExamples)
{
    // Mid grey has lightness 128/255, about 50%; with a red hue it gives (255, 1, 1). The
    // expectations fit a recolouring that takes hue and saturation from the hue colour and keeps
    // the source's lightness. That is also why white and black stay unchanged for any hue.
    EXPECT_EQ(ColorizeColor(RGBColor(128, 128, 128), RGBColor(255, 0, 0)), RGBColor(255, 1, 1));
    for (TColor hue : {RGBColor(255, 0, 0), RGBColor(12, 200, 90), RGBColor(128, 128, 128)}) {
        EXPECT_EQ(ColorizeColor(clWhite, hue), clWhite);
        EXPECT_EQ(ColorizeColor(clBlack, hue), clBlack);
    }
    // A grey hue colour gives greys only.
    for (TColor c : {RGBColor(200, 10, 10), RGBColor(30, 60, 90), RGBColor(1, 2, 250)}) {
        // A grey hue colour has no saturation, so every result has three equal channels.
        const TColor r = ColorizeColor(c, RGBColor(100, 100, 100));
        EXPECT_EQ(GetRValue(r), GetGValue(r));
        EXPECT_EQ(GetGValue(r), GetBValue(r));
    }
}

TEST(ColorChange, HslEdges)
{
    int r, g, b;
    // Hue 360 lies outside [0, 360) and gives black, as does saturation 101 below. A hue of 359.9
    // is still almost pure red.
    HSLToRGB(360, 100, 50, r, g, b);
    EXPECT_EQ(RGBColor(r, g, b), clBlack);
    HSLToRGB(359.9, 100, 50, r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_LE(b, 1);
    HSLToRGB(10, 101, 50, r, g, b);
    EXPECT_EQ(RGBColor(r, g, b), clBlack);
    double h, s, l;
    RGBToHSL(0, 0, 255, h, s, l);
    EXPECT_DOUBLE_EQ(h, 240);
    EXPECT_DOUBLE_EQ(s, 100);
    EXPECT_DOUBLE_EQ(l, 50);
    // RoundEven sends halves to the even neighbour: 34.5 goes down to 34 and 35.5 goes up to 36.
    EXPECT_EQ(RoundEven(34.5), 34);
    EXPECT_EQ(RoundEven(35.5), 36);
}

TEST(ColorChange, SystemColoursAreResolvedBeforeSplitting)
{
    // Button face of the classic scheme is (212, 208, 200): a light colour, not the
    // bytes 0x0F, 0x00, 0x00 of the raw value.
    EXPECT_EQ(ResolveColor(SystemColor(COLOR_BTNFACE)), RGBColor(212, 208, 200));
    const TColor viaSystem = ColorizeColor(SystemColor(COLOR_BTNFACE), RGBColor(0, 0, 255));
    EXPECT_EQ(viaSystem, ColorizeColor(RGBColor(212, 208, 200), RGBColor(0, 0, 255)));
    // Because the system colour is resolved first, the light button face keeps its lightness and
    // the blue result stays above 150.
    EXPECT_GT(GetBValue(viaSystem), 150);
    // As hue colour too.
    EXPECT_EQ(ColorizeColor(RGBColor(128, 128, 128), SystemColor(2)),
              ColorizeColor(RGBColor(128, 128, 128), ResolveColor(SystemColor(2))));
}

TEST(ColorChange, ColorizeBitmapKeepsKeyColour)
{
    const TColor key = RGBColor(255, 0, 255);
    // Mid grey everywhere, with the key colour in the top-left pixel.
    QImage img = qxtest::Solid(4, 2, ToQColor(RGBColor(128, 128, 128)));
    img.setPixelColor(0, 0, ToQColor(key));
    // A pixel whose recoloured value would be the key colour: magenta's own lightness.
    img.setPixelColor(1, 0, ToQColor(RGBColor(0, 255, 0)));
    const TColor hue = RGBColor(255, 0, 255);  // magenta hue makes (0,255,0) -> magenta
    QImage plain = img;
    ColorizeBitmap(plain, hue);
    // Without a key argument, the green pixel turns into exactly the key colour, so it would later
    // read as see-through.
    EXPECT_EQ(PixelOf(plain, 1, 0), key) << "the unkeyed path recolours every pixel";
    EXPECT_NE(PixelOf(plain, 0, 0), RGBColor(0, 0, 0));

    // Passing the key keeps key pixels as they are and keeps every other pixel off the key value.
    ColorizeBitmap(img, hue, key);
    EXPECT_EQ(PixelOf(img, 0, 0), key);
    EXPECT_NE(PixelOf(img, 1, 0), key);
    // The transparent area is exactly the one pixel it was.
    EXPECT_EQ(CreateRegionFromBitmap(0, 0, img, key), QRegion(0, 0, 4, 2) - QRegion(0, 0, 1, 1));
    // Every other pixel matches ColorizeColor.
    EXPECT_EQ(PixelOf(img, 2, 1), ColorizeColor(RGBColor(128, 128, 128), hue));
    QImage empty;
    // An empty image is left null.
    ColorizeBitmap(empty, hue);
    EXPECT_TRUE(empty.isNull());
}

TEST(ColorChange, ColorizeImageKeepsPicturesOfOtherFormats)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("p.png");
    // An ARGB picture is saved as PNG and loaded back, so ColorizeImage gets whatever format the
    // loader chooses. The size and the worked grey-to-red result must still hold.
    QImage argb(3, 3, QImage::Format_ARGB32);
    argb.fill(QColor(128, 128, 128));
    ASSERT_TRUE(argb.save(png));
    QImage picture(png);
    ColorizeImage(&picture, RGBColor(255, 0, 0));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(3, 3));
    EXPECT_EQ(PixelOf(picture, 1, 1), RGBColor(255, 1, 1));
    ColorizeImage(nullptr, RGBColor(255, 0, 0));  // absent image: nothing happens
}

TEST(BitmapHelpers, Grayscale)
{
    QImage red = qxtest::Solid(2, 2, ToQColor(RGBColor(255, 0, 0)));
    GrayscaleBitmap(red);
    // Weights 77, 151 and 28 out of 256: pure red gives 77 * 255 >> 8 = 19635 >> 8 = 76. White
    // stays 255 because the weights add up to exactly 256.
    EXPECT_EQ(PixelOf(red, 1, 1), RGBColor(76, 76, 76));
    QImage white = qxtest::Solid(1, 1, ToQColor(clWhite));
    GrayscaleBitmap(white);
    EXPECT_EQ(PixelOf(white, 0, 0), clWhite);
    QImage mix = qxtest::Solid(1, 1, ToQColor(RGBColor(10, 200, 30)));
    GrayscaleBitmap(mix);
    const int g = (77 * 10 + 151 * 200 + 28 * 30) >> 8;
    EXPECT_EQ(PixelOf(mix, 0, 0), RGBColor(g, g, g));
}

TEST(BitmapHelpers, RegionFromBitmap)
{
    const TColor key = RGBColor(10, 0, 200);  // red and blue differ
    QImage img = qxtest::Solid(3, 2, ToQColor(key));
    // A picture entirely in the key colour gives an empty region.
    EXPECT_TRUE(CreateRegionFromBitmap(5, 5, img, key).isEmpty());
    img.setPixelColor(2, 0, Qt::black);
    img.setPixelColor(0, 1, QColor(200, 0, 10));  // the key with red and blue swapped
    const QRegion r = CreateRegionFromBitmap(5, 7, img, key);
    // The region holds the non-key pixels, shifted by the origin (5, 7). Pixel (2, 0) lands at (7,
    // 7) and the swapped pixel (0, 1) at (5, 8), so a red/blue swap of the key is not taken for
    // the key.
    EXPECT_EQ(r, QRegion(7, 7, 1, 1) + QRegion(5, 8, 1, 1));
    EXPECT_TRUE(CreateRegionFromBitmap(0, 0, QImage(), key).isEmpty());
}

TEST(BitmapHelpers, Draw3DBorderStates)
{
    const TColor flat = clWhite, light = clSilver, dark = RGBColor(64, 64, 64);
    for (int state = 0; state < 3; ++state) {
        QImage img = qxtest::Solid(6, 5, ToQColor(RGBColor(1, 2, 3)));
        QPainter p(&img);
        // State 0 draws dark on the top and left edges and light on the bottom and right. State 1
        // draws the reverse, and state 2 draws flat on all sides.
        Draw3DBorder(p, flat, light, dark, QRect(0, 0, 6, 5), state);
        p.end();
        const TColor tl = state == 0 ? dark : state == 1 ? light : flat;
        const TColor br = state == 0 ? light : state == 1 ? dark : flat;
        EXPECT_EQ(PixelOf(img, 0, 1), tl);
        EXPECT_EQ(PixelOf(img, 0, 3), tl);
        EXPECT_EQ(PixelOf(img, 1, 0), tl);
        EXPECT_EQ(PixelOf(img, 4, 0), tl);
        EXPECT_EQ(PixelOf(img, 5, 1), br);
        EXPECT_EQ(PixelOf(img, 1, 4), br);
        // The four corners and the inside keep the fill colour, so each edge stops one pixel short
        // of the corners.
        for (QPoint corner : {QPoint(0, 0), QPoint(5, 0), QPoint(0, 4), QPoint(5, 4), QPoint(2, 2)})
            EXPECT_EQ(PixelOf(img, corner.x(), corner.y()), RGBColor(1, 2, 3)) << state;
    }
}

TEST(BitmapHelpers, LoadPictureAsBitmap)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("wide.png");
    ASSERT_TRUE(qxtest::Solid(100, 50, ToQColor(RGBColor(0, 0, 255))).save(file));
    // A 100 x 50 picture fitted into a 60 x 60 box with proportions kept becomes 60 x 30, centred
    // vertically. Blue therefore covers rows 15 to 44 and the rest is white.
    const QImage box = LoadPictureAsBitmap(file, 60, 60, true);
    ASSERT_EQ(box.size(), QSize(60, 60));
    EXPECT_EQ(PixelOf(box, 30, 14), clWhite);
    EXPECT_EQ(PixelOf(box, 30, 15), RGBColor(0, 0, 255));
    EXPECT_EQ(PixelOf(box, 30, 44), RGBColor(0, 0, 255));
    EXPECT_EQ(PixelOf(box, 30, 45), clWhite);
    // A small picture stays at its size; a missing file gives none.
    EXPECT_EQ(LoadPictureAsBitmap(file, 200, 200, true).size(), QSize(100, 50));
    EXPECT_EQ(LoadPictureAsBitmap(file, 30, 20, false).size(), QSize(30, 20));
    EXPECT_TRUE(LoadPictureAsBitmap(dir.filePath("none.bmp"), 10, 10, false).isNull());
}

TEST(Stretch, BilinearOnSmallImage)
{
    // Source 2 x 2: top row black/white, bottom row red/blue.
    QImage src(2, 2, QImage::Format_RGB888);
    src.setPixelColor(0, 0, Qt::black);
    src.setPixelColor(1, 0, Qt::white);
    src.setPixelColor(0, 1, QColor(255, 0, 0));
    src.setPixelColor(1, 1, QColor(0, 0, 255));
    QImage dst = qxtest::Solid(4, 4, ToQColor(RGBColor(9, 9, 9)));
    StretchBitmapBilinear(dst, 0, 0, 4, 4, src, 0, 0, 2, 2, clNone);
    // stepX = stepY = 8192: column i weights fx = 8192 i, rows counted from the bottom.
    EXPECT_EQ(PixelOf(dst, 0, 3), RGBColor(255, 0, 0));  // bottom-left = source bottom-left
    // Bottom row, column 2: fx = 16384 between red and blue.
    EXPECT_EQ(PixelOf(dst, 2, 3), RGBColor(127, 0, 127));
    // Second row from the bottom, column 0: fy = 8192, 3/4 red + 1/4 black.
    EXPECT_EQ(PixelOf(dst, 0, 2), RGBColor(191, 0, 0));
    // Column 1, row from bottom 1: fx = fy = 8192.
    // w10 = 8192*24576>>15 = 6144, w00 = 32768-8192-6144 = 18432, w11 = 2048, w01 = 6144.
    const int r = (255 * 18432 + 0 * 6144 + 0 * 6144 + 255 * 2048) >> 15;
    const int g = (255 * 2048) >> 15;
    const int b = (255 * 6144 + 255 * 2048) >> 15;
    EXPECT_EQ(PixelOf(dst, 1, 2), RGBColor(r, g, b));
}

TEST(Stretch, TransparentPixelsTakeTheBackground)
{
    const TColor key = RGBColor(255, 0, 255);
    QImage src = qxtest::Solid(3, 3, ToQColor(key));
    QImage dst = qxtest::Solid(6, 6, ToQColor(RGBColor(0, 100, 0)));
    // Every source pixel is the key, so each destination pixel keeps its green background.
    StretchBitmapBilinear(dst, 0, 0, 6, 6, src, 0, 0, 3, 3, key);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(PixelOf(dst, x, y), RGBColor(0, 100, 0));
    // Equal sizes: a transparent blit, key pixels skipped, the rest copied.
    src.setPixelColor(1, 1, Qt::white);
    // Destination (3, 3) takes source (1, 1), which is now white. Destination (2, 2) takes source
    // (0, 0), which is still the key, so it stays green.
    StretchBitmapBilinear(dst, 2, 2, 3, 3, src, 0, 0, 3, 3, key);
    EXPECT_EQ(PixelOf(dst, 3, 3), clWhite);
    EXPECT_EQ(PixelOf(dst, 2, 2), RGBColor(0, 100, 0));
}

TEST(BitmapHelpers, WithoutKeyColor)
{
    QImage img = qxtest::Solid(3, 1, ToQColor(RGBColor(255, 0, 255)));
    img.setPixelColor(1, 0, Qt::blue);
    // With no key given, the top-left colour is the key. The magenta at (0, 0) becomes fully
    // transparent and the blue stays.
    const QImage byCorner = WithoutKeyColor(img);
    EXPECT_EQ(qAlpha(byCorner.pixel(0, 0)), 0);
    EXPECT_EQ(byCorner.pixel(1, 0), qRgb(0, 0, 255));
    // With blue as the key, the blue pixel goes and the magenta stays opaque.
    const QImage byKey = WithoutKeyColor(img, RGBColor(0, 0, 255));
    EXPECT_EQ(qAlpha(byKey.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(byKey.pixel(0, 0)), 255);
}

TEST(ColorizedPictures, OneResultPerPictureAndColourAndNeverAnotherPicturesResult)
{
    const TColor key = RGBColor(255, 0, 255), red = RGBColor(255, 0, 0), green = RGBColor(0, 160, 0);
    QImage source = qxtest::Solid(4, 3, ToQColor(RGBColor(128, 128, 128)));
    source.setPixelColor(0, 0, ToQColor(key));
    source.setPixelColor(2, 1, ToQColor(RGBColor(30, 60, 200)));
    const auto direct = [](QImage picture, TColor color, bool keyed) {
        keyed ? ColorizeKeyedPicture(picture, color) : ColorizeBitmap(picture, color);
        return picture;
    };
    // Two copies of one QImage share their data, so the second call gets the first call's result
    // and the cache holds one entry.
    TColorizedPictures cache;
    QImage first = source, second = source;
    cache.Colorize(first, red);
    cache.Colorize(second, red);
    EXPECT_EQ(first, direct(source, red, false));
    EXPECT_EQ(second.cacheKey(), first.cacheKey()) << "the second view shares the first one's result";
    EXPECT_EQ(cache.Count(), 1);

    // Another colour and the transparent-drawn path are results of their own.
    QImage other = source, keyed = source;
    cache.Colorize(other, green);
    // A keyed recolouring is an entry of its own, even for the same picture and colour, which
    // makes 3 entries.
    cache.ColorizeKeyed(keyed, red);
    EXPECT_EQ(other, direct(source, green, false));
    EXPECT_EQ(keyed, direct(source, red, true));
    EXPECT_EQ(PixelOf(keyed, 0, 0), key);
    EXPECT_EQ(cache.Count(), 3);

    // A picture changed in place after its recolouring is a new picture.
    QImage own = source.copy();
    QImage shared = own;
    cache.Colorize(shared, red);
    // setPixelColor detaches own from shared and gives it a new cacheKey. own therefore gets a
    // fresh result rather than the one made for shared.
    own.setPixelColor(1, 1, ToQColor(RGBColor(250, 250, 10)));
    const QImage changed = own;
    cache.Colorize(own, red);
    EXPECT_EQ(own, direct(changed, red, false));

    // A colour change recolours the shared result again, from the result.
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    // again shares the data of first, which is itself a cache result. After Clear it is recoloured
    // green starting from that result, not from source.
    QImage again = first;
    cache.Colorize(again, green);
    EXPECT_EQ(again, direct(first, green, false));

    QImage none;
    // Null images are skipped by both calls, so the count stays at the single green entry.
    cache.Colorize(none, red);
    cache.ColorizeKeyed(none, red);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(cache.Count(), 1);
}
