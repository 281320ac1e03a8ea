/*
 * Watches the press, move and release events of the given background widgets. A left press either
 * hands the move to the window system or starts following. While following, each move places the
 * window at the mouse minus the press offset, and the release stops following.
 */
#include "ui/controls/BackgroundDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

TBackgroundDrag::TBackgroundDrag(QWidget* window, std::initializer_list<QWidget*> backgrounds)
    : QObject(window), fWindow(window)
{
    for (QWidget* background : backgrounds)
        background->installEventFilter(this);
}

bool TBackgroundDrag::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Other buttons, and presses on a maximised window, pass on untouched.
        if (e->button() != Qt::LeftButton || fWindow->isMaximized())
            break;
        QWindow* handle = fWindow->windowHandle();
        // startSystemMove returns false where the platform has no system move, and the window then
        // follows the mouse here.
        fFollowing = !(handle && handle->startSystemMove());
        fPressOffset = e->globalPosition().toPoint() - fWindow->pos();
        // The press is consumed so that the background widget does not act on it.
        return true;
    }
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (!fFollowing || !(e->buttons() & Qt::LeftButton))
            break;
        fWindow->move(e->globalPosition().toPoint() - fPressOffset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The release is not consumed; it only ends following.
        fFollowing = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
