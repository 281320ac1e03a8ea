/*
 * Builds the background chooser as eight flat tool buttons (six scene thumbnails, cancel and
 * custom) and draws its own raised or pressed frame around the choice under the pointer. An event
 * filter on the buttons moves the frame, and a 200 ms timer drops it once the pointer leaves the
 * form. A file-static QPointer holds the one open chooser: a new form closes the old one, and the
 * destructor clears the slot. Choose turns a tag into a file, and Deliver hands that file to the
 * served window's callback and closes the form. Losing the activation also closes it, except while
 * the file dialog is open.
 */
#include "chat/looks/SelBackForm.h"

#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace {
QPointer<TSelBackForm>& TheChooser()
{
    // QPointer nulls itself when the form is deleted, so Instance returns null once a closed
    // chooser is gone.
    static QPointer<TSelBackForm> form;
    return form;
}
}  // namespace

TSelBackForm::TSelBackForm(QWidget* owner, const QString& programFolder)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), fProgramFolder(programFolder)
{
    // Closing deletes the form, and its destructor then releases the shared slot.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(254, 198);
    // The form draws the hover frames itself; the choices stay flat.
    setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent}"));
    PointerPosition = [] { return QCursor::pos(); };
    fLeaveCheck.setInterval(200);
    connect(&fLeaveCheck, &QTimer::timeout, this, &TSelBackForm::CheckPointerLeft);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        // There are two columns at x 5 and 128 and three rows 56 pixels apart; for example, i = 3
        // lands in the right column of the second row, at (128, 60).
        b->setGeometry(i % 2 ? 128 : 5, 4 + (i / 2) * 56, 120, 53);
        b->setIconSize(QSize(116, 49));
        // The shipped thumbnail; a scene without one is shrunk to fit.
        QImage scene(fProgramFolder + QStringLiteral("Back/Small/%1.jpg").arg(i + 1));
        if (scene.isNull())
            scene.load(fProgramFolder + QStringLiteral("Back/%1.jpg").arg(i + 1));
        if (!scene.isNull())
            b->setIcon(QPixmap::fromImage(scene.scaled(116, 49, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        b->setToolTip(QStringLiteral("聊天场景 %1").arg(i + 1));
        // Button i stands for scene i + 1, so the first button chooses Back/1.jpg.
        connect(b, &QToolButton::clicked, this, [this, i] { Choose(i + 1); });
        fScenes[i] = b;
    }
    fCancel = new QToolButton(this);
    fCancel->setText(QStringLiteral("取消聊天场景"));
    fCancel->setGeometry(6, 172, 119, 20);
    fCancel->setAutoRaise(true);
    connect(fCancel, &QToolButton::clicked, this, [this] { Choose(0); });
    fCustom = new QToolButton(this);
    fCustom->setText(QStringLiteral("自定义聊天场景..."));
    fCustom->setGeometry(128, 172, 120, 20);
    fCustom->setAutoRaise(true);
    connect(fCustom, &QToolButton::clicked, this, [this] { Choose(-1); });
    // Mouse tracking lets MouseMove reach the filter with no button held, which the hover frame
    // needs.
    for (int tag = 1; tag <= 8; ++tag) {
        Choice(tag)->setMouseTracking(true);
        Choice(tag)->installEventFilter(this);
    }
    // The old chooser is closed before the slot is taken; its destructor clears the slot only
    // while it still points at that form, so the new one stays registered.
    if (TheChooser())
        TheChooser()->close();
    TheChooser() = this;
}

TSelBackForm::~TSelBackForm()
{
    if (TheChooser() == this)
        TheChooser() = nullptr;
}

TSelBackForm* TSelBackForm::Instance() { return TheChooser().data(); }

QWidget* TSelBackForm::Choice(int tag) const
{
    if (tag >= 1 && tag <= 6)
        return fScenes[tag - 1];
    return tag == 7 ? fCancel : tag == 8 ? fCustom : nullptr;
}

void TSelBackForm::SetUIColor(TColor color)
{
    fUIColor = color;
    update();
}

void TSelBackForm::DrawFrame(int tag, bool pressed)
{
    fFrameTag = tag;
    fPressed = pressed;
    update();
}

void TSelBackForm::ClearFrame()
{
    fFrameTag = -1;
    fPressed = false;
    update();
}

bool TSelBackForm::eventFilter(QObject* watched, QEvent* event)
{
    int tag = -1;
    for (int t = 1; t <= 8; ++t)
        if (Choice(t) == watched)
            tag = t;
    // Objects other than the eight choices go straight to the base filter.
    if (tag < 0)
        return QWidget::eventFilter(watched, event);
    auto* control = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
        fHoverTag = tag;
        // The frame is redrawn and the leave timer restarted only when the pointer reaches a
        // different choice.
        if (fFrameTag != tag) {
            DrawFrame(tag, false);
            fLeaveCheck.start();
        }
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            fHoverTag = tag;
            DrawFrame(tag, true);
            fLeaveCheck.stop();
            // Only one control is pushed in at a time, so a second press before the release does
            // not shift it twice.
            if (!fSunk) {
                fSunk = control;
                control->move(control->pos() + QPoint(1, 1));
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        // Only the control that was pushed in is moved back, which returns it to its original
        // place exactly once.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && fSunk == control) {
            fSunk = nullptr;
            control->move(control->pos() - QPoint(1, 1));
            DrawFrame(tag, false);
            fLeaveCheck.start();
        }
        break;
    default:
        break;
    }
    // The event is never consumed here, so the buttons still see their presses and emit clicked.
    return QWidget::eventFilter(watched, event);
}

