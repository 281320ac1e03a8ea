/*
 * Builds and runs the face picker. TFaceGrid only paints the page image that TSelFaceForm holds
 * and passes its mouse events back to it. DrawPage fills fPage from the page's cache BMP when that
 * matches the grid's size, else draws each cell and writes the cache. Hovering redraws the old and
 * new cells, moves the preview panel and starts the hint timer; a press hands the face and its
 * list position to the target and hides the picker. Page buttons go through SetPage, which clamps
 * the page and redraws.
 */
#include "chat/faces/SelFaceForm.h"

#include "chat/faces/FaceRules.h"
#include "platform/graphics/ColorChange.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

using namespace FaceRules;

class TFaceGrid : public QWidget {
public:
    explicit TFaceGrid(TSelFaceForm* picker) : QWidget(picker), fPicker(picker)
    {
        setMouseTracking(true);
        // One extra pixel each way: 13 x 32 + 1 = 417 wide and 7 x 32 + 1 = 225 high.
        setFixedSize(Columns * CellWidth + 1, Rows * CellHeight + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, fPicker->PageImage());
    }
    void mouseMoveEvent(QMouseEvent* e) override { fPicker->GridMouseMove(e->position().toPoint()); }
    void leaveEvent(QEvent*) override { fPicker->GridMouseLeave(); }
    void mousePressEvent(QMouseEvent* e) override { fPicker->GridMousePress(e->position().toPoint()); }

private:
    TSelFaceForm* fPicker;
};

namespace {

// Page buttons start disabled; DrawPage enables them to suit the page.
QPushButton* PageButton(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setFlat(true);
    b->setFixedSize(24, 20);
    b->setEnabled(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

TSelFaceForm::TSelFaceForm(INoticeHost* host, TFacesConfig& config, QWidget* owner)
    : TSelFaceForm(host, config, owner, TKind{})
{
}

TSelFaceForm::TSelFaceForm(INoticeHost* host, TFacesConfig& config, QWidget* owner, TKind kind)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint), fHost(host), fConfig(config), fKind(kind)
{
    // Only the chat picker stays on top; the room picker has the room window as its owner.
    if (!kind.Room)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Build();
    fPageCount = FaceRules::PageCount(int(fConfig.FaceList.size()));
    fCurrentPage = 1;
    // ChangeColor ends in DrawPage, so the first page exists before the picker is shown.
    ChangeColor(host->UIColor());
    // Switching to another application closes the picker.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive)
            hide();
    });
}

TSelFaceForm::~TSelFaceForm() = default;

void TSelFaceForm::Build()
{
    // The window is the 417 x 225 grid at (2, 2) plus the page bar at y 230: 421 x 256 in all.
    resize(Columns * CellWidth + 5, Rows * CellHeight + 32);
    fGrid = new TFaceGrid(this);
    fGrid->move(2, 2);
    auto* bar = new QWidget(this);
    bar->setGeometry(2, Rows * CellHeight + 6, width() - 4, 24);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 2, 0);
    if (!fKind.Room) {
        spbFaceManager = new QPushButton(QStringLiteral("管理自定义表情"), bar);
        spbFaceManager->setFlat(true);
        spbFaceManager->setFocusPolicy(Qt::NoFocus);
        row->addWidget(spbFaceManager);
        connect(spbFaceManager, &QPushButton::clicked, this, [this] {
            hide();
            if (OnManageFaces)
                OnManageFaces();
        });
    }
    row->addStretch();
    lblPage = new QLabel(QStringLiteral("0/0"), bar);
    row->addWidget(lblPage);
    spbFirst = PageButton(QStringLiteral("|<"), bar);
    spbPrev = PageButton(QStringLiteral("<"), bar);
    spbNext = PageButton(QStringLiteral(">"), bar);
    spbLast = PageButton(QStringLiteral(">|"), bar);
    for (QPushButton* b : {spbFirst, spbPrev, spbNext, spbLast})
        row->addWidget(b);
    // Whatever page these pass, SetPage keeps it in range.
    connect(spbFirst, &QPushButton::clicked, this, [this] { SetPage(1); });
    connect(spbPrev, &QPushButton::clicked, this, [this] { SetPage(fCurrentPage - 1); });
    connect(spbNext, &QPushButton::clicked, this, [this] { SetPage(fCurrentPage + 1); });
    connect(spbLast, &QPushButton::clicked, this, [this] { SetPage(fPageCount); });

    pnlPreview = new QWidget(this);
    pnlPreview->setFixedSize(96, 96);
    pnlPreview->setAutoFillBackground(true);
    pnlPreview->setStyleSheet(QStringLiteral("background:white"));
    pnlPreview->move(2, 2);
    pnlPreview->hide();
    // The preview lies over the grid: the pointer goes on reaching the faces.
    pnlPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgPreview = new QLabel(pnlPreview);
    imgPreview->setScaledContents(true);

    // A top-level tool-tip window, so ShowHint places it in screen coordinates.
    HintWindow = new QLabel(this, Qt::ToolTip);
    HintWindow->setTextFormat(Qt::PlainText);
    HintWindow->setStyleSheet(QStringLiteral("background:#FFFFE1;border:1px solid black;padding-left:4px"));
    // Single shot: restarted for each newly hovered face and stopped when the pointer leaves or
    // the picker hides.
    HitTimer.setInterval(300);
    HitTimer.setSingleShot(true);
    connect(&HitTimer, &QTimer::timeout, this, &TSelFaceForm::ShowHint);
}

