/*
 * Draws the frameless window's own title row and turns mouse input on it into window moves,
 * right-edge resizes, maximize toggles and a system menu. The constructor builds three caption
 * buttons: minimize goes straight to the window, while maximize and close are only passed on as
 * ToggleMaximized and CloseRequested for the owner to act on. paintEvent draws the skin picture or
 * a tinted gradient, then the window icon and the title text cut by TabRules::TitleBarText to the
 * width left between the icon and ButtonsWidth. The two free functions use the platform's system
 * move and resize.
 */
#include "TitleBar.h"

#include "LayoutRules.h"

#include "browser/tabs/TabRules.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

void StartWindowDrag(QWidget* window)
{
    if (!window->isMaximized() && window->windowHandle())
        window->windowHandle()->startSystemMove();
}

bool HandleRightEdgeSizing(QWidget* window, Qt::MouseButtons buttons, const QPoint& pos, int margin, bool pressed)
{
    const bool zone = LayoutRules::InRightEdgeZone(window->size(), pos, margin);
    window->setCursor(zone ? Qt::SizeHorCursor : Qt::ArrowCursor);
    // The cursor is updated on every call; a resize starts only on a press with the left button
    // alone on a window that is not maximized, yet the zone is still reported while maximized.
    if (zone && pressed && buttons == Qt::LeftButton && window->windowHandle() && !window->isMaximized())
        window->windowHandle()->startSystemResize(Qt::RightEdge);
    return zone;
}

TGXTitleBar::TGXTitleBar(QWidget* window) : QWidget(window), fWindow(window), fSystemMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("tbarTitle"));
    setFixedHeight(25);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(0);
    row->addStretch();
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setFixedSize(27, 22);
        row->addWidget(b);
        return b;
    };
    tbarMin = button("tbarMin", QStringLiteral("_"));
    tbarState = button("tbarState", QStringLiteral("□"));
    tbarClose = button("tbarClose", QStringLiteral("×"));
    connect(tbarMin, &QToolButton::clicked, window, &QWidget::showMinimized);
    connect(tbarState, &QToolButton::clicked, this, &TGXTitleBar::ToggleMaximized);
    connect(tbarClose, &QToolButton::clicked, this, &TGXTitleBar::CloseRequested);

    // Restore and Maximize emit the same toggle, each only when the window's state makes it
    // meaningful; otherwise the item does nothing.
    fSystemMenu->addAction(QStringLiteral("还原(&R)"), window, [this] { if (fWindow->isMaximized()) emit ToggleMaximized(); });
    fSystemMenu->addAction(QStringLiteral("最小化(&N)"), window, &QWidget::showMinimized);
    fSystemMenu->addAction(QStringLiteral("最大化(&X)"), window, [this] { if (!fWindow->isMaximized()) emit ToggleMaximized(); });
    fSystemMenu->addSeparator();
    fSystemMenu->addAction(QStringLiteral("关闭(&C)"), this, &TGXTitleBar::CloseRequested);
}

void TGXTitleBar::SetTitle(const QString& windowText, const QString& version)
{
    fText = windowText;
    fVersion = version;
    update();
}

QString TGXTitleBar::ShownText() const
{
    // 24 pixels for the icon plus ButtonsWidth are subtracted; e.g. a 400-pixel bar with the
    // default 90 leaves 286 pixels, the same rectangle paintEvent draws into.
    return TabRules::TitleBarText(fText, fVersion, width() - 24 - ButtonsWidth);
}

void TGXTitleBar::mousePressEvent(QMouseEvent* e)
{
    const int x = int(e->position().x());
    // x 1 to 20 covers the icon drawn at 4 to 19; a press there with any button opens the menu and
    // never starts a drag.
    if (x >= 1 && x <= 20) {
        fSystemMenu->popup(e->globalPosition().toPoint());
        return;
    }
    if (e->button() == Qt::LeftButton)
        StartWindowDrag(fWindow);
}

void TGXTitleBar::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit ToggleMaximized();
}

void TGXTitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!Background.isNull()) {
        p.drawImage(rect(), Background);  // the skin's picture, already tinted
    } else {
        QLinearGradient g(0, 0, 0, height());
        // The tint keeps each colour's lightness and takes the hue and saturation.
        const auto tinted = [this](const QColor& c) {
            // A tint of pure red over the lighter stop keeps that stop's lightness, giving a red
            // of the same brightness.
            return Tint.isValid() ? QColor::fromHsl(Tint.hslHue(), Tint.hslSaturation(), c.lightness()) : c;
        };
        g.setColorAt(0, tinted(QColor(92, 140, 196)));
        g.setColorAt(1, tinted(QColor(60, 110, 170)));
        p.fillRect(rect(), g);
    }
    fWindow->windowIcon().paint(&p, QRect(4, 4, 16, 16));
    p.setPen(Qt::white);
    p.drawText(QRect(24, 0, width() - 24 - ButtonsWidth, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               ShownText());
}
