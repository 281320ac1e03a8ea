#include "ui/controls/SingleBorderHintWindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <memory>

namespace {

// Catches the hint requests of every widget and answers them with the one
// hint window, hidden again as Qt hides its own: on leaving the widget, a
// press, a key, the wheel, or after ten seconds.
class THintFilter : public QObject {
public:
    explicit THintFilter(QObject* parent) : QObject(parent), fWindow(std::make_unique<TSingleBorderHintWindow>())
    {
        fWindow->setObjectName(QStringLiteral("ApplicationHint"));
        fHideTimer.setSingleShot(true);
        fHideTimer.setInterval(10000);
        connect(&fHideTimer, &QTimer::timeout, fWindow.get(), &QWidget::hide);
    }

    TSingleBorderHintWindow* Window() const { return fWindow.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ToolTip: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->toolTip().isEmpty())
                break;  // the request goes on to the parent, as Qt's own hints do
            const auto* help = static_cast<QHelpEvent*>(event);
            // Below the mouse pointer, as the platform places hints.
            fWindow->ActivateHint(help->globalPos() + QPoint(0, 20), widget->toolTip());
            fOwner = widget;
            fHideTimer.start();
            return true;
        }
        case QEvent::Leave:
        case QEvent::Hide:
            if (watched == fOwner)
                HideHint();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::ApplicationDeactivate:
            HideHint();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void HideHint()
    {
        if (!fWindow->isVisible())
            return;
        fWindow->hide();
        fOwner = nullptr;
        fHideTimer.stop();
    }

    std::unique_ptr<TSingleBorderHintWindow> fWindow;
    QPointer<QWidget> fOwner;
    QTimer fHideTimer;
};

THintFilter* TheHintFilter = nullptr;

}  // namespace

TSingleBorderHintWindow::TSingleBorderHintWindow(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setMargin(2);
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));  // the hint background colour
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}

void TSingleBorderHintWindow::ActivateHint(const QPoint& globalPos, const QString& text)
{
    setText(text);
    adjustSize();
    QPoint at = globalPos;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width() + 1)));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - height() + 1)));
    }
    move(at);
    show();
    raise();
}

void TSingleBorderHintWindow::UseForApplicationHints(QObject* owner)
{
    if (TheHintFilter || !qApp)
        return;
    // Owned by a window of the program, not the application, so the hint
    // window goes while the application still exists.
    TheHintFilter = new THintFilter(owner);
    QObject::connect(TheHintFilter, &QObject::destroyed, [] { TheHintFilter = nullptr; });
    qApp->installEventFilter(TheHintFilter);
}

TSingleBorderHintWindow* TSingleBorderHintWindow::ApplicationHint()
{
    return TheHintFilter ? TheHintFilter->Window() : nullptr;
}

void TSingleBorderHintWindow::paintEvent(QPaintEvent* e)
{
    QLabel::paintEvent(e);
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
