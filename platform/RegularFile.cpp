/*
 * Reads a file whole through POSIX calls: it opens without blocking, uses fstat on the open
 * descriptor to refuse anything but a regular file, then reads 64 KiB blocks until end of file
 * into a local buffer. bytes is cleared first and filled only on success, so on any failure it is
 * left empty.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace

bool ReadRegularFile(const QString& fileName, QByteArray& bytes, QString* error)
{
    bytes.clear();
    // O_NONBLOCK: opening a pipe with no writer returns at once instead of waiting for one.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, QStringLiteral("cannot open %1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    // Testing the descriptor already opened, not the name, means the file checked is the very one
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(error, QStringLiteral("%1 is not a regular file").arg(fileName));
    }
    QByteArray data;
    char block[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return Fail(error, QStringLiteral("cannot read %1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(err))));
        }
        if (n == 0)
            break;
        data.append(block, qsizetype(n));
    }
    ::close(fd);
    bytes = std::move(data);
    return true;
}
