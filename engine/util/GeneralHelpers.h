#pragma once
// Plain routines shared by the engine and the windows. None keeps state.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Gives unused heap memory back to the system. Never throws.
void TrimWorkingSet();

// Size of a readable file in bytes (64-bit); 0 for a missing, unreadable or
// empty file, or a folder.
qint64 GetFileSizeMapped(const QString& fileName);

// Splits text at each occurrence of delimiter. The part after the last
// delimiter is always added, also when empty ("a,b," -> "a", "b", "").
// Only the first character of each occurrence is removed, which for the
// one-character delimiters in use is the whole delimiter.
QStringList SplitString(const QString& text, const QString& delimiter);

// Creation (kind 1), last-write (kind 2) or last-access (kind 3) time of the
// first file matching fileName (wildcards allowed in the file part), in local
// time at 2-second resolution, formatted with FileTimeTextFormat (the time
// left out at midnight). Empty for no match, a folder or another kind.
QString GetFileTimeText(const QString& fileName, int kind);
// Format of the date-time text above and the parse that reads it back.
QString FormatFileTimeText(const QDateTime& localTime);
QDateTime ParseFileTimeText(const QString& text);

// 1-based position of the first lead byte of a double-byte character in CP936
// bytes, -1 when there is none (also for an empty text).
int FirstMultiByteCharPos(const QByteArray& ansiText);
// The same for a text, counted in characters: the first character that takes
// two CP936 bytes.
int FirstMultiByteCharPos(const QString& text);

// Chat text to HTML: escapes & < > " ' and turns carriage returns into
// "&nbsp;<br>" and spaces into "&nbsp;". With autoLink, addresses of the
// known schemes (http://, https://, ftp://, ...) become links; an address ends
// at a comma, full-width comma or full stop, a closing parenthesis, a
// Chinese character, a space, a line break, a tab or a quote, so it can never
// leave the href attribute.
QString TextToHTMLWithLinks(const QString& text, bool autoLink);

// Lower-case hex MD5 of the text's CP936 bytes.
QString StringMD5Hex(const QString& text);

// Where DrawSelectionFrame paints; the window supplies it over its painter,
// with its current pen and brush.
class ISelectionCanvas {
public:
    virtual ~ISelectionCanvas() = default;
    // Filled and outlined rectangle from (x1, y1) to (x2, y2), right and
    // bottom edges excluded.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    // Line from (x1, y1) to (x2, y2), end point excluded.
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    // Replaces the colour of one pixel by its bitwise inverse.
    virtual void InvertPixel(int x, int y) = 0;
};

// Selection frame of a screen capture: a 3x3 handle (centre inverted) at each
// corner and edge middle, joined by lines that leave the handles free.
void DrawSelectionFrame(ISelectionCanvas& canvas, int x1, int y1, int x2, int y2);
