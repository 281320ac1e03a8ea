/*
 * A meter with a child widget as thumb that the user drags. Its position maps onto the thumb's
 * left edge across the room left by the thumb width. Painting and resizing move the thumb to
 * match, and the event filter on the thumb turns drags into positions. OnChange is called after a
 * position change.
 */
#include "ui/controls/QuorvixTrackBar.h"

#include <QMouseEvent>

TQuorvixTrackBar::TQuorvixTrackBar(QWidget* parent) : TQuorvixMeterBase(parent)
{
    fThumb = new QWidget(this);
    fThumb->setAutoFillBackground(true);
    // The thumb starts 8 pixels wide and as tall as the bar; resizeEvent keeps it full height.
    fThumb->resize(8, height());
    fThumb->installEventFilter(this);
    UpdateThumbColors();
}

int TQuorvixTrackBar::PeakWidth() const { return fThumb->width(); }

// The peak width is the thumb width.
void TQuorvixTrackBar::SetPeakWidth(int value)
{
    fThumb->resize(value, height());
    update();
}

void TQuorvixTrackBar::SetPosition(int value)
{
    // Setting the same position calls nothing.
    if (value == fPosition)
        return;
    fPosition = value;
    DoChange();
    update();
}

void TQuorvixTrackBar::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TQuorvixTrackBar::ChangeColor(TColor color)
{
    TQuorvixMeterBase::ChangeColor(color);
    UpdateThumbColors();
}

void TQuorvixTrackBar::UpdateThumbColors()
{
    // The thumb is a rectangle: outline in the border colour, filled with the bar colour.
    fThumb->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid %2;")
                              .arg(ToQColor(BarColor()).name(), ToQColor(BorderColor()).name()));
}

// For example, position 50 of a range 100, width 108 and thumb 8 give room 100 and left 50;
// results are clamped to 0..room.
int TQuorvixTrackBar::ThumbLeft() const
{
    const int room = width() - fThumb->width();
    int left = RoundEven(double(fPosition) / double(MaxValue() - MinValue()) * room);
    if (left < 0)
        left = 0;
    if (left > room)
        left = room;
    return left;
}

void TQuorvixTrackBar::paintEvent(QPaintEvent* e)
{
    TQuorvixMeterBase::paintEvent(e);
    // The thumb follows the position during each repaint.
    if (fThumb->x() != ThumbLeft())
        fThumb->move(ThumbLeft(), 0);
}

void TQuorvixTrackBar::resizeEvent(QResizeEvent* e)
{
    TQuorvixMeterBase::resizeEvent(e);
    fThumb->setGeometry(ThumbLeft(), 0, fThumb->width(), height());
}

bool TQuorvixTrackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != fThumb)
        return TQuorvixMeterBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!isEnabled())
            break;
        // The origin is in thumb coordinates, so later moves measure the pointer's offset within
        // the thumb.
        fDragging = true;
        fDragOriginX = int(static_cast<QMouseEvent*>(event)->position().x());
        return true;
    case QEvent::MouseButtonRelease:
        // A release of any button ends the drag and is consumed.
        fDragging = false;
        fDragOriginX = -1;
        return true;
    case QEvent::MouseMove: {
        if (!isEnabled() || !fDragging)
            break;
        const int x = int(static_cast<QMouseEvent*>(event)->position().x());
        const int room = width() - fThumb->width();
        // The thumb's left plus the pointer's offset since the press gives the new left edge,
        // scaled from room to range.
        int p = RoundEven(double(fThumb->x() + x - fDragOriginX) / room * (MaxValue() - MinValue()));
        if (p < MinValue())
            p = MinValue();
        if (p > MaxValue())
            p = MaxValue();
        // Store without OnChange; the move fires it below when the pointer moved.
        const auto handler = std::move(OnChange);
        OnChange = nullptr;
        SetPosition(p);
        OnChange = handler;
        // The thumb moves at once rather than waiting for the next paint.
        fThumb->move(ThumbLeft(), 0);
        // For example, a move that reports the same x as the press changes nothing visible, so it
        // does not call OnChange.
        if (x != fDragOriginX)
            DoChange();
        return true;
    }
    default:
        break;
    }
    return TQuorvixMeterBase::eventFilter(watched, event);
}
