#pragma once
// The geometry and file rules of faces: the picker's grid, the files made
// beside a custom face's picture, and the preview fitting.
#include <QRect>
#include <QSize>
#include <QString>

namespace FaceRules {

constexpr int CellWidth = 32;
constexpr int CellHeight = 32;
constexpr int Rows = 7;
constexpr int Columns = 13;
constexpr int PerPage = Rows * Columns;  // 91
constexpr int ThumbnailSize = 22;
constexpr int PreviewSize = 92;
constexpr qint64 MaxPictureBytes = 524288;
constexpr int MaxShortCut = 8;
constexpr int MaxNameBytes = 20;

int PageCount(int faces);
// The cell under a point of the grid.
int CellAt(int x, int y);
// The inner box of cell c: 27 x 27 pixels (right and bottom exclusive + 1).
QRect CellBox(int c);
// List position of cell c on page (1-based).
int FacePosition(int page, int c);

// picture "x/abc.gif" with suffix "_SmallBMP" -> "x/abc_SmallBMP.BMP".
QString DerivedFile(const QString& picture, const QString& suffix);
QString SmallFile(const QString& picture);
QString PreviewFile(const QString& picture);
QString PageCacheFile(const QString& cacheFolder, int page);

// Where a picture goes in the 96 x 96 preview panel: its natural size
// centred when it fits into 92 x 92, else stretched to 92 on its longer side
// keeping its shape, centred on the other axis.
QRect FitPreview(const QSize& picture);

// Whether the preview panel moves to the right edge (hovering one of the
// first four columns while it is at the left) or back to the left (one of the
// last four while it is not there); else it stays.
bool PreviewAtRight(int c, bool atRightNow);

// Where the chat picker opens for a face button (both in screen
// coordinates): centred on the button, above it when it fits there, else
// below; kept one pixel inside the work area's left and right edges.
QPoint PickerPlace(const QRect& button, const QSize& picker, const QRect& workArea);

// A face name cut to 20 CP936 bytes on a character boundary.
QString CutName(const QString& name);

}  // namespace FaceRules
