#pragma once
// One messenger per user. The first start takes the instance lock before
// anything else (also before the log-on wait), so a second start always
// finds either the lock or the window: it waits for the first one's window,
// asks it to show itself (9020) and ends. A lock left by a killed messenger
// is free again and simply taken.
#include "shell/app/ShellTiming.h"

#include <QString>
#include <QStringList>

class TInstanceLock;

// True when an argument is "OSBOOT" after one "-", "/" or "\", in any case.
bool IsOSBootStart(const QStringList& arguments);

enum class TStartDecision {
    Run,         // this process holds the lock: start the messenger
    HandedOver,  // another messenger runs and was asked to show itself
    Failed,      // neither: *error says why
};

// Needs no application object. lock is the messenger's instance lock.
TStartDecision ActivatePreviousInstance(TInstanceLock& lock, const TShellTiming& timing, QString* error);
