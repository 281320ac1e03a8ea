/*
 * Runs a full-screen capture on a frozen picture of the primary screen. Open takes the picture,
 * either directly or later through the desktop portal on Wayland, and Show then builds the window
 * or reports the failure; one static pointer keeps it to one window at a time. Mouse and key
 * events drive a TScreenSelection, and each event records the frame region before the change so
 * only the old and new frame pixels are repainted. The selection, in window pixels, is scaled by
 * the device pixel ratio to cut from the frozen picture, which goes to the clipboard and the
 * deliver callback, or to a bitmap file. Closing releases the keyboard, clears the pointer and
 * deletes the window later; the destructor resumes automatic busy.
 */
#include "chat/capture/CopyScreenForm.h"
#include "chat/capture/PortalScreenshot.h"

#include "engine/core/QuorvixClient.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/TickCount.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

namespace {

// A function-local static, so it exists before first use; as a QPointer it turns null when the
// window is destroyed, so Instance never hands out a deleted window.
QPointer<TCopyScreenForm>& TheCaptureForm()
{
    static QPointer<TCopyScreenForm> form;
    return form;
}

// Draws the selection frame by inverting what is under it.
class TInvertingCanvas : public ISelectionCanvas {
public:
    explicit TInvertingCanvas(QPainter& p) : fPainter(p) {}
    // Under the RasterOp_NotDestination mode that paintEvent sets, the fill colour does not
    // matter: every covered pixel is inverted. The width x2 - x1 leaves out column x2.
    void Rectangle(int x1, int y1, int x2, int y2) override { fPainter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), Qt::white); }
    void Line(int x1, int y1, int x2, int y2) override
    {
        // Equal x means vertical; anything else is drawn as a horizontal line at y1. The end point
        // is left out, e.g. (5,10)-(5,20) covers y 10 to 19.
        if (x1 == x2)
            fPainter.fillRect(QRect(x1, std::min(y1, y2), 1, std::abs(y2 - y1)), Qt::white);
        else
            fPainter.fillRect(QRect(std::min(x1, x2), y1, std::abs(x2 - x1), 1), Qt::white);
    }
    void InvertPixel(int x, int y) override { fPainter.fillRect(QRect(x, y, 1, 1), Qt::white); }

private:
    QPainter& fPainter;
};

// Opposite corners share a diagonal cursor; gOutside and any other grip fall back to the arrow.
Qt::CursorShape CursorFor(TScreenSelection::TGrip g)
{
    switch (g) {
    case TScreenSelection::gTopLeft:
    case TScreenSelection::gBottomRight:
        return Qt::SizeFDiagCursor;
    case TScreenSelection::gTopRight:
    case TScreenSelection::gBottomLeft:
        return Qt::SizeBDiagCursor;
    case TScreenSelection::gLeft:
    case TScreenSelection::gRight:
        return Qt::SizeHorCursor;
    case TScreenSelection::gTop:
    case TScreenSelection::gBottom:
        return Qt::SizeVerCursor;
    case TScreenSelection::gInside:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Mouse tracking lets moves over the label reach the form's event filter with no button held, so
// the panel can dodge the mouse.
QLabel* InfoLabel(QWidget* panel, int top, const QString& text)
{
    auto* l = new QLabel(text, panel);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:#263D9B"));  // 10173734 as a window colour
    l->setGeometry(8, top, 285, 16);
    l->setMouseTracking(true);
    return l;
}

}  // namespace

TCopyScreenForm* TCopyScreenForm::Instance() { return TheCaptureForm().data(); }

TCopyScreenForm* TCopyScreenForm::Open(TQuorvixClient* client, QObject* owner, TDeliver deliver, TColor mainColor)
{
    // Set while a portal request is in flight: no window exists yet, so TheCaptureForm alone would
    // not stop a second request.
    static bool waiting = false;
    if (TheCaptureForm() || waiting)
        return nullptr;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The desktop takes the picture and answers later; the window opens then.
        waiting = true;
        // The portal answers later; by then client or owner may be gone, and Show then gets null,
        // so auto-busy is not suspended and the picture goes to the clipboard only.
        QPointer<TQuorvixClient> keptClient(client);
        QPointer<QObject> keptOwner(owner);
        GrabThroughPortal(QDBusConnection::sessionBus(), qApp,
                          [=, deliver = std::move(deliver)](const TScreenGrab& grab) mutable {
                              waiting = false;
                              Show(grab, keptClient.data(), keptOwner.data(), std::move(deliver), mainColor);
                          });
        return nullptr;
    }
    // The grab comes before the window shows, so the window is not in it.
    return Show(GrabPrimaryScreen(), client, owner, std::move(deliver), mainColor);
}

