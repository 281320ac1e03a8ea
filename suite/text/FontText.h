#pragma once
// The font text: a font as one line, «"宋体", 9, [Bold|Underline], [clRed]».
// Every chat, team and room message carries its sender's font in this form,
// the history stores it as it is, and the faces configuration keeps the
// user's chat font in it. Peers send this text, so reading must cope with
// anything.
#include <QString>

#include "platform/graphics/ColorChange.h"

class QFont;

enum TFontStyle : unsigned {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using TFontStyles = unsigned;  // an OR of TFontStyle values

constexpr TColor clDefault = 0x20000000;
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);

// A font as messages describe it: plain data, no widget or paint device.
struct TFontRec {
    QString Name = QStringLiteral("宋体");
    int Size = 9;  // points
    TFontStyles Style = 0;
    TColor Color = clWindowText;

    bool operator==(const TFontRec&) const = default;
};

// «"Name", Size, [Styles]» and, with the colour flag, «, [Colour]». Never fails.
QString FontToString(const TFontRec& font, bool withColor = true);

// Reads a font text by position, the way peers write it, changing font in
// place: name, then size, then colour, then styles. When a step fails (no
// comma where one is due, a size that is no integer, an unknown colour) the
// steps from there on leave the font as it was. Never reads outside text.
void StringToFont(const QString& text, TFontRec& font, bool withColor = true);

// Colour identifiers: the 20 fixed colours, the system colours, clNone and
// clDefault by name, anything else as "$" and eight upper-case hex digits.
QString ColorToString(TColor color);
// Names ignore case; "$hex", "0x" hex and signed decimal numbers are read too.
bool TryStringToColor(const QString& ident, TColor& color);

// QFont conversions. A QFont has no colour: FontQColor gives the colour to
// paint the text with (clNone and clDefault paint as window text).
QFont ToQFont(const TFontRec& font);
TFontRec FromQFont(const QFont& font, TColor color = clWindowText);
QColor FontQColor(const TFontRec& font);