QWidget* TSelFaceForm::imgFaces() const
{
    return fGrid;
}

void TSelFaceForm::ChangeColor(TColor color)
{
    // Both colours are base greys tinted by the UI colour; the brush fills the page and the pen
    // outlines a highlighted cell.
    fPen = ColorizeColor(clSilver, color);
    fBrush = ColorizeColor(RGBColor(0xF8, 0xF8, 0xF8), color);
    setStyleSheet(QStringLiteral("TSelFaceForm{background:%1;border:1px solid %2}")
                      .arg(ToQColor(fBrush).name(), ToQColor(fPen).name()));
    DrawPage();
}

void TRoomFaceForm::ChangeColor(TColor color)
{
    TSelFaceForm::ChangeColor(color);
}

TRoomFaceForm::TRoomFaceForm(INoticeHost* host, TFacesConfig& config, QWidget* roomWindow)
    : TSelFaceForm(host, config, roomWindow, TKind{true})
{
}

void TSelFaceForm::PlaceAt(const QWidget* button)
{
    const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QScreen* screen = button->screen();
    // Without a screen, the work area is the rectangle from the origin to the button's bottom
    // right.
    const QRect work = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), at.bottomRight());
    move(FaceRules::PickerPlace(at, size(), work));
}

void TSelFaceForm::ResetPages()
{
    fPageCount = FaceRules::PageCount(int(fConfig.FaceList.size()));
    fCurrentPage = 1;
    DrawPage();
}

void TSelFaceForm::SetPage(int page)
{
    // With no pages the upper bound is 1, so an empty list still shows page 1; page 5 of 3 becomes
    // 3.
    fCurrentPage = qBound(1, page, qMax(1, fPageCount));
    DrawPage();
}

const TFace* TSelFaceForm::FaceAt(int position) const
{
    // Positions past the end of the list are empty cells, so drawing and clicks see no face there.
    if (position < 0 || position >= int(fConfig.FaceList.size()))
        return nullptr;
    return fConfig.FaceList[size_t(position)].Face.get();
}

void TSelFaceForm::DrawPage()
{
    const QString cacheFolder = fConfig.CacheFacesFolder();
    const QString cache = PageCacheFile(cacheFolder, fCurrentPage);
    QImage cached;
    // The cache is used only when it loads and has the grid's 417 x 225 size; otherwise all 91
    // cells are drawn and the file is written again.
    if (QFileInfo::exists(cache) && cached.load(cache) && cached.size() == fGrid->size()) {
        fPage = cached;
    } else {
        fPage = QImage(fGrid->size(), QImage::Format_RGB888);
        fPage.fill(ToQColor(fBrush));
        for (int c = 0; c < PerPage; ++c)
            DrawCell(false, c);
        QDir().mkpath(cacheFolder);
        fPage.save(cache, "BMP");
    }
    lblPage->setText(QStringLiteral("%1/%2").arg(fCurrentPage).arg(fPageCount));
    spbPrev->setEnabled(fCurrentPage > 1);
    spbNext->setEnabled(fCurrentPage < fPageCount);
    // First and Last follow Prev and Next, so all four depend on the current page alone.
    spbFirst->setEnabled(spbPrev->isEnabled());
    spbLast->setEnabled(spbNext->isEnabled());
    fGrid->update();
}

