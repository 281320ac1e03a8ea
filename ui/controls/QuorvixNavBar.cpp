/*
 * Paints one navigator group header from the navigator's slices for its current state and turns a
 * left click into activating its group. The bar keeps no pictures of its own: it reads them from
 * fNavigator on each paint and draws them only after the navigator's layout has set HasPictures.
 * Hover and press set the state, and a left release inside after a left press activates the group
 * whose index the layout stored in Tag.
 */
#include "ui/controls/QuorvixNavBar.h"

#include "ui/controls/QuorvixNavigater.h"

#include <QMouseEvent>
#include <QPainter>

TQuorvixNavBar::TQuorvixNavBar(TQuorvixNavigater* navigator) : TPanel(navigator), fNavigator(navigator)
{
    resize(200, 20);
    setAttribute(Qt::WA_Hover);
}

void TQuorvixNavBar::SetBarVisible(bool value)
{
    fBarVisible = value;
    // The navigator lays out again, showing or hiding this bar and its area.
    fNavigator->GroupsChanged();
}

void TQuorvixNavBar::SetCaption(const QString& caption)
{
    TPanel::SetCaption(caption);
}

void TQuorvixNavBar::SetLabel(const QString& label)
{
    // An unchanged label skips the repaint.
    if (label == fLabel)
        return;
    fLabel = label;
    update();
}

void TQuorvixNavBar::SetState(TBarState state)
{
    fState = state;
    update();
}

void TQuorvixNavBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage& l = fNavigator->Picture(fState, TQuorvixNavigater::slLeft);
    const QImage& m = fNavigator->Picture(fState, TQuorvixNavigater::slMiddle);
    const QImage& r = fNavigator->Picture(fState, TQuorvixNavigater::slRight);
    if (fHasPictures) {
        // Example: width 185 with 8-pixel sides stretches the middle to 171 pixels starting at x
        // 8; the sides keep their natural size and are drawn over it.
        const int mw = width() - l.width() - r.width() + 2;
        if (!m.isNull() && mw > 0)
            p.drawImage(QRect(l.width(), 0, mw, height()), m);
        if (!l.isNull())
            p.drawImage(0, 0, l);
        if (!r.isNull())
            p.drawImage(width() - r.width(), 0, r);
    }
    p.setFont(font());
    // The text is drawn even when no pictures are drawn.
    p.drawText(rect(), Qt::AlignCenter, fLabel.isEmpty() ? Caption() : fLabel);
}

void TQuorvixNavBar::enterEvent(QEnterEvent*) { SetState(nbHover); }
void TQuorvixNavBar::leaveEvent(QEvent*) { SetState(nbNormal); }

void TQuorvixNavBar::mousePressEvent(QMouseEvent* e)
{
    // Only the left button changes the state; other buttons are ignored on release too.
    if (e->button() != Qt::LeftButton)
        return;
    fPressed = true;
    SetState(nbDown);
}

void TQuorvixNavBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const bool click = fPressed && rect().contains(e->position().toPoint());
    fPressed = false;
    SetState(nbNormal);
    // Clicking the group that is already active does nothing; the state returns to normal even
    // while the cursor is still over the bar.
    if (click && fTag != fNavigator->ActiveGroupIndex())
        fNavigator->SetActiveGroupIndex(fTag);
}
