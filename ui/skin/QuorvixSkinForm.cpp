/*
 * Draws a skinned frameless window. SetSkin loads a skin, and Relayout, run on resize, show and
 * title or font change, rebuilds the cached frame pieces with RenderFrame and the window mask with
 * BuildWindowRegion; paintEvent only blits those pieces and the caption buttons. Mouse handling
 * goes through HitTest over the rectangles RenderFrame stores: caption buttons act on a press and
 * release on the same button, other frame parts start a system move or resize, with a manual
 * fallback. fReady and fHasSkin gate all skin drawing, so a window whose default skin failed to
 * load draws no frame.
 */
#include "ui/skin/QuorvixSkinForm.h"

#include "platform/graphics/BitmapHelpers.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/skin/ButtonFaces.h"
#include "ui/lang/QuorvixMultiLanguage.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// Shared by every form; empty means the default folder beside the program.
QString& SkinsFolderOverride()
{
    static QString folder;
    return folder;
}

// Skips empty rectangles, which arise when a skin has zero widths or the window is smaller than
// its frame.
void Copy(QPainter& p, int dx, int dy, const QImage& src, int sx, int sy, int w, int h)
{
    if (w > 0 && h > 0)
        p.drawImage(QPoint(dx, dy), src, QRect(sx, sy, w, h));
}

// Both sizes are checked because a window narrower than the caption's fixed ends gives a negative
// target width.
void Stretch(QPainter& p, const QRect& dst, const QImage& src, const QRect& srcRect)
{
    if (dst.width() > 0 && dst.height() > 0 && srcRect.width() > 0 && srcRect.height() > 0)
        p.drawImage(dst, src, srcRect);
}

}  // namespace

QString TQuorvixSkinForm::SkinsFolder()
{
    if (!SkinsFolderOverride().isEmpty())
        return SkinsFolderOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Skins"));
}

void TQuorvixSkinForm::SetSkinsFolder(const QString& folder)
{
    SkinsFolderOverride() = folder;
}

// fReady stays false while the default skin loads, so SetSkin's Relayout is skipped and the single
// Relayout at the end draws the first frame.
TQuorvixSkinForm::TQuorvixSkinForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setMouseTracking(true);
    // Every 500 ms while a caption button is hovered, ResetButtonHover checks whether the cursor
    // is still on it.
    fHoverTimer.setInterval(500);
    connect(&fHoverTimer, &QTimer::timeout, this, &TQuorvixSkinForm::ResetButtonHover);
    try {
        SetSkin(QStringLiteral("qx"));
    } catch (const TSkinError& e) {
        // The window still opens, plain, and says which folder to mend.
        fSkinError = e.Message();
        qWarning("%s", qPrintable(fSkinError));
    }
    fReady = true;
    fLanguage = std::make_unique<TQuorvixMultiLanguage>(this);
    Relayout();
}

TQuorvixSkinForm::~TQuorvixSkinForm()
{
    // Drawing and hover handling return early for events delivered during teardown.
    fReady = false;
}

void TQuorvixSkinForm::ApplyLanguage(const QString& fileName)
{
    fLanguage->LoadFromFile(fileName);
    // The caption band holds the title text, so it is redrawn after the language loads.
    RenderFrame();
    update();
}

QString TQuorvixSkinForm::Language() const
{
    // fLanguage is created near the constructor's end, hence the check.
    return fLanguage ? fLanguage->Language() : QString();
}

void TQuorvixSkinForm::SetSkin(const QString& skinName)
{
    // Load builds into a local, so if it throws none of the assignments below run.
    TQuorvixSkin loaded = TQuorvixSkin::Load(QDir(SkinsFolder()).filePath(skinName));
    fSkin = std::move(loaded);
    fSkinName = skinName;
    fHasSkin = true;
    fSkinError.clear();
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ToQColor(fSkin.TextColor));
    pal.setColor(QPalette::Window, ToQColor(fSkin.FormColor));
    setPalette(pal);
    setAutoFillBackground(true);
    // Contents margins equal the frame thicknesses, so child layouts stay inside the drawn frame.
    setContentsMargins(fSkin.L, fSkin.T, fSkin.R, fSkin.B);
    Relayout();
}

