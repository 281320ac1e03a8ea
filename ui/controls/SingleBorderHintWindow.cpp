#include "ui/controls/SingleBorderHintWindow.h"

#include <QPainter>

TSingleBorderHintWindow::TSingleBorderHintWindow(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setMargin(2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));  // the hint background colour
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}

void TSingleBorderHintWindow::ActivateHint(const QPoint& globalPos, const QString& text)
{
    setText(text);
    adjustSize();
    move(globalPos);
    show();
}

void TSingleBorderHintWindow::paintEvent(QPaintEvent* e)
{
    QLabel::paintEvent(e);
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
