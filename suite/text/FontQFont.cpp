/*
 * Converts between the message font record and QFont. A QFont carries no colour, so FromQFont
 * takes the colour separately and FontQColor resolves the record's colour for painting.
 */
#include <QFont>
#include <algorithm>

#include "suite/text/FontText.h"

namespace {
// Peers choose the size; a size no screen can show is drawn at this one.
constexpr int kMaxPointSize = 400;
}  // namespace

QFont ToQFont(const TFontRec& font)
{
    QFont f(font.Name);
    // A size below 1 leaves the QFont at its default size, and anything above 400 is drawn at 400.
    if (font.Size >= 1)
        f.setPointSize(std::min(font.Size, kMaxPointSize));
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    return f;
}

TFontRec FromQFont(const QFont& font, TColor color)
{
    TFontRec rec;
    rec.Name = font.family();
    // Pixel-sized fonts convert at 72/96, and the +48 rounds to nearest: 13 px gives (936 + 48) /
    // 96 = 10 points. With neither size set, Size keeps its default.
    if (font.pointSize() > 0)
        rec.Size = font.pointSize();
    else if (font.pixelSize() > 0)
        rec.Size = std::max(1, (font.pixelSize() * 72 + 48) / 96);  // at the usual 96 dots per inch
    rec.Style = 0;
    if (font.bold())
        rec.Style |= fsBold;
    if (font.italic())
        rec.Style |= fsItalic;
    if (font.underline())
        rec.Style |= fsUnderline;
    if (font.strikeOut())
        rec.Style |= fsStrikeOut;
    rec.Color = color;
    return rec;
}

QColor FontQColor(const TFontRec& font)
{
    // Both markers mean "no colour of its own", so the text is painted as window text.
    if (font.Color == clNone || font.Color == clDefault)
        return ToQColor(clWindowText);
    return ToQColor(font.Color);
}
