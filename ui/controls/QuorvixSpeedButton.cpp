/*
 * A flat button that places an icon on the side given by its layout and the caption in the
 * remaining space, and can size its width to fit. While hovered or pressed and enabled, it paints
 * a fill and a one-pixel frame whose colour marks the pressed state. A click needs a left press
 * and a left release inside while enabled.
 */
#include "ui/controls/QuorvixSpeedButton.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

TQuorvixSpeedButton::TQuorvixSpeedButton(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void TQuorvixSpeedButton::SetCaption(const QString& caption)
{
    fCaption = caption;
    ApplyAutoSize();
    update();
}

// The first listed size becomes the drawing size; an icon listing none gets an invalid size, and
// paintEvent then skips it.
void TQuorvixSpeedButton::SetIcon(const QIcon& icon)
{
    fIcon = icon;
    const QList<QSize> sizes = icon.availableSizes();
    const QSize s = sizes.isEmpty() ? QSize() : sizes.first();
    SetIconSize(s.width(), s.height());
}

void TQuorvixSpeedButton::SetIconSize(int w, int h)
{
    fIconWidth = w;
    fIconHeight = h;
    ApplyAutoSize();
    update();
}

void TQuorvixSpeedButton::SetLayout(TButtonLayout layout)
{
    fLayout = layout;
    ApplyAutoSize();
    update();
}

// Without transparency, the widget declares that it paints every pixel itself.
void TQuorvixSpeedButton::SetTransparent(bool v)
{
    fTransparent = v;
    setAttribute(Qt::WA_OpaquePaintEvent, !v);
    update();
}

void TQuorvixSpeedButton::SetAutoSize(bool v)
{
    fAutoSize = v;
    ApplyAutoSize();
    update();
}

// The three frame colours are recoloured from their current values.
void TQuorvixSpeedButton::ChangeColor(TColor color)
{
    fDownColor = ColorizeColor(fDownColor, color);
    fHoverColor = ColorizeColor(fHoverColor, color);
    fFillColor = ColorizeColor(fFillColor, color);
    update();
}

QSize TQuorvixSpeedButton::TextSize() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(fCaption), fm.height());
}

// For example, text 50 wide with a 16-pixel icon gives 71 for a left or right icon and 55 for a
// top or bottom one.
int TQuorvixSpeedButton::AutoWidth() const
{
    if (!fAutoSize)
        return width();
    const int tw = TextSize().width();
    return (fLayout == blGlyphLeft || fLayout == blGlyphRight) ? tw + fIconWidth + 5 : tw + 5;
}

void TQuorvixSpeedButton::ApplyAutoSize()
{
    // The resize happens only when the width differs.
    if (fAutoSize && width() != AutoWidth())
        resize(AutoWidth(), height());
}

// The icon sits 2 pixels from its edge and is centred on the other axis; for 80x24 with a 16x16
// icon on the right, it lands at (62,4).
QPoint TQuorvixSpeedButton::IconPos() const
{
    const int W = width(), H = height();
    switch (fLayout) {
    case blGlyphLeft: return QPoint(2, (H - fIconHeight) / 2);
    case blGlyphRight: return QPoint(W - fIconWidth - 2, (H - fIconHeight) / 2);
    case blGlyphTop: return QPoint((W - fIconWidth) / 2, 2);
    case blGlyphBottom: return QPoint((W - fIconWidth) / 2, H - fIconHeight - 2);
    }
    return QPoint();
}

// The caption starts 4 pixels past the icon side, which is a 2-pixel margin plus a 2-pixel gap.
// For example, 80x24 with a 16-pixel icon on the right and text 16 high spans (2,4)-(59,19).
QRect TQuorvixSpeedButton::CaptionRect() const
{
    const int W = width(), H = height(), IW = fIconWidth, IH = fIconHeight;
    const int TH = TextSize().height();
    switch (fLayout) {
    case blGlyphLeft: return QRect(QPoint(IW + 4, (H - TH) / 2), QPoint(W - 2 - 1, (H - TH) / 2 + TH - 1));
    case blGlyphRight: return QRect(QPoint(2, (H - TH) / 2), QPoint(W - IW - 4 - 1, (H - TH) / 2 + TH - 1));
    case blGlyphTop: return QRect(QPoint(2, IH + 4), QPoint(W - 2 - 1, IH + 4 + TH - 1));
    case blGlyphBottom: return QRect(QPoint(2, H - IH - 4 - TH), QPoint(W - 2 - 1, H - IH - 4 - 1));
    }
    return QRect();
}

void TQuorvixSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width(), H = height();
    if (fShowBorder && (fHover || fPressed) && isEnabled()) {
        p.fillRect(QRect(1, 1, W - 2, H - 2), ToQColor(fFillColor));
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(fPressed ? fDownColor : fHoverColor));
        // The four strips leave the corner pixels unpainted.
        p.drawRect(QRect(0, 1, 1, H - 2));      // left
        p.drawRect(QRect(1, 0, W - 2, 1));      // top
        p.drawRect(QRect(W - 1, 1, 1, H - 2));  // right
        p.drawRect(QRect(1, H - 1, W - 2, 1));  // bottom
    }
    if (!fIcon.isNull() && fIconWidth > 0 && fIconHeight > 0)
        fIcon.paint(&p, QRect(IconPos(), QSize(fIconWidth, fIconHeight)));
    const QRect cr = CaptionRect();
    // The clip cuts off a caption longer than its rectangle.
    p.setClipRect(cr);
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : ToQColor(SystemColor(COLOR_GRAYTEXT)));
    // drawText takes a baseline point, so the ascent is added to the rectangle's top.
    p.drawText(cr.topLeft() + QPoint(0, QFontMetrics(font()).ascent()), fCaption);
}

void TQuorvixSpeedButton::enterEvent(QEnterEvent*)
{
    fHover = true;
    update();
}

void TQuorvixSpeedButton::leaveEvent(QEvent*)
{
    fHover = false;
    update();
}

void TQuorvixSpeedButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    fPressed = true;
    update();
}

void TQuorvixSpeedButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The click needs the press to have started here, the button still enabled and the release
    // inside.
    const bool click = fPressed && isEnabled() && rect().contains(e->position().toPoint());
    fPressed = false;
    update();
    if (click)
        emit clicked();
}

void TQuorvixSpeedButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // A font change alters the text width, so the auto width is recomputed.
    if (e->type() == QEvent::FontChange)
        ApplyAutoSize();
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange
        || e->type() == QEvent::PaletteChange)
        update();
}
