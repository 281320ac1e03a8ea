/*
 * Draws the state held in fShown: that state's background picture, its icon centred on it, and an
 * optional caption. RefreshButton picks the resting state from enabled and focus, while hover,
 * press and release switch to bsHover and bsDown. A click needs a left press followed by a left
 * release inside the button.
 */
#include "ui/controls/QuorvixSingleImageButton.h"

#include "platform/graphics/BitmapHelpers.h"

#include <QMouseEvent>
#include <QPainter>

TQuorvixSingleImageButton::TQuorvixSingleImageButton(QWidget* parent) : TPanel(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
}

// The repaint happens only when the state set is the one RefreshButton would show now; hover and
// down pictures appear the next time that state is shown.
void TQuorvixSingleImageButton::SetPicture(TButtonState s, const QImage& picture)
{
    fPictures[s] = picture;
    if ((s == bsNormal && isEnabled() && !hasFocus()) || (s == bsDisabled && !isEnabled())
        || (s == bsFocused && hasFocus()))
        RefreshButton();
}

void TQuorvixSingleImageButton::SetBitmap(TButtonState s, const QImage& bitmap)
{
    fBitmaps[s] = bitmap;
    if (s == fShown)
        update();
}

// Pictures are recoloured in place, so each call starts from the result of the previous one; icons
// in fBitmaps are left unchanged.
void TQuorvixSingleImageButton::ChangeColor(TColor color)
{
    // Icons keep their colours; only the backgrounds follow the main colour.
    for (QImage& img : fPictures) {
        if (fTransparent)
            ColorizeKeyedPicture(img, color);
        else
            ColorizeBitmap(img, color);
    }
    RefreshButton();
}

void TQuorvixSingleImageButton::Show(TButtonState s)
{
    fShown = s;
    update();
}

// Disabled wins over focused, and focused over normal; the pressed caption shift is cleared as
// well.
void TQuorvixSingleImageButton::RefreshButton()
{
    fCaptionDown = false;
    if (!isEnabled())
        Show(bsDisabled);
    else if (hasFocus())
        Show(bsFocused);
    else
        Show(bsNormal);
}

// For example, a 60x24 background and a 16x16 icon give (22,4).
QPoint TQuorvixSingleImageButton::IconPos() const
{
    const QImage& bg = fPictures[fShown];
    const QImage& icon = fBitmaps[fShown];
    return QPoint((bg.width() - icon.width()) / 2, (bg.height() - icon.height()) / 2);
}

// The caption turns the disabled colour while pressed as well as while disabled.
TColor TQuorvixSingleImageButton::CaptionColor() const
{
    if (!isEnabled() || fCaptionDown)
        return fDisabledColor;
    return FromQColor(palette().color(QPalette::WindowText));
}

void TQuorvixSingleImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background may be transparent; the icon always is.
    if (!fPictures[fShown].isNull())
        p.drawImage(0, 0, fTransparent ? WithoutKeyColor(fPictures[fShown]) : fPictures[fShown]);
    if (!fBitmaps[fShown].isNull())
        p.drawImage(IconPos(), WithoutKeyColor(fBitmaps[fShown]));
    // The caption is centred on the whole button and shifted (1,1) while pressed.
    if (!Caption().isEmpty()) {
        p.setFont(font());
        p.setPen(ToQColor(CaptionColor()));
        p.drawText(rect().translated(CaptionOffset()), Qt::AlignCenter, Caption());
    }
}

void TQuorvixSingleImageButton::enterEvent(QEnterEvent*)
{
    if (isEnabled())
        Show(bsHover);
}

void TQuorvixSingleImageButton::leaveEvent(QEvent*)
{
    if (isEnabled())
        RefreshButton();
}

// fPressed records that the press began here, so a release alone never clicks.
void TQuorvixSingleImageButton::mousePressEvent(QMouseEvent* e)
{
    if (!isEnabled() || e->button() != Qt::LeftButton)
        return;
    fPressed = true;
    fCaptionDown = true;
    Show(bsDown);
}

void TQuorvixSingleImageButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (!isEnabled() || e->button() != Qt::LeftButton)
        return;
    const bool wasPressed = fPressed;
    fPressed = false;
    fCaptionDown = false;
    // The release is still delivered after the pointer leaves, because the widget that got the
    // press receives it; outside the button it just restores the resting state.
    if (!rect().contains(e->position().toPoint())) {
        RefreshButton();
        return;
    }
    Show(bsHover);
    if (wasPressed)
        emit clicked();
}

// Enabling or disabling cancels any press in progress and picks the matching picture.
void TQuorvixSingleImageButton::changeEvent(QEvent* e)
{
    TPanel::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        fPressed = false;
        RefreshButton();
    }
}

void TQuorvixSingleImageButton::focusInEvent(QFocusEvent* e)
{
    TPanel::focusInEvent(e);
    // Focus changes switch between the focused and normal pictures.
    RefreshButton();
}

void TQuorvixSingleImageButton::focusOutEvent(QFocusEvent* e)
{
    TPanel::focusOutEvent(e);
    RefreshButton();
}
