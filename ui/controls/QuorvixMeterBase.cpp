/*
 * Draws a level meter: a bordered white trough, then a bar from x 2 to BarEnd in the low colour,
 * painted over in the middle colour past half the width and in the high colour past 80 percent,
 * with one-pixel white grid lines. Disabling the control zeroes the level, and SetPeakValue
 * ignores values while it is disabled.
 */
#include "ui/controls/QuorvixMeterBase.h"

#include <QEvent>
#include <QPainter>

TQuorvixMeterBase::TQuorvixMeterBase(QWidget* parent) : TPanel(parent)
{
    resize(200, 20);
}

void TQuorvixMeterBase::SetPeakValue(int v)
{
    if (!isEnabled())
        return;
    fPeakValue = v;
    update();
}

void TQuorvixMeterBase::ChangeColor(TColor color)
{
    fBorderColor = ColorizeColor(fBorderColor, color);
    fBarColor = ColorizeColor(fBarColor, color);
    update();
}

int TQuorvixMeterBase::BarEnd() const
{
    const int W = width();
    // Example: width 200, range 0..65535 and peak 32768 give about 100.0, so the bar ends at 100;
    // the result is then clamped to 2..W-2.
    int b = RoundEven(double(fPeakValue) / double(fMaxValue - fMinValue) * W);
    if (b < 2)
        b = 2;
    if (b > W - 2)
        b = W - 2;
    return b;
}

void TQuorvixMeterBase::Rectangle(QPainter& p, int x1, int y1, int x2, int y2, TColor pen, TColor brush)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(pen));
    // The inside is filled only when the shape is at least 3 pixels in each direction; thinner
    // shapes are solid pen colour.
    if (x2 - x1 > 2 && y2 - y1 > 2)
        p.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), ToQColor(brush));
}

void TQuorvixMeterBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // t is a vertical inset; with height 20, t is 3 and the trough spans y 3 to 17.
    const int W = width(), H = height(), t = H / 6;
    Rectangle(p, 0, t, W, H - t, fBorderColor, clWhite);
    const int b = BarEnd();
    Rectangle(p, 2, t + 2, b, H - t - 2, fPeekColor, fPeekColor);
    // With width 200 the middle colour starts at 100 and the high colour at 160.
    const int m = RoundEven(W * 0.5);
    if (b > m)
        Rectangle(p, m, t + 2, b, H - t - 2, fPeekMiddleColor, fPeekMiddleColor);
    const int h = RoundEven(W * 0.8);
    if (b > h)
        Rectangle(p, h, t + 2, b, H - t - 2, fPeekHighColor, fPeekHighColor);
    // Lines start at fPeekGridWidth + 1 and repeat every fPeekGridWidth pixels up to the bar's
    // end; a width below 1 draws none.
    if (fPeekGridWidth >= 1)
        for (int x = fPeekGridWidth + 1; x < b; x += fPeekGridWidth)
            Rectangle(p, x, t + 2, x + 1, H - t - 2, clWhite, clWhite);
}

void TQuorvixMeterBase::changeEvent(QEvent* e)
{
    TPanel::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && !isEnabled()) {
        // Zeroed here because SetPeakValue refuses new values while disabled, so no later value
        // could clear the bar.
        fPeakValue = 0;
        update();
    }
}