void TQuorvixSkinForm::SetSizeable(bool value)
{
    fSizeable = value;
    Relayout();
}

void TQuorvixSkinForm::SetCustomCaption(const QString& caption)
{
    fCustomCaption = caption;
    Relayout();
}

void TQuorvixSkinForm::Relayout()
{
    // Skipped during construction and when no skin has loaded.
    if (!fReady || !fHasSkin)
        return;
    RenderFrame();
    // The mask depends on the window size, so it is rebuilt with the frame images.
    setMask(BuildWindowRegion());
    // Largest size: the work area (or the whole screen) around the frame.
    if (QScreen* screen = this->screen()) {
        const QRect area = fFullScreenMaximize ? screen->geometry() : screen->availableGeometry();
        setMaximumSize(area.size());
    }
    update();
}

// Corners and the fixed caption and bottom ends come from the active bitmap halves with the key
// colour cut out; the straight runs between them and the client area are added as plain
// rectangles. The QRect corner points are inclusive, hence the -1 on right and bottom.
QRegion TQuorvixSkinForm::BuildWindowRegion() const
{
    if (!fReady || !fHasSkin)
        return QRegion();
    const TQuorvixSkin& s = fSkin;
    const int CW = width(), CH = height(), L = s.L, T = s.T, R = s.R, B = s.B;
    const TColor key = s.TransparentColor;
    QRegion r;
    r += CreateRegionFromBitmap(0, 0, s.ActiveLeft, key);
    if (s.LeftCaptionWidth > 0)
        r += CreateRegionFromBitmap(L, 0, s.ActiveCaption.copy(0, 0, s.LeftCaptionWidth, s.ActiveCaption.height()), key);
    // The caption middle starts at CaptionTop, so rows above it belong to the window only where
    // the corner and caption-end bitmaps are opaque.
    r += QRect(QPoint(L + s.LeftCaptionWidth, s.CaptionTop), QPoint(CW - R - s.RightCaptionWidth - 1, T - 1));
    if (s.RightCaptionWidth > 0)
        r += CreateRegionFromBitmap(CW - R - s.ActiveCaption.width(), 0, s.ActiveCaption, key);
    r += CreateRegionFromBitmap(CW - R, 0, s.ActiveRight, key);
    r += QRect(QPoint(0, T), QPoint(L - 1, CH - B - 1));
    // Bottom corners reuse the full side halves, aligned to the window's bottom.
    r += CreateRegionFromBitmap(0, CH - s.ActiveLeft.height(), s.ActiveLeft, key);
    r += QRect(QPoint(CW - R, T), QPoint(CW - 1, CH - B - 1));
    r += CreateRegionFromBitmap(CW - R, CH - s.ActiveRight.height(), s.ActiveRight, key);
    if (s.LeftBottomWidth > 0)
        r += CreateRegionFromBitmap(L, CH - B, s.ActiveBottom, key);
    if (s.RightBottomWidth > 0)
        r += CreateRegionFromBitmap(CW - R - s.ActiveBottom.width(), CH - B, s.ActiveBottom, key);
    r += QRect(QPoint(L + s.LeftBottomWidth, CH - B), QPoint(CW - R - s.RightBottomWidth - 1, CH - 1));
    r += QRect(QPoint(L, T), QPoint(CW - R - 1, CH - B - 1));
    return r;
}

// Frames 3 to 5 of the button strips and the second half of each frame bitmap give the inactive
// look, used only when the skin allows it.
int TQuorvixSkinForm::FrameBase() const
{
    return (isActiveWindow() || !fSkin.AllowDeactivateSkin) ? 0 : 3;
}

