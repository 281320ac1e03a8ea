/*
 * Scans /proc for processes owned by this real user whose executable lies under the root, skipping
 * this process itself. The uninstaller lives in that root, so without the skip it would report
 * itself as running.
 */
#include "uninstall/core/RunningCheck.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

QList<qint64> TRunningCheck::ProcessesBelow(const QString& root)
{
    QList<qint64> found;
    // The trailing slash keeps a sibling such as /opt/app2 from matching the root /opt/app.
    const QString prefix = QDir::cleanPath(root) + QLatin1Char('/');
    const qint64 self = getpid();
    const uid_t user = getuid();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        const QByteArray procDir = "/proc/" + name.toLatin1();
        struct stat st {};
        // The owner of the /proc entry is taken as the process owner, so other users' processes
        // are skipped.
        if (stat(procDir.constData(), &st) != 0 || st.st_uid != user)
            continue;
        // The link names the program file even after it was deleted or replaced,
        // with " (deleted)" appended.
        char target[4096];
        const ssize_t length = readlink(QByteArray(procDir + "/exe").constData(), target, sizeof target);
        // A length equal to the buffer may be a truncated path, so that link is skipped rather
        // than matched on part of a path.
        if (length <= 0 || length == ssize_t(sizeof target))
            continue;
        QString exe = QFile::decodeName(QByteArray(target, int(length)));
        if (exe.endsWith(QLatin1String(" (deleted)")))
            exe.chop(10);
        if (exe.startsWith(prefix))
            found << pid;
    }
    return found;
}
