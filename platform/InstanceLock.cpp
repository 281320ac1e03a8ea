#include "InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TInstanceLock::TInstanceLock(const QString& name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    fFileName = QDir(dir).filePath(name + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".lock"));
}

TInstanceLock::~TInstanceLock()
{
    Unlock();
}

bool TInstanceLock::TryLock(QString* error)
{
    if (fFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(fFileName);
    // The holder removes the file when it ends; a start that opened the old
    // file just before that would lock a name nobody sees any more, so check
    // that the locked file is still the one on disk and retry otherwise.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (error)
                *error = QStringLiteral("cannot open %1: %2").arg(fFileName, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat opened {}, onDisk {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &onDisk) == 0 && opened.st_ino == onDisk.st_ino
            && opened.st_dev == onDisk.st_dev) {
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            // The id is only informative: a failed write leaves the lock held.
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0)
                errno = 0;
            fFd = fd;
            return true;
        }
        ::close(fd);
    }
    if (error)
        *error = QStringLiteral("lock file %1 keeps being replaced").arg(fFileName);
    return false;
}

void TInstanceLock::Unlock()
{
    if (fFd < 0)
        return;
    // Remove the name while still holding the lock, so nobody takes a lock on
    // a file that is about to disappear without noticing.
    ::unlink(QFile::encodeName(fFileName).constData());
    ::close(fFd);
    fFd = -1;
}

qint64 TInstanceLock::HolderPid() const
{
    QFile f(fFileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readLine().trimmed().toLongLong();
}
