/*
 * Draws a push button from three picture slices per state and switches the shown state as mouse,
 * focus and enable changes arrive. Mouse enter and a left press set hover and down directly
 * through Show. Leave, release, focus and enable changes go back through RefreshButton, which
 * derives the resting state from the default, enabled and focus flags. Painting reads only fShown
 * and fPictures: it stretches the middle slice first, draws the sides over its ends, then draws
 * the caption, shifted one pixel while down. SetPicture and ChangeColor alter the slices and then
 * refresh.
 */
#include "ui/controls/QuorvixButton.h"

#include "platform/graphics/BitmapHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TQuorvixButton::TQuorvixButton(QWidget* parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_Hover);
}

void TQuorvixButton::SetPicture(TButtonState state, TSlice slice, const QImage& picture)
{
    // Indexed by state (0..4) and slice (0..2) with no range check, so callers must pass values
    // from the enums.
    fPictures[state][slice] = picture;
    RefreshButton();
}

bool TQuorvixButton::HasFaces() const
{
    // False as soon as any one of the 15 images is null.
    for (const auto& state : fPictures)
        for (const QImage& slice : state)
            if (slice.isNull())
                return false;
    return true;
}

void TQuorvixButton::SetTransparent(bool value)
{
    fTransparent = value;
    update();
}

void TQuorvixButton::SetWordWrap(bool value)
{
    fWordWrap = value;
    update();
}

void TQuorvixButton::ChangeColor(TColor color)
{
    for (auto& state : fPictures)
        for (int slice = 0; slice < 3; ++slice) {
            // Side slices drawn transparent keep their key colour.
            if (fTransparent && slice != slMiddle)
                ColorizeKeyedPicture(state[size_t(slice)], color);
            else
                ColorizeBitmap(state[size_t(slice)], color);
        }
    // The slices of all five states were recoloured in place, so the refresh repaints with the new
    // colours.
    RefreshButton();
}

TQuorvixButton::TButtonState TQuorvixButton::RestingState() const
{
    // A default button always shows its focused slices, even when disabled.
    if (isDefault())
        return bsFocused;
    // Reached only when not default; enabled and focused falls through to bsFocused at the end.
    if (isEnabled() && !hasFocus())
        return bsNormal;
    if (!isEnabled())
        return bsDisabled;
    return bsFocused;
}

void TQuorvixButton::Show(TButtonState state)
{
    fShown = state;
    update();
}

void TQuorvixButton::RefreshButton()
{
    Show(RestingState());
}

QRect TQuorvixButton::MiddleRect() const
{
    const auto& slices = fPictures[fShown];
    // Example: button width 100 with side slices 10 and 12 wide gives x 10 and width 100 - 10 - 12
    // + 2 = 80; the sides, drawn afterwards, cover what they overlap.
    const int lw = slices[slLeft].width(), rw = slices[slRight].width();
    // Reaches one pixel under each neighbour.
    return QRect(lw, 0, width() - lw - rw + 2, height());
}

void TQuorvixButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const auto& slices = fPictures[fShown];
    const QRect middle = MiddleRect();
    // The middle goes first so the sides paint over it; it is skipped when the button is narrower
    // than its two sides.
    if (middle.width() > 0 && !slices[slMiddle].isNull())
        p.drawImage(middle, slices[slMiddle]);
    // Transparent: the side slices leave out their top-left colour.
    auto side = [this](const QImage& img) { return fTransparent ? WithoutKeyColor(img) : img; };
    // Each side slice keeps its own width but is stretched to the button's height.
    if (!slices[slLeft].isNull())
        p.drawImage(QRect(0, 0, slices[slLeft].width(), height()), side(slices[slLeft]));
    if (!slices[slRight].isNull())
        p.drawImage(QRect(width() - slices[slRight].width(), 0, slices[slRight].width(), height()),
                    side(slices[slRight]));
    p.setFont(font());
    // Uses the disabled palette group's ButtonText colour while disabled, otherwise the active
    // group's.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (fWordWrap)
        flags |= Qt::TextWordWrap;
    // CaptionOffset moves the text by (1, 1) only while bsDown is shown.
    p.drawText(rect().translated(CaptionOffset()), flags, text());
}

void TQuorvixButton::enterEvent(QEnterEvent* e)
{
    QPushButton::enterEvent(e);
    // A disabled button ignores hover, so it keeps showing bsDisabled.
    if (isEnabled())
        Show(bsHover);
}

void TQuorvixButton::leaveEvent(QEvent* e)
{
    QPushButton::leaveEvent(e);
    if (isEnabled())
        RefreshButton();
}

void TQuorvixButton::mousePressEvent(QMouseEvent* e)
{
    QPushButton::mousePressEvent(e);
    // Only the left button shows bsDown; other buttons leave the hover state.
    if (isEnabled() && e->button() == Qt::LeftButton)
        Show(bsDown);
}

void TQuorvixButton::mouseReleaseEvent(QMouseEvent* e)
{
    // The push button clicks only on a left release that follows a left press on it.
    QPushButton::mouseReleaseEvent(e);
    // The release goes to the resting state, not back to hover, even while the cursor is still
    // over the button.
    if (isEnabled())
        RefreshButton();
}

void TQuorvixButton::changeEvent(QEvent* e)
{
    QPushButton::changeEvent(e);
    // Enabling or disabling switches between bsDisabled and the normal or focused resting state.
    if (e->type() == QEvent::EnabledChange)
        RefreshButton();
}

void TQuorvixButton::focusInEvent(QFocusEvent* e)
{
    QPushButton::focusInEvent(e);
    // Gaining or losing focus moves the resting state between bsNormal and bsFocused.
    RefreshButton();
}

void TQuorvixButton::focusOutEvent(QFocusEvent* e)
{
    QPushButton::focusOutEvent(e);
    RefreshButton();
}

bool TQuorvixButton::event(QEvent* e)
{
    // The accelerator of the caption works only while Alt is held.
    if (e->type() == QEvent::Shortcut && !(QApplication::queryKeyboardModifiers() & Qt::AltModifier))
        return true;
    return QPushButton::event(e);
}
