/*
 * Paints the frame first and then the caption, centred across the whole widget in its font.
 * SetCaption schedules a repaint.
 */
#include "ui/controls/Panel.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);  // no bevels
}

void TPanel::SetCaption(const QString& caption)
{
    fCaption = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // With no caption, the frame's own painting is all that is drawn.
    if (fCaption.isEmpty())
        return;
    QPainter p(this);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, fCaption);
}
