/*
 * Groups stateless helpers for files, text and drawing. File times go through FindFirst to resolve
 * a wildcard, are rounded to DOS precision and are written by FormatFileTimeText, whose output
 * ParseFileTimeText reads back. TextToHTMLWithLinks escapes first and then links, using
 * FirstMultiByteCharPos on the escaped text to stop an address before a double-byte character.
 * DrawSelectionFrame paints only through ISelectionCanvas.
 */
#include "engine/util/GeneralHelpers.h"

#include "engine/crypto/Md5.h"
#include "platform/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>

void TrimWorkingSet() {
    // Argument 0 asks to keep no padding at the top of the heap.
    malloc_trim(0);
}

qint64 GetFileSizeMapped(const QString& fileName) {
    QFile f(fileName);
    // Opening read-only rejects unreadable files, so they report 0 like missing ones.
    if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly))
        return 0;
    return f.size();
}

QStringList SplitString(const QString& text, const QString& delimiter) {
    QStringList out;
    QString rest = text;
    if (!delimiter.isEmpty()) {
        // Each round searches the shrinking remainder; "a,b," with "," gives "a", then "b", and
        // the empty rest is appended after the loop.
        for (qsizetype pos = rest.indexOf(delimiter); pos >= 0; pos = rest.indexOf(delimiter)) {
            out.append(rest.left(pos));
            rest.remove(0, pos + 1);
        }
    }
    out.append(rest);
    return out;
}

namespace {

const QString kFileDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kFileTimeFormat = QStringLiteral("HH:mm:ss");

QFileInfo FindFirst(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString pattern = info.fileName();
    // Without a wildcard the info is returned as is, even for a missing file; the caller checks
    // exists().
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
        return info;
    // Hidden and system entries count too, and sorting by name makes the first match the
    // alphabetically first one.
    const QFileInfoList found =
        info.dir().entryInfoList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name);
    return found.isEmpty() ? QFileInfo() : found.first();
}

}  // namespace

QString FormatFileTimeText(const QDateTime& localTime) {
    // Exact midnight gives the date alone; ParseFileTimeText reads both shapes.
    if (localTime.time() == QTime(0, 0))
        return localTime.date().toString(kFileDateFormat);
    return localTime.toString(kFileDateFormat + QLatin1Char(' ') + kFileTimeFormat);
}

QDateTime ParseFileTimeText(const QString& text) {
    QDateTime t = QDateTime::fromString(text, kFileDateFormat + QLatin1Char(' ') + kFileTimeFormat);
    // Date-only text fails the full pattern and is read as that day at midnight; unreadable text
    // stays invalid.
    if (!t.isValid())
        t = QDateTime(QDate::fromString(text, kFileDateFormat), QTime(0, 0));
    return t;
}

QString GetFileTimeText(const QString& fileName, int kind) {
    const QFileInfo info = FindFirst(fileName);
    if (fileName.isEmpty() || !info.exists() || info.isDir())
        return QString();
    QDateTime t;
    switch (kind) {
    case 1:
        // Not every file system keeps a birth time; the last write is the
        // closest stable stand-in.
        t = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
        break;
    case 2: t = info.lastModified(); break;
    case 3: t = info.lastRead(); break;
    default: return QString();
    }
    t = t.toLocalTime();
    // Packed DOS date and time: years 1980-2107, 2-second steps.
    if (!t.isValid() || t.date().year() < 1980 || t.date().year() > 2107)
        return QString();
    const QTime tm = t.time();
    // Seconds are rounded down to even, so 13:45:07 becomes 13:45:06, matching the 2-second step.
    t = QDateTime(t.date(), QTime(tm.hour(), tm.minute(), tm.second() / 2 * 2));
    return FormatFileTimeText(t);
}

int FirstMultiByteCharPos(const QByteArray& ansiText) {
    // Before the first lead byte every byte is a whole character, so the
    // first byte in the lead range is a lead byte.
    for (qsizetype i = 0; i < ansiText.size(); ++i) {
        const auto b = static_cast<uint8_t>(ansiText[i]);
        if (b >= 0x81 && b <= 0xFE)
            return static_cast<int>(i + 1);
    }
    return -1;
}

int FirstMultiByteCharPos(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // ASCII units are one CP936 byte each and can never be double-byte.
        if (text[i].unicode() < 0x80)
            continue;
        // A high surrogate is converted together with its low half, so a pair is judged as one
        // character and the loop then skips its second unit.
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (AnsiLength(text.mid(i, len)) >= 2)
            return static_cast<int>(i + 1);
        i += len - 1;
    }
    return -1;
}

