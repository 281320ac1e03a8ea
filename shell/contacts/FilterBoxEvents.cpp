/*
 * An event filter installed on the filter box at construction and parented to it, so it lives as
 * long as the box. Focus in and out call their handlers and pass the event on; Escape is consumed
 * after its handler runs.
 */
#include "FilterBoxEvents.h"

#include <QEvent>
#include <QKeyEvent>

TFilterBoxEvents::TFilterBoxEvents(QObject* box, std::function<void()> onEnter, std::function<void()> onExit,
                                   std::function<void()> onEscape)
    : QObject(box), fOnEnter(std::move(onEnter)), fOnExit(std::move(onExit)), fOnEscape(std::move(onEscape))
{
    box->installEventFilter(this);
}

bool TFilterBoxEvents::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        fOnEnter();
        break;
    case QEvent::FocusOut:
        fOnExit();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            fOnEscape();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
