/*
 * Shows one picture at its own size and turns mouse events into signals that carry the sender.
 * fPicture keeps the picture as given, and fShown is the copy actually drawn, rebuilt from
 * fPicture whenever the picture or the transparency changes. A press records whether it was the
 * left button, so OnClick fires only for a left press followed by a left release inside the image.
 */
#include "ui/controls/QuorvixHoverImage.h"

#include "platform/graphics/BitmapHelpers.h"

#include <QMouseEvent>
#include <QPainter>

TQuorvixHoverImage::TQuorvixHoverImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void TQuorvixHoverImage::SetPicture(const QImage& picture)
{
    fPicture = picture;
    // SetTransparent calls back into here, so fShown is always rebuilt from the stored original,
    // never from an already keyed copy.
    fShown = fTransparent ? WithoutKeyColor(picture) : picture;
    // A null picture clears what is drawn but keeps the widget's current size.
    if (!picture.isNull())
        resize(picture.size());
    update();
}

void TQuorvixHoverImage::SetTransparent(bool value)
{
    fTransparent = value;
    SetPicture(fPicture);
}

void TQuorvixHoverImage::paintEvent(QPaintEvent*)
{
    if (fShown.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, fShown);
}

void TQuorvixHoverImage::enterEvent(QEnterEvent*) { emit OnMouseEnter(this); }
void TQuorvixHoverImage::leaveEvent(QEvent*) { emit OnMouseLeave(this); }

void TQuorvixHoverImage::mousePressEvent(QMouseEvent* e)
{
    fPressed = e->button() == Qt::LeftButton;
    emit OnMouseDown(this, e->button(), e->position().toPoint());
}

void TQuorvixHoverImage::mouseReleaseEvent(QMouseEvent* e)
{
    // Worked out before fPressed is reset; OnMouseUp is emitted before OnClick.
    const bool click = fPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    fPressed = false;
    emit OnMouseUp(this, e->button(), e->position().toPoint());
    if (click)
        emit OnClick(this);
}
