/*
 * Checks the one-line font format that FontToString writes and StringToFont reads, and the
 * conversions between TFontRec, QFont and QColor. Every reading starts from the sentinel font, so
 * a field the parser did not set still holds the sentinel value. The round-trip cases fix the
 * exact text for names, sizes, style sets and colours, whether written as names, system colours or
 * $ hex. The reading cases fix where the parser stops on bad input and which fields it has already
 * set by then.
 */
#include <gtest/gtest.h>

#include <QFont>

#include "suite/text/FontText.h"

namespace {

// Builds a TFontRec field by field, so each case can give all four values on one line.
TFontRec Font(const QString& name, int size, TFontStyles style, TColor color)
{
    TFontRec f;
    f.Name = name;
    f.Size = size;
    f.Style = style;
    f.Color = color;
    return f;
}

// A font that differs from every font the cases read, so a field left alone shows.
TFontRec Sentinel()
{
    return Font(QStringLiteral("Sentinel"), 77, fsItalic, 0x123456);
}

// Pairs a font with the exact line FontToString must write for it; StringToFont must read that
// line back to the same font.
struct RoundTrip {
    TFontRec font;
    const char* text;
};

TEST(FontText, WritesTheLineAndReadsItBack)
{
    // A colour that has a name is written as that name, and any other as $ and eight hex digits.
    // For example, SystemColor(30) is written as clMenuBar, but SystemColor(25) has no name and is
    // written as $FF000019.
    const RoundTrip cases[] = {
        {Font("宋体", 9, fsBold, 0x0000FF), "\"宋体\", 9, [Bold], [clRed]"},
        {Font("Arial", 12, 0, 0x000000), "\"Arial\", 12, [], [clBlack]"},
        {Font("Tahoma", 10, fsBold | fsItalic | fsUnderline | fsStrikeOut, 0xA4A0A0),
         "\"Tahoma\", 10, [Bold|Italic|Underline|Strikeout], [clMedGray]"},
        {Font("Tahoma", 10, fsItalic | fsStrikeOut, 0xFFFFFF), "\"Tahoma\", 10, [Italic|Strikeout], [clWhite]"},
        {Font("微软雅黑", 14, fsUnderline, 0x00FF8000), "\"微软雅黑\", 14, [Underline], [$00FF8000]"},
        {Font("Courier New", 8, 0, SystemColor(COLOR_WINDOWTEXT)), "\"Courier New\", 8, [], [clWindowText]"},
        {Font("x", 72, fsBold, SystemColor(COLOR_3DDKSHADOW)), "\"x\", 72, [Bold], [cl3DDkShadow]"},
        {Font("x", 9, 0, SystemColor(30)), "\"x\", 9, [], [clMenuBar]"},
        {Font("x", 9, 0, SystemColor(25)), "\"x\", 9, [], [$FF000019]"},
        {Font("x", 9, 0, clNone), "\"x\", 9, [], [clNone]"},
        {Font("x", 9, 0, clDefault), "\"x\", 9, [], [clDefault]"},
        {Font("", -11, 0, 0xFFFFFFFF), "\"\", -11, [], [$FFFFFFFF]"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case is checked in both directions: the writer must give this text, and the reader
        // must fill every field from it.
        EXPECT_EQ(FontToString(c.font), QString::fromUtf8(c.text));
        TFontRec read = Sentinel();
        StringToFont(QString::fromUtf8(c.text), read);
        EXPECT_EQ(read, c.font);
    }
    // With false as the second argument, the colour bracket is left out and the line ends after
    // the styles.
    EXPECT_EQ(FontToString(Font("宋体", 9, fsBold, 0x0000FF), false), QStringLiteral("\"宋体\", 9, [Bold]"));
}

// Holds the fields expected after parsing, built from the sentinel wherever parsing should leave a
// field alone.
struct Reading {
    const char* text;
    TFontRec expected;
};

TEST(FontText, ReadsByPositionAndStopsAtTheFirstBadStep)
{
    const TFontRec s = Sentinel();
    // The integer limits are part of these cases. -2147483648 reads as a size, but 2147483648 does
    // not fit an int and stops the read after the name. A colour of -1 reads as 0xFFFFFFFF, while
    // 4294967295 is refused. Without a space after each comma, the size is not read at all.
    const Reading cases[] = {
        // A size that is no integer: only the name was set.
        {"\"Arial\", abc, [Bold], [clRed]", Font("Arial", s.Size, s.Style, s.Color)},
        // An unknown colour: name and size set, colour and styles left.
        {"\"Arial\", 10, [Bold], [clPink]", Font("Arial", 10, s.Style, s.Color)},
        // A comma in the face name cuts it there; the size is then read from the
        // wrong place and fails.
        {"\"Ar,ial\", 10, [Bold], [clRed]", Font("A", s.Size, s.Style, s.Color)},
        // Other spellings of a colour that peers may send.
        {"\"a\", 9, [Underline], [clred]", Font("a", 9, fsUnderline, 0x0000FF)},
        {"\"a\", 9, [], [$ff]", Font("a", 9, 0, 0xFF)},
        {"\"a\", 9, [], [0x8000]", Font("a", 9, 0, 0x8000)},
        {"\"a\", 9, [], [255]", Font("a", 9, 0, 255)},
        {"\"a\", 9, [], [-1]", Font("a", 9, 0, 0xFFFFFFFF)},
        {"\"a\", 9, [], [$100000000]", Font("a", 9, s.Style, s.Color)},
        {"\"a\", 9, [], [4294967295]", Font("a", 9, s.Style, s.Color)},
        {"\"a\", 9, [], [$]", Font("a", 9, s.Style, s.Color)},
        // Styles are a case-sensitive substring test on "|" + the bracket text.
        {"\"a\", 9, [bold|Italic], [clRed]", Font("a", 9, fsItalic, 0x0000FF)},
        {"\"a\", 9, [Bold|Bold], [clRed]", Font("a", 9, fsBold, 0x0000FF)},
        // Too short for the positions: whatever was read stays.
        {"", s},
        {"no comma at all", s},
        {",", Font("", s.Size, s.Style, s.Color)},
        {",,", Font("", s.Size, s.Style, s.Color)},
        {"\"a\", 9", Font("a", s.Size, s.Style, s.Color)},
        {"\"a\", 9,", Font("a", 9, s.Style, s.Color)},
        {"\"a\", 9, [Bold]", Font("a", 9, s.Style, s.Color)},
        {"\"a\", 9, [Bold],", Font("a", 9, s.Style, s.Color)},
        {"\"a\",9,[Bold],[clRed]", Font("a", s.Size, s.Style, s.Color)},
        {"\"a\", 2147483648, [], [clRed]", Font("a", s.Size, s.Style, s.Color)},
        {"\"a\", -2147483648, [], [clRed]", Font("a", -2147483647 - 1, 0, 0x0000FF)},
    };
    // The fields are compared one at a time, so a failure names the field that differs.
    for (const Reading& c : cases) {
        SCOPED_TRACE(c.text);
        TFontRec read = s;
        StringToFont(QString::fromUtf8(c.text), read);
        EXPECT_EQ(read.Name, c.expected.Name);
        EXPECT_EQ(read.Size, c.expected.Size);
        EXPECT_EQ(read.Style, c.expected.Style);
        EXPECT_EQ(read.Color, c.expected.Color);
    }
}

TEST(FontText, ConvertsToAndFromQFont)
{
    // One round trip through QFont. FromQFont takes the colour as a separate argument because a
    // QFont holds no colour.
    const TFontRec rec = Font("宋体", 11, fsBold | fsUnderline, SystemColor(COLOR_WINDOWTEXT));
    const QFont f = ToQFont(rec);
    EXPECT_EQ(f.family(), QStringLiteral("宋体"));
    EXPECT_EQ(f.pointSize(), 11);
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_FALSE(f.strikeOut());
    EXPECT_EQ(FromQFont(f, rec.Color), rec);

    // A font sized in pixels has no point size of its own. 16 pixels comes back as 12 points,
    // which is 16 × 72 / 96.
    QFont pixels(QStringLiteral("Arial"));
    pixels.setPixelSize(16);
    pixels.setItalic(true);
    pixels.setStrikeOut(true);
    EXPECT_EQ(FromQFont(pixels, 0xFF), Font("Arial", 12, fsItalic | fsStrikeOut, 0xFF));

    // A size no screen can show does not reach the paint engine as it is.
    EXPECT_EQ(ToQFont(Font("a", 100000, 0, 0)).pointSize(), 400);
    // A negative size still gives a positive point size.
    EXPECT_GT(ToQFont(Font("a", -3, 0, 0)).pointSize(), 0);

    // The low byte of the colour is red: 0x0080FF gives red 0xFF, green 0x80 and blue 0x00.
    EXPECT_EQ(FontQColor(Font("a", 9, 0, 0x0080FF)), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(FontQColor(Font("a", 9, 0, SystemColor(COLOR_BTNFACE))), ToQColor(SystemColor(COLOR_BTNFACE)));
    // clNone and clDefault both fall back to the system window-text colour.
    EXPECT_EQ(FontQColor(Font("a", 9, 0, clNone)), ToQColor(SystemColor(COLOR_WINDOWTEXT)));
    EXPECT_EQ(FontQColor(Font("a", 9, 0, clDefault)), ToQColor(SystemColor(COLOR_WINDOWTEXT)));
}

}  // namespace
