/*
 * Paints registered widgets from the skin by filtering their paint events. AddBar, AddWindowButton
 * and AddButton record a widget with its picture name, window-button tag or art, install this
 * object as its event filter, and drop the widget from the table when it is destroyed. On each
 * paint event eventFilter looks the widget up among window buttons, then art buttons, then bars.
 * Buttons are drawn entirely here and their event is consumed, while a bar gets its picture
 * stretched and its event goes on. Every image comes from the icons form by name, and a name
 * without an image draws nothing.
 */
#include "SkinPainter.h"

#include "GXIconsForm.h"

#include <QEvent>
#include <QPainter>
#include <QToolButton>

// The icons form is read on every paint without a null check, so it must exist for as long as this
// painter paints.
TSkinPainter::TSkinPainter(const TGXIconsForm* icons, QObject* parent) : QObject(parent), fIcons(icons) {}

void TSkinPainter::AddBar(QWidget* bar, const QString& picture)
{
    if (!bar)
        return;
    fBars.insert(bar, picture);
    bar->installEventFilter(this);
    // Removing the entry on destruction keeps a dead pointer out of the hash, where a new widget
    // at the same address would otherwise match it.
    connect(bar, &QObject::destroyed, this, [this, bar] { fBars.remove(bar); });
    // Repaints now so the picture shows without waiting for the bar's next paint.
    bar->update();
}

void TSkinPainter::AddWindowButton(QToolButton* button, TWindowButton tag)
{
    fButtons.insert(button, tag);
    button->installEventFilter(this);
    // WA_Hover makes the button repaint when the mouse enters and leaves, so the hot image follows
    // the mouse.
    button->setAttribute(Qt::WA_Hover);
    connect(button, &QObject::destroyed, this, [this, button] { fButtons.remove(button); });
}

void TSkinPainter::AddButton(QToolButton* button, TButtonArt art)
{
    if (!button)
        return;
    fArt.insert(button, std::move(art));
    button->installEventFilter(this);
    button->setAttribute(Qt::WA_Hover);
    connect(button, &QObject::destroyed, this, [this, button] { fArt.remove(button); });
    button->update();
}

void TSkinPainter::PaintButton(QPainter& p, const QToolButton* button, const TButtonArt& art, bool pressed,
                               bool hot) const
{
    const QRect r = button->rect();
    // Layers draw in order: the background stretched over the whole button, then each part at the
    // point its At gives for the button's rectangle, then the caption.
    if (!art.Background.isEmpty()) {
        const QImage bg = fIcons->Picture(art.Background);
        if (!bg.isNull())
            p.drawImage(r, bg);
    }
    for (const TButtonPart& part : art.Parts) {
        const QImage image = fIcons->ListImage(part.List, part.Index(pressed, hot));
        if (!image.isNull())
            p.drawImage(part.At(r), image);
    }
    // A CaptionLeft of 0 still draws the caption flush left; only negative values leave it out.
    if (art.CaptionLeft >= 0) {
        p.setPen(button->palette().color(QPalette::ButtonText));
        p.drawText(r.adjusted(art.CaptionLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   button->text());
    }
}

// Minimise uses images 0/1/2 and Close 3/4/5; maximise/restore starts at 6, or at 9 when
// maximised, so a hot restore button on a maximised window is 9 + 1 = 10.
int TSkinPainter::WindowButtonImage(TWindowButton tag, bool maximised, bool pressed, bool hot)
{
    const int s = ToolBarDrawing::StateIndex(pressed, hot);
    switch (tag) {
    case TWindowButton::Minimise:
        return s;
    case TWindowButton::MaximiseRestore:
        return (maximised ? 9 : 6) + s;
    case TWindowButton::Close:
        return ToolBarDrawing::HighStateIndex(pressed, hot);
    }
    // Reached only for a value outside the three enumerators, which then gets the plain state
    // index.
    return s;
}

void TSkinPainter::PaintWindowButton(QPainter& p, const QRect& rect, TWindowButton tag, bool maximised,
                                     bool pressed, bool hot) const
{
    const QImage image = fIcons->ListImage(QStringLiteral("ImgMajor"), WindowButtonImage(tag, maximised, pressed, hot));
    // Images are taken as 22 high, centred vertically and then raised by 2: a 30-high rectangle at
    // top 0 draws at y = (30 - 22) / 2 - 2 = 2.
    p.drawImage(QPoint(rect.left(), rect.top() + (rect.height() - 22) / 2 - 2), image);
}

bool TSkinPainter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return QObject::eventFilter(watched, event);
    // A widget found here is drawn only as a window button, even if it is also listed among the
    // art buttons or bars.
    if (auto it = fButtons.constFind(watched); it != fButtons.constEnd()) {
        auto* button = static_cast<QToolButton*>(watched);
        QPainter p(button);
        const QImage bg = fIcons->Picture(QStringLiteral("ImgTopBarBg"));
        if (!bg.isNull())
            p.drawImage(button->rect(), bg);
        PaintWindowButton(p, button->rect(), it.value(), button->window()->isMaximized(), button->isDown(),
                          button->underMouse());
        // Returning true stops the button's own paint, so the style never draws over the skin.
        return true;
    }
    if (auto it = fArt.constFind(watched); it != fArt.constEnd()) {
        auto* button = static_cast<QToolButton*>(watched);
        QPainter p(button);
        PaintButton(p, button, it.value(), button->isDown(), button->underMouse());
        return true;
    }
    if (auto it = fBars.constFind(watched); it != fBars.constEnd()) {
        auto* bar = static_cast<QWidget*>(watched);
        const QImage picture = fIcons->Picture(it.value());
        if (!picture.isNull()) {
            QPainter p(bar);
            p.drawImage(bar->rect(), picture);
        }
    }
    // A bar's paint event is not consumed, so the bar paints its own contents over the picture.
    return QObject::eventFilter(watched, event);
}