QString TextToHTMLWithLinks(const QString& text, bool autoLink) {
    QString html = text;
    // "&" first, so the entities inserted after it stay intact. Quotes are
    // escaped because the text also lands inside href="...".
    html.replace(QLatin1String("&"), QLatin1String("&amp;"));
    html.replace(QLatin1String("<"), QLatin1String("&lt;"));
    html.replace(QLatin1String(">"), QLatin1String("&gt;"));
    html.replace(QLatin1String("\""), QLatin1String("&quot;"));
    html.replace(QLatin1String("'"), QLatin1String("&#39;"));
    html.replace(QLatin1String("\r"), QLatin1String("&nbsp;<br>"));
    html.replace(QLatin1String(" "), QLatin1String("&nbsp;"));
    if (!autoLink)
        return html;

    static const QStringList kSchemes = {"http://",   "https://",  "ftp://",  "gopher://",
                                         "nntp://",   "telnet://", "wais://", "prospero://"};
    static const QStringList kEnds = {",",       QStringLiteral("，"), QStringLiteral("。"), ")",
                                      QStringLiteral("）"), "&nbsp;", "&quot;", "&#39;", "\n", "\t"};
    // Returns the index of the earliest scheme, matched case-insensitively, or -1.
    auto nextAddress = [](const QString& s) {
        const QString lower = s.toLower();
        qsizetype best = -1;
        for (const QString& scheme : kSchemes) {
            const qsizetype p = lower.indexOf(scheme);
            if (p >= 0 && (best < 0 || p < best))
                best = p;
        }
        return best;
    };

    QString out;
    QString rest = html;
    for (qsizetype start = nextAddress(rest); start >= 0; start = nextAddress(rest)) {
        out += rest.left(start);
        rest.remove(0, start);
        qsizetype end = rest.size();
        for (const QString& e : kEnds) {
            const qsizetype p = rest.indexOf(e);
            if (p >= 0 && p < end)
                end = p;
        }
        const int mb = FirstMultiByteCharPos(rest);
        // mb is 1-based, so mb - 1 is the index of the double-byte character and the address stops
        // just before it.
        if (mb > 0 && mb - 1 < end)
            end = mb - 1;
        const QString address = rest.left(end);
        out += QLatin1String("<a href=\"") + address +
               QLatin1String("\" target=\"_blank\"><font color=\"#0000ff\">") + address +
               QLatin1String("</font></a>");
        // Only the address is removed; the end marker stays in rest and is copied out as plain
        // text on the next round.
        rest.remove(0, end);
    }
    return out + rest;
}

QString StringMD5Hex(const QString& text) {
    // The digest is taken over the CP936 form, so characters CP936 lacks are hashed as '?'.
    return Md5Hex(ToAnsi(text));
}

namespace {
void Handle(ISelectionCanvas& c, int x, int y) {
    // Right and bottom edges are excluded, so this fills the 3x3 square from x-1 to x+1 around the
    // centre.
    c.Rectangle(x - 1, y - 1, x + 2, y + 2);
    c.InvertPixel(x, y);
}
}  // namespace

void DrawSelectionFrame(ISelectionCanvas& c, int x1, int y1, int x2, int y2) {
    Handle(c, x1, y1);
    Handle(c, x2, y1);
    Handle(c, x1, y2);
    Handle(c, x2, y2);
    // Midpoints round toward x1: x1 = 10, x2 = 31 gives midX = 20.
    const int midX = x1 + (x2 - x1) / 2;
    const int midY = y1 + (y2 - y1) / 2;
    // Each segment starts two pixels from a handle centre and its excluded end point keeps it off
    // the next handle; this one covers x1 + 2 to midX - 2.
    c.Line(x1 + 2, y1, midX - 1, y1);
    Handle(c, midX, y1);
    c.Line(midX + 2, y1, x2 - 1, y1);
    c.Line(x2, y1 + 2, x2, midY - 1);
    Handle(c, x2, midY);
    c.Line(x2, midY + 2, x2, y2 - 1);
    c.Line(midX + 2, y2, x2 - 1, y2);
    Handle(c, midX, y2);
    // Drawn leftwards, so the excluded end x1 + 1 leaves the last pixel at x1 + 2, beside the
    // corner handle.
    c.Line(midX - 2, y2, x1 + 1, y2);
    c.Line(x1, y1 + 2, x1, midY - 1);
    Handle(c, x1, midY);
    c.Line(x1, midY + 2, x1, y2 - 1);
}
