#pragma once
// The screen through the desktop's screenshot portal
// (org.freedesktop.portal.Screenshot, not interactive), for sessions such as
// Wayland where a program cannot read the screen itself. Asynchronous: the
// portal answers with a signal once the desktop has taken the picture.
#include "platform/graphics/ScreenGrab.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>

using TScreenGrabDone = std::function<void(const TScreenGrab&)>;

// Asks the portal on bus; done runs once on the main thread with the picture
// or with the reason there is none (no portal, a refusal, an unreadable
// file, no answer within timeoutMs). Nothing runs when context goes first.
void GrabThroughPortal(const QDBusConnection& bus, QObject* context, TScreenGrabDone done, int timeoutMs = 30000);

