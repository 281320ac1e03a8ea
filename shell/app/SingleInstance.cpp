/*
 * Decides at start whether this process runs the messenger. IsOSBootStart spots the log-on switch.
 * ActivatePreviousInstance keeps trying the instance lock until it takes it, until the running
 * messenger's window accepts a show request, or until the deadline passes.
 */
#include "SingleInstance.h"

#include "platform/CopyDataChannel.h"
#include "platform/InstanceLock.h"
#include "suite/links/GXProcessMessages.h"

#include <QDeadlineTimer>
#include <QThread>

bool IsOSBootStart(const QStringList& arguments)
{
    for (const QString& a : arguments) {
        // A lone "-" or "/" cannot carry the switch. "-osboot" matches but "--OSBOOT" does not,
        // since only the first character is stripped.
        if (a.size() < 2)
            continue;
        const QChar c = a.at(0);
        if ((c == u'-' || c == u'/' || c == u'\\') && a.mid(1).compare(QLatin1String("OSBOOT"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TStartDecision ActivatePreviousInstance(TInstanceLock& lock, const TShellTiming& timing, QString* error)
{
    // No window loop exists yet: plain polling with a deadline, nothing to keep alive.
    QDeadlineTimer deadline(timing.InstanceWaitMs);
    QString lockError;
    while (true) {
        if (lock.TryLock(&lockError))
            return TStartDecision::Run;
        // A lock error means the lock itself could not be used, not that another process holds it,
        // so waiting longer would not help.
        if (!lockError.isEmpty())
            break;
        const TWindowHandle window = FindMessengerWindow();
        if (!window.isEmpty()) {
            SendCopyData(window, CopyDataShowMainForm, QString());
            if (TCopyDataChannel::Flush())
                return TStartDecision::HandedOver;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(timing.InstancePollMs);
    }
    if (error) {
        if (!lockError.isEmpty())
            *error = lockError;
        else
            *error = QStringLiteral("another messenger (process %1) holds %2 but opened no window within %3 s")
                         .arg(lock.HolderPid())
                         .arg(lock.FileName())
                         .arg(timing.InstanceWaitMs / 1000);
    }
    return TStartDecision::Failed;
}
