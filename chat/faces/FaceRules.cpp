/*
 * Arithmetic and path rules shared by the picker and the importer, worked out from numbers and
 * strings alone.
 */
#include "chat/faces/FaceRules.h"

#include "platform/AnsiText.h"

#include <QDir>
#include <QFileInfo>
#include <QPoint>
#include <algorithm>

namespace FaceRules {

int PageCount(int faces)
{
    // Rounds up: 91 faces give 1 page, 92 give 2, and none gives 0.
    return faces <= 0 ? 0 : (faces + PerPage - 1) / PerPage;
}

int CellAt(int x, int y)
{
    // Both axes shift by one pixel before dividing: x = 33, y = 1 gives column 1, row 0, so cell
    // 1.
    return ((y - 1) / CellHeight) * Columns + (x - 1) / CellWidth;
}

QRect CellBox(int c)
{
    // Cell 14 is in column 1, row 1: its box runs from (35, 35) to (62, 62).
    const int left = (c % Columns) * CellWidth + 3, top = (c / Columns) * CellHeight + 3;
    return QRect(QPoint(left, top), QPoint(left + 27, top + 27));
}

int FacePosition(int page, int c)
{
    // Page 2, cell 0 is list position 91.
    return c + (page - 1) * PerPage;
}

QString DerivedFile(const QString& picture, const QString& suffix)
{
    const QFileInfo info(picture);
    const QString ext = info.suffix();
    // Only the last suffix is cut, so "a.b.gif" keeps "a.b"; a name with no suffix gets the new
    // ending added to the whole name.
    const QString base = ext.isEmpty() ? picture : picture.left(picture.size() - ext.size() - 1);
    return base + suffix + QStringLiteral(".BMP");
}

QString SmallFile(const QString& picture)
{
    return DerivedFile(picture, QStringLiteral("_SmallBMP"));
}

QString PreviewFile(const QString& picture)
{
    return DerivedFile(picture, QStringLiteral("_PreviewBMP"));
}

QString PageCacheFile(const QString& cacheFolder, int page)
{
    return QDir(cacheFolder).filePath(QStringLiteral("PAGE_%1.BMP").arg(page));
}

QRect FitPreview(const QSize& picture)
{
    const int w = picture.width(), h = picture.height();
    if (w <= PreviewSize && h <= PreviewSize)
        return QRect((96 - w) / 2, (96 - h) / 2, w, h);
    if (w == h)
        return QRect(2, 2, PreviewSize, PreviewSize);
    if (w > h) {
        // For 200 x 100, sh = 46, giving the rect (2, 25, 92, 46).
        const int sh = qRound(double(PreviewSize) * h / w);
        return QRect(2, (96 - sh) / 2, PreviewSize, sh);
    }
    const int sw = qRound(double(PreviewSize) * w / h);
    return QRect((96 - sw) / 2, 2, sw, PreviewSize);
}

bool PreviewAtRight(int c, bool atRightNow)
{
    const int column = c % Columns;
    if (column < 4 && !atRightNow)
        return true;
    if (column >= Columns - 4 && atRightNow)
        return false;
    return atRightNow;
}

QPoint PickerPlace(const QRect& button, const QSize& picker, const QRect& workArea)
{
    int left = button.left() + (button.width() - picker.width()) / 2;
    const int rightmost = workArea.left() + workArea.width() - 1 - picker.width();
    // The right-edge clamp comes first and the left one second, so a picker wider than the work
    // area ends up at its left edge plus one.
    left = std::max(std::min(left, rightmost), workArea.left() + 1);
    const int above = button.top() - picker.height();
    const int top = above >= workArea.top() ? above : button.top() + button.height();
    return {left, top};
}

QString CutName(const QString& name)
{
    return AnsiLength(name) > MaxNameBytes ? AnsiLeft(name, MaxNameBytes) : name;
}

}  // namespace FaceRules