TCopyScreenForm* TCopyScreenForm::Show(const TScreenGrab& grab, TQuorvixClient* client, QObject* owner, TDeliver deliver,
                                       TColor mainColor)
{
    // A null image means the grab failed. The box is opened modelessly and deletes itself, so the
    // caller does not wait on it.
    if (grab.Image.isNull()) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("错误"),
                                    QStringLiteral("无法截取屏幕：") + grab.Error);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return nullptr;
    }
    auto* form = new TCopyScreenForm(grab, client, owner, std::move(deliver), mainColor);
    form->show();
    return form;
}

// A non-positive ratio counts as 1. The selection is bounded by the picture's size in window
// pixels, e.g. 3840x2160 at ratio 2 gives 1920x1080.
TCopyScreenForm::TCopyScreenForm(const TScreenGrab& grab, TQuorvixClient* client, QObject* owner, TDeliver deliver,
                                 TColor mainColor)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      fScreen(grab.Image),
      fRatio(grab.DevicePixelRatio > 0 ? grab.DevicePixelRatio : 1),
      fSelection(QSize(qRound(grab.Image.width() / fRatio), qRound(grab.Image.height() / fRatio))),
      fClient(client),
      fOwner(owner),
      fHasOwner(owner != nullptr),
      fDeliver(std::move(deliver))
{
    // Set at construction, so Open refuses a second capture from this point on.
    TheCaptureForm() = this;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Automatic busy would see a full-screen window; held off in memory only,
    // so the stored option is never touched.
    if (fClient)
        fClient->SuspendAutoBusy();

    PnlInfo = new QWidget(this);
    PnlInfo->setGeometry(8, 8, 297, 99);
    PnlInfo->setAutoFillBackground(true);
    QPalette pal = PnlInfo->palette();
    pal.setColor(QPalette::Window, ToQColor(ColorizeColor(14211288, mainColor)));
    PnlInfo->setPalette(pal);
    PnlInfo->setMouseTracking(true);
    // The panel and its labels forward their mouse moves through eventFilter, so the panel moves
    // away even when the mouse is over a child.
    PnlInfo->installEventFilter(this);
    LblRGB = InfoLabel(PnlInfo, 8, QStringLiteral("当前像素RGB值（255、255、255）"));
    LblActionInfo = InfoLabel(PnlInfo, 32, QStringLiteral("按住鼠标左键不放选择截取范围"));
    LblCancelInfo = InfoLabel(PnlInfo, 56, QStringLiteral("按鼠标右键退出"));
    QLabel* esc = InfoLabel(PnlInfo, 80, QStringLiteral("按ESC键退出"));
    for (QLabel* l : {LblRGB, LblActionInfo, LblCancelInfo, esc})
        l->installEventFilter(this);

    // The picture's size in window pixels is used only when there is no primary screen; otherwise
    // the window covers the screen's geometry.
    QRect place(QPoint(0, 0), QSize(qRound(fScreen.width() / fRatio), qRound(fScreen.height() / fRatio)));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        place = screen->geometry();
    setGeometry(place);
}

// Pairs with the constructor's SuspendAutoBusy; fClient is a QPointer, so a client already
// destroyed is skipped.
TCopyScreenForm::~TCopyScreenForm()
{
    if (fClient)
        fClient->ResumeAutoBusy();
    if (TheCaptureForm() == this)
        TheCaptureForm() = nullptr;
}

void TCopyScreenForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    activateWindow();
    setFocus();
    // Esc, Space, Enter and F5 reach the capture whatever has the focus.
    grabKeyboard();
}

// A ring six pixels wide centred on the outline, e.g. a Rect of 100x50 at (10,10) gives 106x56 at
// (7,7) minus 94x44 at (13,13). When the selection is too small for an inner rectangle, the whole
// grown rectangle is taken.
QRegion TCopyScreenForm::FrameRegion() const
{
    if (fSelection.State() == TScreenSelection::NoSelection)
        return QRegion();
    // The frame's handles reach two pixels either side of the outline.
    constexpr int reach = 3;
    const QRect r = fSelection.Rect().adjusted(0, 0, 1, 1);  // the outline's right and bottom lines too
    QRegion band(r.adjusted(-reach, -reach, reach, reach));
    const QRect inner = r.adjusted(reach, reach, -reach, -reach);
    if (inner.isValid())
        band -= QRegion(inner);
    return band;
}

void TCopyScreenForm::UpdateFrame(const QRegion& before)
{
    // before must be read by the caller before the selection changes; without it the old frame's
    // inverted pixels would stay on screen.
    update(before + FrameRegion());
}