void TSelFaceForm::DrawCell(bool highlighted, int c)
{
    // Only cells 0 to 90 are drawn, and nothing before a page image exists.
    if (c < 0 || c / Columns >= Rows || fPage.isNull())
        return;
    ++fCellsDrawn;
    const QRect box = CellBox(c);
    QPainter p(&fPage);
    // The outer square covers the 3 pixel gap around the box and carries the highlight; the inner
    // box is redrawn white each time.
    const QRect outer(QPoint(box.left() - 3, box.top() - 3), QPoint(box.right() + 3, box.bottom() + 3));
    if (highlighted) {
        p.setPen(ToQColor(fPen));
        p.setBrush(ToQColor(ColorizeColor(RGBColor(0xDD, 0xDD, 0xDD), fPen)));
    } else {
        p.setPen(ToQColor(fBrush));
        p.setBrush(ToQColor(fBrush));
    }
    p.drawRect(outer.adjusted(0, 0, -1, -1));
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.setBrush(Qt::white);
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (const TFace* face = FaceAt(FacePosition(fCurrentPage, c))) {
        const QString small = SmallFile(face->FileName);
        // The 22 x 22 thumbnail is used when it exists, else the picture itself, scaled into the
        // box 4 pixels in.
        QImage picture(QFileInfo::exists(small) ? small : face->FileName);
        if (!picture.isNull())
            p.drawImage(QRect(box.left() + 4, box.top() + 4, ThumbnailSize, ThumbnailSize), picture);
    }
    fGrid->update();
}

bool TSelFaceForm::PreviewAtRight() const
{
    // On the left the panel sits at x 2, so any larger x means it was moved to the right.
    return pnlPreview->x() > 2;
}

void TSelFaceForm::GridMouseMove(const QPoint& at)
{
    const int c = CellAt(at.x(), at.y());
    // Moves inside one cell do nothing; only crossing into another cell redraws.
    if (c == fHoveredCell)
        return;
    if (fHoveredCell >= 0) {
        HitTimer.stop();
        HintWindow->hide();
        DrawCell(false, fHoveredCell);
    }
    // Points off the grid or past the end of the list give no face, which hides the preview.
    const TFace* face = c >= 0 && c < PerPage ? FaceAt(FacePosition(fCurrentPage, c)) : nullptr;
    if (face) {
        DrawCell(true, c);
        // The timer starts only when the hint has something to show: a name or shortcut that is
        // not blank.
        if (!face->Name.trimmed().isEmpty() || !face->ShortCut.trimmed().isEmpty())
            HitTimer.start();
        const bool right = FaceRules::PreviewAtRight(c, PreviewAtRight());
        // On the right the panel's right edge meets the grid's: 2 + 417 - 96 = 323.
        pnlPreview->move(right ? fGrid->x() + fGrid->width() - pnlPreview->width() : 2, 2);
        const QString previewFile = FaceRules::PreviewFile(face->FileName);
        const QImage picture(QFileInfo::exists(previewFile) ? previewFile : face->FileName);
        if (!picture.isNull()) {
            imgPreview->setGeometry(FitPreview(picture.size()));
            imgPreview->setPixmap(QPixmap::fromImage(picture));
            pnlPreview->show();
            pnlPreview->raise();
        }
    } else {
        pnlPreview->hide();
    }
    // Stored for empty cells too, so the next move redraws that cell without highlight.
    fHoveredCell = c;
}

void TSelFaceForm::ShowHint()
{
    const TFace* face = fHoveredCell >= 0 ? FaceAt(FacePosition(fCurrentPage, fHoveredCell)) : nullptr;
    if (!face || (face->Name.trimmed().isEmpty() && face->ShortCut.trimmed().isEmpty()))
        return;
    const QRect box = CellBox(fHoveredCell);
    const QString text = face->Name + QLatin1Char(' ') + face->ShortCut;
    HintWindow->setText(text);
    HintWindow->resize(HintWindow->fontMetrics().horizontalAdvance(text) + 10, 16);
    // The hint opens 5 pixels past the cell's bottom-right corner, offset by the picker's screen
    // position.
    HintWindow->move(pos() + QPoint(box.left() - 3 + CellWidth + 5, box.top() - 3 + CellHeight + 5));
    HintWindow->show();
}

void TSelFaceForm::GridMouseLeave()
{
    HitTimer.stop();
    pnlPreview->hide();
    HintWindow->hide();
}

void TSelFaceForm::GridMousePress(const QPoint& at)
{
    const int c = CellAt(at.x(), at.y());
    const int position = FacePosition(fCurrentPage, c);
    const TFace* face = c >= 0 && c < PerPage ? FaceAt(position) : nullptr;
    // The room picker closes on any press, even on an empty cell; the chat picker stays open until
    // a face is chosen.
    if (fKind.Room) {
        if (face && fTarget)
            fTarget(*face, position);
        hide();
        return;
    }
    if (!face)
        return;
    if (fTarget)
        fTarget(*face, position);
    hide();
}

void TSelFaceForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A cell still highlighted when the picker last hid is cleared before it shows again.
    if (fHoveredCell >= 0)
        DrawCell(false, fHoveredCell);
    fHoveredCell = -1;
    raise();
    activateWindow();
}

void TSelFaceForm::hideEvent(QHideEvent* event)
{
    // Stopping the timer keeps a pending hint from appearing after the picker has gone.
    HitTimer.stop();
    HintWindow->hide();
    pnlPreview->hide();
    QWidget::hideEvent(event);
}
