#pragma once
// Whether a program of the suite runs: the browser's or the messenger's main
// window answers on its channel, or a process of this user runs a program file
// below the installation root (one starting up or hung has no channel yet).
#include <QList>
#include <QString>

class TRunningCheck {
public:
    // Processes of this user, other than this one, whose program file lies below root.
    static QList<qint64> ProcessesBelow(const QString& root);
};
