#include "AtomicFile.h"

#include "platform/UserNotice.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString DiskFullKey = QStringLiteral("disk-full");

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Makes the rename itself durable: without it a crash can leave the old name.
void SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString NoSpaceText(const QString& name)
{
    return QStringLiteral("磁盘空间不足，无法保存 %1，原来的文件保持不变。请清理磁盘后再试。").arg(name);
}

}  // namespace

bool WriteAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool IsNoSpaceError(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

bool NoSpaceLeftAt(const QString& path)
{
    QFileInfo info(path);
    // The nearest folder that exists: a file not yet written is judged by where it would go.
    QString at = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    while (!QFileInfo::exists(at)) {
        const QString up = QFileInfo(at).absolutePath();
        if (up == at)
            break;
        at = up;
    }
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(at).constData(), &fs) != 0)
        return false;
    // A block or two can be left over by a write that did not fit.
    return qint64(fs.f_bavail) * qint64(fs.f_frsize) < 16 * 1024;
}

void TellDiskFull(const QString& text)
{
    NoticeUser(DiskFullKey, text);
}

void DiskSpaceIsBack()
{
    ForgetUserNotice(DiskFullKey);
}

bool WriteFileAtomically(const QString& fileName, const QByteArray& data, QString* error)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return Fail(error, QStringLiteral("cannot create folder %1").arg(folder));

    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (IsNoSpaceError(err))
            TellDiskFull(NoSpaceText(info.fileName()));
        return Fail(error, QStringLiteral("cannot write %1: %2").arg(fileName, ErrnoText(err)));
    }
    // The new file keeps the old one's permissions, or gets the usual ones.
    struct stat old {};
    if (::stat(target.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // Every step is checked: a file system may accept the bytes and refuse
    // them only when they are flushed or closed.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        if (IsNoSpaceError(err))
            TellDiskFull(NoSpaceText(info.fileName()));
        return Fail(error, QStringLiteral("cannot write %1: %2").arg(fileName, ErrnoText(err)));
    }
    SyncFolder(QFile::encodeName(folder));
    DiskSpaceIsBack();
    return true;
}
