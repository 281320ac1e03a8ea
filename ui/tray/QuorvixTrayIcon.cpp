#include "QuorvixTrayIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

bool IsOffscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen")
           || QGuiApplication::platformName() == QLatin1String("minimal");
}

}  // namespace

TQuorvixTrayIcon::TQuorvixTrayIcon(QObject* parent) : QObject(parent)
{
    if (!IsOffscreen() && QSystemTrayIcon::isSystemTrayAvailable()) {
        fTray = new QSystemTrayIcon(this);
        connect(fTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                emit Clicked();
                break;
            case QSystemTrayIcon::DoubleClick:
                // The tray reports a double click's first press as a click
                // already: one gesture must not open two things.
                break;
            case QSystemTrayIcon::Context:
                emit ContextMenuRequested(QCursor::pos());
                break;
            default:
                break;
            }
        });
    }
}

TQuorvixTrayIcon::~TQuorvixTrayIcon() = default;

namespace {
std::optional<bool> gHostOverride;
}

void TQuorvixTrayIcon::OverrideHostAvailable(std::optional<bool> available) { gHostOverride = available; }

bool TQuorvixTrayIcon::HostAvailable()
{
    if (gHostOverride)
        return *gHostOverride;
    return IsOffscreen() || QSystemTrayIcon::isSystemTrayAvailable();
}

void TQuorvixTrayIcon::SetVisible(bool visible)
{
    fVisible = visible;
    Sync();
}

void TQuorvixTrayIcon::SetIcon(const QIcon& icon)
{
    const bool hadPicture = !fIcon.isNull();
    fIcon = icon;
    if (fTray && hadPicture && !icon.isNull())
        fTray->setIcon(icon);  // the flashing sets a picture every tick: nothing else changes
    else
        Sync();
}

void TQuorvixTrayIcon::SetHint(const QString& hint)
{
    fHint = hint;
    Sync();
}

void TQuorvixTrayIcon::SetPopupMenu(QMenu* menu)
{
    fMenu = menu;
    if (fTray)
        fTray->setContextMenu(menu);
}

QRect TQuorvixTrayIcon::Geometry() const
{
    return fTray ? fTray->geometry() : QRect();
}

void TQuorvixTrayIcon::Sync()
{
    if (!fTray)
        return;
    fTray->setIcon(fIcon);
    fTray->setToolTip(fHint);
    // A tray icon without a picture is refused by Qt with a warning: show it once it has one.
    fTray->setVisible(fVisible && !fIcon.isNull());
}
