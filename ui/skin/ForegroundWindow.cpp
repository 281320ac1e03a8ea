/*
 * Asks for activation and reads it back, so false means the request did not take.
 */
#include "ui/skin/ForegroundWindow.h"

#include <QWidget>

bool ForceForegroundWindow(QWidget* window)
{
    if (!window)
        return false;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return window->isActiveWindow();
}
