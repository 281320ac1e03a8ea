/*
 * Paints the panel as a rounded rectangle with a border and a fill colour, both of which follow
 * colour changes.
 */
#include "ui/controls/QuorvixRoundBorderPanel.h"

#include <QPainter>

TQuorvixRoundBorderPanel::TQuorvixRoundBorderPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

// Both colours are recoloured from their current values, not from the ones first set.
void TQuorvixRoundBorderPanel::ChangeColor(TColor color)
{
    fBorderColor = ColorizeColor(fBorderColor, color);
    fBackColor = ColorizeColor(fBackColor, color);
    update();
}

void TQuorvixRoundBorderPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(ToQColor(fBorderColor));
    p.setBrush(ToQColor(fBackColor));
    // The corner ellipse is RoundValue across, so its radius is half of it.
    p.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), fRoundValue / 2.0, fRoundValue / 2.0);
}