void TCopyScreenForm::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Only what changed is drawn again: on a large screen a whole repaint per
    // mouse step would lag behind the mouse.
    for (const QRect& r : e->region()) {
        // Each dirty rectangle is scaled into the frozen picture, e.g. at ratio 1.5 the rect
        // (10,10,20,20) reads (15,15,30,30).
        const QRectF source(r.x() * fRatio, r.y() * fRatio, r.width() * fRatio, r.height() * fRatio);
        p.drawImage(QRectF(r), fScreen, source);
    }
    if (fSelection.State() == TScreenSelection::NoSelection)
        return;
    // The frame inverts what is under it on screen only; the frozen picture stays clean.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    TInvertingCanvas canvas(p);
    // The frame is drawn whole each time, but the painter is clipped to the repainted region, so
    // only pixels just restored from the picture get inverted again.
    DrawSelectionFrame(canvas, fSelection.Left(), fSelection.Top(), fSelection.Right(), fSelection.Bottom());
}

void TCopyScreenForm::SetHints(const QString& action, const QString& cancel)
{
    LblActionInfo->setText(action);
    LblCancelInfo->setText(cancel);
}

void TCopyScreenForm::mousePressEvent(QMouseEvent* e)
{
    // Read before any change so UpdateFrame also clears where the frame was.
    const QRegion before = FrameRegion();
    // The right button cancels one step: it drops a selection, or closes the window when there is
    // none.
    if (e->button() == Qt::RightButton) {
        CancelSelection();
        return;
    }
    const bool starting = fSelection.State() == TScreenSelection::NoSelection;
    fSelection.Press(e->position().toPoint());
    // The hints change only on the press that starts a selection, not on one that grabs a grip of
    // an existing one.
    if (starting)
        SetHints(QStringLiteral("松开鼠标左键以确定最终截取范围"), QStringLiteral("按鼠标右键取消当前选区"));
    UpdateFrame(before);
}

void TCopyScreenForm::mouseMoveEvent(QMouseEvent* e)
{
    const QRegion before = FrameRegion();
    const QPoint pos = e->position().toPoint();
    // The panel is moved before the selection, so the mouse stops covering it.
    if (PnlInfo->geometry().contains(pos, true))
        PnlInfoMouseMove(pos);
    fSelection.Move(pos);
    if (fSelection.State() == TScreenSelection::Selected)
        setCursor(fSelection.Dragging() ? cursor().shape() : CursorFor(fSelection.Grip()));
    else
        setCursor(Qt::CrossCursor);
    ShowReadout(pos);
    UpdateFrame(before);
}

void TCopyScreenForm::mouseReleaseEvent(QMouseEvent*)
{
    const QRegion before = FrameRegion();
    const bool selecting = fSelection.State() == TScreenSelection::Selecting;
    fSelection.Release();
    // The hints switch only when a selection has just been drawn, not after moving or resizing
    // one.
    if (selecting)
        SetHints(QStringLiteral("按空格/回车/双击左键发送当前选区的图像"),
                 QStringLiteral("按鼠标右键取消当前选区，F5 = 另存为图像文件..."));
    UpdateFrame(before);
}

void TCopyScreenForm::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && fSelection.State() == TScreenSelection::Selected) {
        // A selection that Usable rejects is cancelled instead of sent.
        if (fSelection.Usable())
            SendSelection();
        else
            CancelSelection();
    }
}

void TCopyScreenForm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        CancelSelection();
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (fSelection.State() == TScreenSelection::Selected) {
            if (fSelection.Usable())
                SendSelection();
            else
                CancelSelection();
        }
        break;
    case Qt::Key_F5:
        // F5 asks only for a Usable selection, whatever its state.
        if (fSelection.Usable())
            SaveSelectionAs();
        break;
    // Other keys go to QWidget and are not accepted here.
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

bool TCopyScreenForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Positions are mapped from the watched child into form coordinates before use.
        const QPoint pos = w->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
        PnlInfoMouseMove(pos);
        // Returning true keeps the move from reaching the child.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TCopyScreenForm::PnlInfoMouseMove(QPoint formPos)
{
    // The strict-interior test means the panel moves only once the mouse is inside it, not on its
    // edge.
    if (!PnlInfo->geometry().contains(formPos, true))
        return;
    // It jumps between the two upper corners, out of the way of the mouse.
    const int right = width() - PnlInfo->width() - 8;
    // It toggles between x 8 and the right corner, e.g. with a width of 1920 and a panel of 297
    // the right place is 1615.
    PnlInfo->move(PnlInfo->x() == 8 ? right : 8, 8);
}