void TSelBackForm::CheckPointerLeft()
{
    // The form's edges count as inside.
    if (frameGeometry().contains(PointerPosition()))
        return;
    ClearFrame();
    fHoverTag = -1;
    fLeaveCheck.stop();
}

void TSelBackForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEF, 0xEF, 0xEF));
    p.setPen(ToQColor(ColorizeColor(0x808080, fUIColor)));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // With tag -1, Choice returns null and no frame is drawn.
    QWidget* control = Choice(fFrameTag);
    if (!control)
        return;
    // Light and dark sides swap between raised and pressed; the pressed
    // control itself sits one pixel off, the frame stays where it was.
    QRect r = control->geometry().adjusted(-2, -2, 2, 2);
    // Geometry is read after the one-pixel push. Scene 1 at (5,4) is framed from (3,2); once
    // pressed it sits at (6,5), and this shift brings the frame back to (3,2).
    if (fPressed)
        r.translate(-1, -1);
    const QColor light(0xF5, 0xF5, 0xF5), dark = ToQColor(fUIColor);
    p.setPen(fPressed ? dark : light);
    p.drawLine(r.topRight(), r.topLeft());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(fPressed ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.bottomRight(), r.topRight());
}

void TSelBackForm::SetTarget(QWidget* target, TChosen chosen)
{
    fTarget = target;
    fChosen = std::move(chosen);
}

QToolButton* TSelBackForm::SceneButton(int scene) const { return scene >= 1 && scene <= 6 ? fScenes[scene - 1] : nullptr; }

void TSelBackForm::ShowUnder(QWidget* button)
{
    // This fallback area is used only when there is no primary screen.
    QRect area(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    const QPoint below = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
    const QPoint above = button->mapToGlobal(QPoint(button->width() / 2, 0));
    int left = below.x() - width() / 2;
    left = std::max(left, area.left() + 1);
    // The form is clamped one pixel inside the work area. For example, with a button centred at x
    // 20 and a 254-pixel form, left would be -107 and becomes area.left() + 1.
    left = std::min(left, area.left() + area.width() - 1 - width());
    // The form goes above the button when it fits, otherwise below it.
    const int top = above.y() - height() >= area.top() ? above.y() - height() : below.y();
    move(left, top);
    show();
    activateWindow();
}

void TSelBackForm::Choose(int scene)
{
    if (scene >= 1) {
        // The full-size Back picture is delivered, not the thumbnail.
        Deliver(fProgramFolder + QStringLiteral("Back/%1.jpg").arg(scene));
        return;
    }
    if (scene == 0) {
        Deliver(QString());
        return;
    }
    // A preset answer replaces the dialog; an empty answer delivers nothing and leaves the form as
    // it is.
    if (ChooseCustomFile) {
        const QString file = ChooseCustomFile();
        if (!file.isEmpty())
            Deliver(file);
        return;
    }
    // The dialog takes the activation; the chooser waits for it.
    fDialogOpen = true;
    auto* dialog = new QFileDialog(this, QStringLiteral("自定义聊天场景"), QString(),
                                   QStringLiteral("图片文件(*.jpg;*.jpeg;*.gif) (*.jpg *.jpeg *.gif)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Deliver closes the form, and the dialog, being its child, goes with it.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { Deliver(file); });
    connect(dialog, &QDialog::rejected, this, [this] {
        fDialogOpen = false;
        close();
    });
    // open() shows the dialog window-modal and returns at once; the result arrives through the two
    // connections.
    dialog->open();
}

void TSelBackForm::Deliver(const QString& file)
{
    fDialogOpen = false;
    // Only a chat window that is still open gets it.
    if (fTarget && fChosen)
        fChosen(file);
    if (fTarget)
        fTarget->activateWindow();
    close();
}

void TSelBackForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // fDialogOpen keeps the chooser open while its own dialog holds the activation.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !fDialogOpen)
        close();
}
