/*
 * Restores a minimised window, raises it and activates it. If it is still not active,
 * QApplication::alert flags it and false is returned.
 */
#include "ui/controls/ForegroundWindow.h"

#include <QApplication>
#include <QWidget>

bool ForceForegroundWindow(QWidget* window)
{
    if (!window)
        return false;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    if (window->isActiveWindow())
        return true;
    QApplication::alert(window);
    return false;
}
