#pragma once
// Internal messages: a queued call to a named handler of a receiver that may
// be gone by the time the call runs. The call is dropped with its receiver
// (Qt discards queued calls of a destroyed context object), and the payload is
// freed with the call on every path.
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>

// receiverObject is the QObject whose life bounds the call (the receiver itself
// or the widget behind an interface).
template <class R, class P>
void PostGXMessage(QObject* receiverObject, R* receiver, void (R::*handler)(std::unique_ptr<P>),
                   std::unique_ptr<P> payload)
{
    if (!receiverObject)
        return;
    auto holder = std::make_shared<std::unique_ptr<P>>(std::move(payload));
    QPointer<QObject> guard(receiverObject);
    QMetaObject::invokeMethod(
        receiverObject,
        [guard, receiver, handler, holder]() {
            if (guard)
                (receiver->*handler)(std::move(*holder));
        },
        Qt::QueuedConnection);
}

template <class R>
void PostGXMessage(QObject* receiverObject, R* receiver, void (R::*handler)())
{
    if (!receiverObject)
        return;
    QPointer<QObject> guard(receiverObject);
    QMetaObject::invokeMethod(
        receiverObject,
        [guard, receiver, handler]() {
            if (guard)
                (receiver->*handler)();
        },
        Qt::QueuedConnection);
}