void TCopyScreenForm::ShowReadout(QPoint pos)
{
    // While drawing, or with the mouse on a grip of a finished selection, the label shows the
    // bounds and their size; otherwise it shows the pixel under the mouse.
    const bool sizing = fSelection.State() == TScreenSelection::Selecting ||
                        (fSelection.State() == TScreenSelection::Selected && fSelection.Grip() != TScreenSelection::gOutside);
    if (sizing) {
        const int l = fSelection.Left(), t = fSelection.Top(), r = fSelection.Right(), b = fSelection.Bottom();
        LblRGB->setText(QStringLiteral("当前范围[%1,%2,%3,%4], 大小: %5*%6").arg(l).arg(t).arg(r).arg(b).arg(r - l).arg(b - t));
    } else {
        // The mouse is in window pixels and the frozen picture in device pixels; points outside it
        // read as black.
        const QPoint device(qRound(pos.x() * fRatio), qRound(pos.y() * fRatio));
        const QRgb c = fScreen.valid(device) ? fScreen.pixel(device) : qRgb(0, 0, 0);
        LblRGB->setText(QStringLiteral("当前像素RGB值（%1、%2、%3）").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)));
    }
    // repaint draws the label at once instead of waiting for the event loop.
    LblRGB->repaint();
}

QImage TCopyScreenForm::SelectionImage() const
{
    // The corners are sorted, since the selection may have been dragged in any direction.
    const int l = std::min(fSelection.Left(), fSelection.Right()), r = std::max(fSelection.Left(), fSelection.Right());
    const int t = std::min(fSelection.Top(), fSelection.Bottom()), b = std::max(fSelection.Top(), fSelection.Bottom());
    // The selection is in window pixels; the frozen screen in device pixels.
    const QRect device(qRound(l * fRatio), qRound(t * fRatio), qRound((r - l) * fRatio), qRound((b - t) * fRatio));
    // Clipping keeps the copy inside the frozen picture.
    return fScreen.copy(device.intersected(fScreen.rect()));
}

void TCopyScreenForm::SendSelection()
{
    const QImage picture = SelectionImage();
    try {
        if (!picture.isNull()) {
            QGuiApplication::clipboard()->setImage(picture);
            // The clipboard always gets the picture; deliver only runs when an owner was given and
            // still exists.
            if (fHasOwner && fOwner && fDeliver)
                fDeliver(picture);
        }
    } catch (...) {
        // The window closes all the same.
    }
    close();
}

void TCopyScreenForm::SaveSelectionAs()
{
    const QImage picture = SelectionImage();
    const QString proposed = QStringLiteral("SC") + QString::number(TickCount()) + QStringLiteral(".BMP");
    // The hook answers synchronously, so no dialog opens and the keyboard grab stays.
    if (ChooseSaveFile) {
        const QString file = ChooseSaveFile(proposed);
        if (!file.isEmpty())
            SaveTo(picture, file);
        return;
    }
    // The grab is released so the dialog can receive keys.
    releaseKeyboard();
    auto* dialog = new QFileDialog(this, QStringLiteral("另存为"), proposed, QStringLiteral("Bitmaps (*.bmp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    QPointer<TCopyScreenForm> self(this);
    // Tied to this as context, so the connection ends if the form is destroyed first.
    connect(dialog, &QFileDialog::fileSelected, this, [this, picture](const QString& file) { SaveTo(picture, file); });
    // The self QPointer keeps a destroyed form from being told to grab the keyboard again.
    connect(dialog, &QDialog::finished, this, [self] {
        if (self)
            self->grabKeyboard();
    });
    dialog->open();
}

void TCopyScreenForm::SaveTo(const QImage& picture, const QString& fileName)
{
    // The file is removed first, so an old file is not left in place when saving fails.
    QFile::remove(fileName);
    if (!picture.save(fileName, "BMP")) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("错误"),
                                    QStringLiteral("无法保存图像文件：") + fileName, QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void TCopyScreenForm::CancelSelection()
{
    // Cancel returning true means a selection was dropped; the window stays open with the starting
    // hints. Otherwise there was nothing to drop and the window closes.
    if (fSelection.Cancel()) {
        SetHints(QStringLiteral("按住鼠标左键不放选择截取范围"), QStringLiteral("按鼠标右键退出"));
        update();
        return;
    }
    close();
}

void TCopyScreenForm::closeEvent(QCloseEvent* e)
{
    e->accept();
    // The keyboard is released before hiding so the grab cannot outlive the window.
    releaseKeyboard();
    hide();
    // Cleared here rather than waiting for the destructor, so a new capture can open at once.
    if (TheCaptureForm() == this)
        TheCaptureForm() = nullptr;
    // Deleted after the close event returns, not during it.
    deleteLater();
}
