/*
 * Writes and reads the one-line font text and colour identifiers. Colours map through one table of
 * names in both directions, with a number as the fallback, and ParseInteger reads both colour
 * numbers and font sizes. StringToFont walks the text comma by comma, cutting each consumed field
 * off the front. It returns at the first field it cannot read, so fields already read stay set and
 * later ones keep their old values.
 */
#include "suite/text/FontText.h"

#include <array>
#include <cstdint>

namespace {

// One entry of the colour table; ColorToString and TryStringToColor both scan it in order and take
// the first match.
struct TColorIdent {
    TColor Value;
    const char* Name;
};

// The 20 fixed colours, then the system colours by index (25 has no name).
constexpr std::array<TColorIdent, 52> kColorIdents = {{
    {0x000000, "clBlack"},     {0x000080, "clMaroon"},     {0x008000, "clGreen"},
    {0x008080, "clOlive"},     {0x800000, "clNavy"},       {0x800080, "clPurple"},
    {0x808000, "clTeal"},      {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},       {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},      {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},     {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},     {0xA4A0A0, "clMedGray"},
    {SystemColor(0), "clScrollBar"},
    {SystemColor(1), "clBackground"},
    {SystemColor(2), "clActiveCaption"},
    {SystemColor(3), "clInactiveCaption"},
    {SystemColor(4), "clMenu"},
    {SystemColor(5), "clWindow"},
    {SystemColor(6), "clWindowFrame"},
    {SystemColor(7), "clMenuText"},
    {SystemColor(8), "clWindowText"},
    {SystemColor(9), "clCaptionText"},
    {SystemColor(10), "clActiveBorder"},
    {SystemColor(11), "clInactiveBorder"},
    {SystemColor(12), "clAppWorkSpace"},
    {SystemColor(13), "clHighlight"},
    {SystemColor(14), "clHighlightText"},
    {SystemColor(15), "clBtnFace"},
    {SystemColor(16), "clBtnShadow"},
    {SystemColor(17), "clGrayText"},
    {SystemColor(18), "clBtnText"},
    {SystemColor(19), "clInactiveCaptionText"},
    {SystemColor(20), "clBtnHighlight"},
    {SystemColor(21), "cl3DDkShadow"},
    {SystemColor(22), "cl3DLight"},
    {SystemColor(23), "clInfoText"},
    {SystemColor(24), "clInfoBk"},
    {SystemColor(26), "clHotLight"},
    {SystemColor(27), "clGradientActiveCaption"},
    {SystemColor(28), "clGradientInactiveCaption"},
    {SystemColor(29), "clMenuHighlight"},
    {SystemColor(30), "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
}};

// Pairs each style bit with its text name; this order is the order in which FontToString writes
// the styles.
constexpr std::array<std::pair<TFontStyle, const char*>, 4> kStyleNames = {{
    {fsBold, "Bold"},
    {fsItalic, "Italic"},
    {fsUnderline, "Underline"},
    {fsStrikeOut, "Strikeout"},
}};

// Characters [pos, pos + count) of text with 1-based pos; a negative count or
// a start past the end gives "", a count past the end stops at the end.
QString Copy(const QString& text, int pos, int count)
{
    // A start before 1 counts as 1, so Copy(text, 0, n) reads from the first character.
    if (pos < 1)
        pos = 1;
    if (count <= 0 || pos > text.size())
        return QString();
    // mid stops at the end of the text by itself, so only the start and the count need checking.
    return text.mid(pos - 1, count);
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A whole text as a 32-bit integer: leading blanks, an optional sign, then
// decimal digits, or "$"/"0x" and hex digits (which may fill all 32 bits).
bool ParseInteger(const QString& text, std::int32_t& value)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // A text holding only blanks, a sign or a prefix has no digits and fails.
    if (i >= n)
        return false;
    std::uint64_t v = 0;
    for (; i < n; ++i) {
        const int d = hex ? HexDigit(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - '0' : -1);
        if (d < 0)
            return false;
        v = v * (hex ? 16 : 10) + std::uint64_t(d);
        // The check runs after every digit, so a long digit string fails before v can overflow 64
        // bits.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    // Decimal keeps the signed range, -2147483648 to 2147483647. Hex accepts any 32-bit pattern,
    // so "$FFFFFFFF" gives -1.
    if (!hex && v > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return false;
    // The negation wraps in unsigned arithmetic: "-2147483648" gives bits 0x80000000 without any
    // signed overflow.
    const std::uint32_t bits = negative ? std::uint32_t(0) - std::uint32_t(v) : std::uint32_t(v);
    value = std::int32_t(bits);
    return true;
}

}  // namespace

QString ColorToString(TColor color)
{
    for (const TColorIdent& c : kColorIdents)
        if (c.Value == color)
            return QString::fromLatin1(c.Name);
    // When no name matches, 0x123456 gives "$00123456".
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

bool TryStringToColor(const QString& ident, TColor& color)
{
    for (const TColorIdent& c : kColorIdents) {
        if (ident.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) {
            color = c.Value;
            return true;
        }
    }
    std::int32_t v = 0;
    if (!ParseInteger(ident, v))
        return false;
    // The 32 bits are kept as they are: "-1" becomes 0xFFFFFFFF.
    color = TColor(std::uint32_t(v));
    return true;
}

QString FontToString(const TFontRec& font, bool withColor)
{
    QString styles;
    for (const auto& [style, name] : kStyleNames)
        if (font.Style & style)
            styles += u'|' + QLatin1String(name);
    // This drops the "|" in front of the first style; with no styles the text is empty and nothing
    // changes. Bold and Underline give "Bold|Underline".
    styles.remove(0, 1);
    QString text = QStringLiteral("\"%1\", %2, [%3]").arg(font.Name, QString::number(font.Size), styles);
    if (withColor)
        text += QStringLiteral(", [%1]").arg(ColorToString(font.Color));
    return text;
}

void StringToFont(const QString& text, TFontRec& font, bool withColor)
{
    // Positions are 1-based, as peers count them; a missing comma ends the
    // reading, as a text too short for its positions does.
    QString rest = text;
    // a is the 1-based position of the first comma, or 0 if there is none. In «"宋体", 9,
    // [Bold|Underline], [clRed]» the comma is fifth, so the name is Copy(rest, 2, 2), the text
    // inside the quotes.
    const int a = int(rest.indexOf(u',')) + 1;
    if (a == 0)
        return;
    font.Name = Copy(rest, 2, a - 3);
    // Cutting through the comma leaves « 9, [Bold|Underline], [clRed]», so the next field again
    // starts after one blank.
    rest.remove(0, a);

    const int b = int(rest.indexOf(u',')) + 1;
    if (b == 0)
        return;
    std::int32_t size = 0;
    // For « 9,» b is 3 and Copy(rest, 2, 1) is "9". A size that fails to parse leaves Size, Style
    // and Color unchanged.
    if (!ParseInteger(Copy(rest, 2, b - 2), size))
        return;
    font.Size = size;
    rest.remove(0, b);

    QString styles;
    if (withColor) {
        const int c = int(rest.indexOf(u',')) + 1;
        if (c == 0)
            return;
        // This skips the blank and "[" and drops "]": « [Bold|Underline],» has c = 18 and gives
        // the 14 characters "Bold|Underline".
        styles = Copy(rest, 3, c - 4);
        rest.remove(0, c);
        TColor color = 0;
        // The colour is read between « [» and the final "]". An unknown colour returns before
        // Style is written, so the styles read above are dropped.
        if (!TryStringToColor(Copy(rest, 3, int(rest.size()) - 3), color))
            return;
        font.Color = color;
    } else {
        styles = Copy(rest, 3, int(rest.size()) - 3);
    }

    // With the leading "|", each style is matched as "|Name" anywhere in the list. The order of
    // names in the text therefore does not matter, but the match is case-sensitive.
    styles.prepend(u'|');
    // Style is replaced, not merged: any style the text does not name is cleared.
    font.Style = 0;
    for (const auto& [style, name] : kStyleNames)
        if (styles.contains(u'|' + QLatin1String(name)))
            font.Style |= style;
}
