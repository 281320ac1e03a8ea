/*
 * Draws one tab and turns mouse input on it into page selection, the tab menu and drag reordering
 * through the strip, while the page feeds it captions and icons. A running timer steps the icon
 * through the host's loading frames until an icon arrives or loading stops.
 */
#include "ToolButton.h"

#include "MainFormHost.h"
#include "TabContainer.h"
#include "TabRules.h"
#include "WebBrowserPage.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>

TGXToolButton::TGXToolButton(TGXTabContainer* strip, TGXWebBrowserPage* page, IGXMainForm* host)
    : QToolButton(strip), fStrip(strip), fPage(page), fHost(host)
{
    // Starts in the loading state, animating at once, showing the host's first tab icon until the
    // first tick.
    setText(TabRules::kLoadingCaption);
    setToolTip(TabRules::PlainToolTip(TabRules::kLoadingCaption));
    const QList<QIcon>& icons = host->GetTabIcons();
    if (!icons.isEmpty())
        fIcon = icons.value(0);
    fTimer.setInterval(30);
    connect(&fTimer, &QTimer::timeout, this, &TGXToolButton::AnimationTick);
    fTimer.start();
    // The back link lets the page's callbacks reach this button.
    if (page)
        page->TabButton = this;
}

TGXWebBrowserPage* TGXToolButton::Page() const
{
    return fPage;
}

QString TGXToolButton::ShownCaption() const
{
    // Cuts against the width left after the 22 pixel icon column and a 17 pixel right inset.
    return TabRules::CutTabCaption(text(), width() - 22 - 17);
}

void TGXToolButton::SetTabCaption(const QString& title)
{
    const QString caption = TabRules::TabCaptionFor(title);
    setText(caption);
    setToolTip(TabRules::PlainToolTip(caption));
    update();
}

void TGXToolButton::SetTabIcon(const QString& file)
{
    fTimer.stop();
    const QList<QIcon>& icons = fHost->GetTabIcons();
    // value(1) gives an empty icon when the host offers fewer than two.
    const QIcon fallback = icons.value(1);
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        QImageReader reader(file);
        const QImage image = reader.read();
        if (image.isNull()) {
            QFile::remove(file);  // not an icon: never try it again
            fIcon = fallback;
        } else {
            fIcon = QIcon(QPixmap::fromImage(image));
        }
    } else {
        fIcon = fallback;
    }
    update();
}

void TGXToolButton::StartLoadingAnimation()
{
    fTimer.start();
}

void TGXToolButton::StopLoadingAnimation()
{
    // Only a running animation gets the default icon, so an icon already set by SetTabIcon, which
    // stops the timer, is kept.
    if (!fTimer.isActive())
        return;
    fTimer.stop();
    fIcon = fHost->GetTabIcons().value(1);
    update();
}

void TGXToolButton::AnimationTick()
{
    const QList<QIcon>& frames = fHost->GetLoadingIcons();
    const int n = int(frames.size());
    if (n >= 1) {
        // With 4 frames fFrame runs 0 to 4 and wraps through the modulo, giving frames 0, 1, 2, 3,
        // 0; the modulo on read also covers a frame list that shrank.
        fIcon = frames.at(fFrame % n);
        fFrame = fFrame % n + 1;
    }
    update();
}

void TGXToolButton::TabMouseDown(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        fHost->SelectPage(fPage, this);
    } else if (e->button() == Qt::RightButton) {
        if (QMenu* menu = fHost->GetTabMenu()) {
            // Tags the shared menu with this button before it opens, so the clicked tab travels
            // with it.
            menu->setProperty("tabButton", QVariant::fromValue(static_cast<QObject*>(this)));
            menu->popup(e->globalPosition().toPoint());
        }
    }
}

void TGXToolButton::mousePressEvent(QMouseEvent* e)
{
    TabMouseDown(e);
    // Drag tracking starts only from a press of the left button alone.
    fPressed = e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton;
    fDragging = false;
    fPressPos = e->globalPosition().toPoint();
}

void TGXToolButton::mouseMoveEvent(QMouseEvent* e)
{
    if (!fPressed)
        return;
    const QPoint pos = e->globalPosition().toPoint();
    // Moves below the platform drag distance do nothing, so a click that wobbles never reorders
    // tabs.
    if (!fDragging && (pos - fPressPos).manhattanLength() >= QApplication::startDragDistance())
        fDragging = true;
    if (fDragging)
        fStrip->DragOverAt(this, pos);
}

void TGXToolButton::mouseReleaseEvent(QMouseEvent* e)
{
    // A plain click needs nothing here: selection already happened on press.
    if (fDragging)
        fStrip->DropAt(this, e->globalPosition().toPoint());
    fPressed = fDragging = false;
}

void TGXToolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool current = fPage && fHost->GetCurrentPage() == fPage;
    const QImage& face = current ? fStrip->TabActive : fStrip->TabNoActive;
    if (!face.isNull())
        p.drawImage(rect(), face);
    if (!current && underMouse() && !fStrip->TabInHot.isNull())
        p.drawImage(rect(), fStrip->TabInHot);
    fIcon.paint(&p, QRect(2, (height() - 16) / 2, 16, 16));
    p.setPen(Qt::black);
    const QRect textRect = rect().adjusted(22, 0, -(17 + 1), 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, ShownCaption());
}