void TQuorvixSkinForm::RenderFrame()
{
    if (!fReady || !fHasSkin)
        return;
    const TQuorvixSkin& s = fSkin;
    const int CW = width(), CH = height(), L = s.L, T = s.T, R = s.R, B = s.B;
    // State 1 picks the second, inactive half of each frame bitmap.
    const int state = FrameBase() == 0 ? 0 : 1;

    // qMax keeps each image non-null when the window or the skin gives a zero size.
    fCaptionBand = QImage(qMax(CW, 1), qMax(T, 1), QImage::Format_RGB888);
    fCaptionBand.fill(Qt::black);
    {
        QPainter p(&fCaptionBand);
        // Example: with L = 8 and the inactive state, the corner comes from x 8 to 15 of BmpLeft.
        Copy(p, 0, 0, s.BmpLeft, state * L, 0, L, T);
        if (s.LeftCaptionWidth > 0)
            Copy(p, L, 0, s.BmpCaption, 0, state * T, s.LeftCaptionWidth, T);
        // The bitmap's middle part, between its fixed left and right ends, is stretched over the
        // window's remaining width.
        Stretch(p, QRect(L + s.LeftCaptionWidth, 0, CW - R - s.RightCaptionWidth - L - s.LeftCaptionWidth, T),
                s.BmpCaption,
                QRect(s.LeftCaptionWidth, state * T, s.BmpCaption.width() - s.RightCaptionWidth - s.LeftCaptionWidth, T));
        Copy(p, CW - R, 0, s.BmpRight, state * R, 0, R, T);
        if (s.RightCaptionWidth > 0)
            Copy(p, CW - R - s.RightCaptionWidth, 0, s.BmpCaption, s.BmpCaption.width() - s.RightCaptionWidth,
                 state * T, s.RightCaptionWidth, T);
        // fIconRect is stored for HitTest, which can treat the icon apart from the caption.
        p.drawImage(s.ImageIconLeft, s.ImageIconTop, WithoutKeyColor(s.BmpIcon, s.TransparentColor));
        fIconRect = QRect(s.ImageIconLeft, s.ImageIconTop, s.BmpIcon.width(), s.BmpIcon.height());

        // Caption text in the form's face at the skin's size, shortened to its room.
        QFont f = font();
        f.setPointSize(qMax(s.CaptionFontSize, 1));
        const QFontMetrics fm(f);
        QString text = fCustomCaption.trimmed().isEmpty() ? windowTitle() : fCustomCaption;
        // Text room ends where the minimise button starts, less 2 pixels; e.g. a 400-wide window
        // with MinBtnRight 60, 16-pixel frames and CaptionTextLeft 30 leaves 292.
        const int room = CW - s.MinBtnRight - s.MinFrame.width() - s.CaptionTextLeft - 2;
        // Each pass drops one character before a trailing "...", so an over-long "abcdefg" becomes
        // "abcdef...", then "abcde...", until it fits; texts shorter than four characters lose
        // characters with no ellipsis added.
        while (!text.isEmpty() && fm.horizontalAdvance(text) > room) {
            if (text.size() < 4) {
                text.chop(1);
            } else {
                if (text.endsWith(QLatin1String("...")))
                    text.chop(3);
                text.chop(1);
                if (text.size() && text.back().isHighSurrogate())
                    text.chop(1);  // never split a character
                text += QLatin1String("...");
            }
        }
        fShownCaption = text;
        if (!text.isEmpty()) {
            p.setFont(f);
            p.setPen(ToQColor(isActiveWindow() ? s.CaptionActiveColor : s.CaptionDeActiveColor));
            // Example: T = 30, font size 9 and CaptionTop 6 give (30 - 9) / 2 - 1 + 3 = 12.
            const int top = (T - s.CaptionFontSize) / 2 - 1 + s.CaptionTop / 2;
            const QRect box(s.CaptionTextLeft, top, qMax(fm.horizontalAdvance(text), room), fm.height());
            // The clip keeps glyphs from spilling outside the box.
            p.setClipRect(box);
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    // The drag area starts 4 pixels below CaptionTop and spans the caption between the side edges.
    fCaptionRect = QRect(QPoint(L, s.CaptionTop + 4), QPoint(CW - R - 1, T - 1));
    // Tool windows get no close button; the empty rectangle also makes HasClose false in
    // HitGeometry and skips drawing it.
    const bool toolWindow = (windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
    fCloseRect = toolWindow ? QRect()
                            : QRect(CW - s.CloseBtnRight - s.CloseFrame.width(), s.CloseBtnTop,
                                    s.CloseFrame.width(), s.CloseFrame.height());
    if (fSizeable) {
        fMaxRect = QRect(CW - s.MaxAndRestoreBtnRight - s.MaxFrame.width(), s.MaxAndRestoreBtnTop,
                         s.MaxFrame.width(), s.MaxFrame.height());
        fMinRect = QRect(CW - s.MinBtnRight - s.MinFrame.width(), s.MinBtnTop, s.MinFrame.width(),
                         s.MinFrame.height());
    }

    // Side edges cover everything below the caption: the bitmap row at y = T is stretched down,
    // then its last B rows are copied over the lower end.
    const int edgeH = qMax(CH - T, 1);
    fLeftEdge = QImage(qMax(L, 1), edgeH, QImage::Format_RGB888);
    fRightEdge = QImage(qMax(R, 1), edgeH, QImage::Format_RGB888);
    {
        QPainter p(&fLeftEdge);
        Stretch(p, QRect(0, 0, L, CH - T), s.BmpLeft, QRect(state * L, T, L, 1));
        Copy(p, 0, CH - T - B, s.BmpLeft, state * L, s.BmpLeft.height() - B, L, B);
    }
    {
        QPainter p(&fRightEdge);
        Stretch(p, QRect(0, 0, R, CH - T - B), s.BmpRight, QRect(state * R, T, R, 1));
        Copy(p, 0, CH - T - B, s.BmpRight, state * R, s.BmpRight.height() - B, R, B);
    }
    // The bottom band sits between the side edges, so its width excludes L and R; its middle
    // stretches a single column of BmpBottom.
    const int bottomW = qMax(CW - L - R, 1);
    fBottomBand = QImage(bottomW, qMax(B, 1), QImage::Format_RGB888);
    {
        QPainter p(&fBottomBand);
        if (s.LeftBottomWidth > 0)
            Copy(p, 0, 0, s.BmpBottom, 0, state * B, s.LeftBottomWidth, B);
        Stretch(p, QRect(s.LeftBottomWidth, 0, CW - L - R - s.LeftBottomWidth - s.RightBottomWidth, B), s.BmpBottom,
                QRect(s.LeftBottomWidth, state * B, 1, B));
        if (s.RightBottomWidth > 0)
            Copy(p, CW - L - R - s.RightBottomWidth, 0, s.BmpBottom, s.BmpBottom.width() - s.RightBottomWidth,
                 state * B, s.RightBottomWidth, B);
    }
}

// Built from the rectangles RenderFrame last stored, so hit tests match the frame as last drawn.
TSkinHitGeometry TQuorvixSkinForm::HitGeometry() const
{
    TSkinHitGeometry g;
    g.CW = width();
    g.CH = height();
    g.L = fSkin.L;
    g.R = fSkin.R;
    g.B = fSkin.B;
    g.CaptionTop = fSkin.CaptionTop;
    g.Icon = fIconRect;
    g.CaptionRect = fCaptionRect;
    g.MinRect = fMinRect;
    g.MaxRect = fMaxRect;
    g.CloseRect = fCloseRect;
    g.Sizeable = fSizeable;
    g.HasClose = !fCloseRect.isEmpty();
    return g;
}

QRect TQuorvixSkinForm::ButtonRect(TSkinHit button) const
{
    switch (button) {
    case TSkinHit::MinButton: return fMinRect;
    case TSkinHit::MaxButton: return fMaxRect;
    case TSkinHit::CloseButton: return fCloseRect;
    default: return QRect();
    }
}

// Pressed wins over hover; e.g. a hovered button in an inactive window whose skin allows
// deactivation shows frame 3 + 2 = 5.
int TQuorvixSkinForm::ButtonFrame(TSkinHit button) const
{
    if (fPressed == button)
        return FrameBase() + 1;
    if (fHover == button)
        return FrameBase() + 2;
    return FrameBase();
}

void TQuorvixSkinForm::paintEvent(QPaintEvent*)
{
    if (!fReady || !fHasSkin)
        return;
    QPainter p(this);
    const TQuorvixSkin& s = fSkin;
    p.drawImage(0, 0, fCaptionBand);
    p.drawImage(0, s.T, fLeftEdge);
    p.drawImage(width() - s.R, s.T, fRightEdge);
    p.drawImage(s.L, height() - s.B, fBottomBand);
    // Takes the frame-th slice of the strip; an empty rectangle, such as the close button of a
    // tool window, draws nothing.
    auto drawButton = [&](TSkinHit b, const QImage& strip, QSize frame) {
        const QRect r = ButtonRect(b);
        if (!r.isEmpty())
            p.drawImage(r.topLeft(), strip, QRect(ButtonFrame(b) * frame.width(), 0, frame.width(), frame.height()));
    };
    drawButton(TSkinHit::CloseButton, s.BmpClose, s.CloseFrame);
    if (fSizeable) {
        // While maximised, the restore strip fills the maximise slot with the same frame size.
        drawButton(TSkinHit::MaxButton, isMaximized() ? s.BmpRestore : s.BmpMax, s.MaxFrame);
        drawButton(TSkinHit::MinButton, s.BmpMin, s.MinFrame);
    }
}

void TQuorvixSkinForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Every resize rebuilds the frame images and the mask, since both depend on the size.
    Relayout();
}

void TQuorvixSkinForm::showEvent(QShowEvent* e)
{
    // A hidden window gets its pending resize only now.
    QWidget::showEvent(e);
    Relayout();
    // Buttons made after the window's last colour change get their faces now.
    ButtonFaces::GiveSkinFacesToButtons(*this, fButtonColor, true);
}

void TQuorvixSkinForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Title and font both shape the caption text, so the caption band must be redrawn.
    if (e->type() == QEvent::WindowTitleChange || e->type() == QEvent::FontChange)
        Relayout();
}

void TQuorvixSkinForm::mousePressEvent(QMouseEvent* e)
{
    // Other buttons, and any press on a window without a skin, go to the default handling.
    if (!fReady || !fHasSkin || e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const TSkinHit hit = HitTest(e->position().toPoint());
    switch (hit) {
    case TSkinHit::MinButton:
    case TSkinHit::MaxButton:
    case TSkinHit::CloseButton:
        // A press only marks the button and redraws it; the action waits for the release.
        fPressed = hit;
        update(ButtonRect(hit));
        return;
    case TSkinHit::Client:
        QWidget::mousePressEvent(e);
        return;
    default:
        break;
    }
    // Move or size: the window system does it where it can, else we follow the mouse.
    QWindow* w = windowHandle();
    bool started = false;
    if (w) {
        if (hit == TSkinHit::Caption) {
            // startSystemMove and startSystemResize return false where the platform does not offer
            // them, which leads to the manual fallback.
            started = w->startSystemMove();
        } else {
            Qt::Edges edges;
            if (hit == TSkinHit::Left || hit == TSkinHit::TopLeft || hit == TSkinHit::BottomLeft) edges |= Qt::LeftEdge;
            if (hit == TSkinHit::Right || hit == TSkinHit::TopRight || hit == TSkinHit::BottomRight) edges |= Qt::RightEdge;
            if (hit == TSkinHit::Top || hit == TSkinHit::TopLeft || hit == TSkinHit::TopRight) edges |= Qt::TopEdge;
            if (hit == TSkinHit::Bottom || hit == TSkinHit::BottomLeft || hit == TSkinHit::BottomRight) edges |= Qt::BottomEdge;
            started = w->startSystemResize(edges);
        }
    }
    // The saved start point and geometry let each move apply the total mouse offset to the
    // original geometry.
    if (!started) {
        fDragHit = hit;
        fDragStart = e->globalPosition().toPoint();
        fDragGeometry = geometry();
    }
}

void TQuorvixSkinForm::mouseMoveEvent(QMouseEvent* e)
{
    // During a manual drag every move changes the geometry, and hover handling is skipped.
    if (fDragHit != TSkinHit::Client && (e->buttons() & Qt::LeftButton)) {
        const QPoint d = e->globalPosition().toPoint() - fDragStart;
        QRect g = fDragGeometry;
        switch (fDragHit) {
        // Example: start at (100,100), mouse now at (130,90): Caption moves the window by
        // (30,-10), Right widens it by 30.
        case TSkinHit::Caption: g.translate(d); break;
        case TSkinHit::Left: g.setLeft(g.left() + d.x()); break;
        case TSkinHit::Right: g.setRight(g.right() + d.x()); break;
        case TSkinHit::Top: g.setTop(g.top() + d.y()); break;
        case TSkinHit::Bottom: g.setBottom(g.bottom() + d.y()); break;
        case TSkinHit::TopLeft: g.setTopLeft(g.topLeft() + d); break;
        case TSkinHit::TopRight: g.setTopRight(g.topRight() + d); break;
        case TSkinHit::BottomLeft: g.setBottomLeft(g.bottomLeft() + d); break;
        case TSkinHit::BottomRight: g.setBottomRight(g.bottomRight() + d); break;
        default: break;
        }
        setGeometry(g);
        return;
    }
    if (!fReady || !fHasSkin)
        return;
    const TSkinHit hit = HitTest(e->position().toPoint());
    const bool isButton = hit == TSkinHit::MinButton || hit == TSkinHit::MaxButton || hit == TSkinHit::CloseButton;
    // Only caption buttons count as hover; anything else is stored as Client.
    const TSkinHit hover = isButton ? hit : TSkinHit::Client;
    if (hover != fHover) {
        fHover = hover;
        update();
        if (isButton)
            fHoverTimer.start();
        else
            fHoverTimer.stop();
    }
    QWidget::mouseMoveEvent(e);
}

void TQuorvixSkinForm::mouseReleaseEvent(QMouseEvent* e)
{
    // Any release ends a manual drag, whichever mouse button it comes from.
    fDragHit = TSkinHit::Client;
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    const TSkinHit pressed = fPressed;
    fPressed = TSkinHit::Client;
    if (pressed == TSkinHit::Client) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    update();
    // A button acts only when the press and the release were both on it.
    if (HitTest(e->position().toPoint()) != pressed)
        return;
    if (pressed == TSkinHit::MinButton)
        showMinimized();
    else if (pressed == TSkinHit::MaxButton) {
        // While minimised the maximise button does nothing; while maximised it restores.
        if (isMaximized())
            showNormal();
        else if (!isMinimized())
            showMaximized();
    } else if (pressed == TSkinHit::CloseButton)
        close();
}

void TQuorvixSkinForm::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    ResetButtonHover();
}

void TQuorvixSkinForm::ResetButtonHover()
{
    // Hover is cleared only once the cursor has left the button or the widget; otherwise the timer
    // keeps checking.
    if (!fReady || fHover == TSkinHit::Client)
        return;
    if (!ButtonRect(fHover).contains(mapFromGlobal(QCursor::pos())) || !underMouse()) {
        fHover = TSkinHit::Client;
        fHoverTimer.stop();
        update();
    }
}

void TQuorvixSkinForm::ChangeControlsColor(TColor color)
{
    // findChildren searches the whole child tree, so the window() test leaves out controls of
    // nested top-level windows.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->window() != this || qobject_cast<TQuorvixButton*>(w))
            continue;
        if (auto* control = dynamic_cast<IQuorvixUIColor*>(w))
            control->ChangeColor(color);
    }
}

void TQuorvixSkinForm::ChangeColor(TColor color)
{
    if (fSkin.AllowChangeFormColor) {
        // Each call tints the current FormColor, the result of any earlier call, not the value
        // read from the skin.
        fSkin.FormColor = ColorizeColor(fSkin.FormColor, color);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ToQColor(fSkin.FormColor));
        setPalette(pal);
    }
    // ColorizeBitmap changes the loaded bitmaps in place, so each later call starts from the
    // tinted images.
    if (fSkin.AllowChangeSkinColor && fReady && fHasSkin) {
        // The key colour stays the key colour, so the frame keeps its shape.
        for (QImage* img : {&fSkin.BmpLeft, &fSkin.BmpCaption, &fSkin.BmpRight, &fSkin.BmpBottom, &fSkin.BmpClose,
                            &fSkin.BmpMin, &fSkin.BmpMax, &fSkin.BmpRestore})
            ColorizeBitmap(*img, color, fSkin.TransparentColor);
        RenderFrame();
        update();
    }
    // Stored so showEvent can give faces to buttons created after this call.
    fButtonColor = color;
    ButtonFaces::GiveSkinFacesToButtons(*this, color);
}
