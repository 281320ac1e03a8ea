#include "chat/history/UnsavedRows.h"

#include "platform/AtomicFile.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A row on disk: payload length (32-bit little-endian), CRC-16 of the
// payload (16-bit little-endian), payload (the statement, QDataStream).
constexpr int kHeader = 6;
constexpr quint32 kMaxPayload = 16 * 1024 * 1024;

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QByteArray Encode(const TSqlStatement& row)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << row.Text << row.Bindings;
    }
    QByteArray record(kHeader, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(payload.size()), record.data());
    qToLittleEndian<quint16>(qChecksum(payload), record.data() + 4);
    return record + payload;
}

// Reads up to size bytes at offset; how many it got (short at the file's end).
qint64 ReadAt(int fd, char* to, qint64 size, qint64 offset)
{
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, to + got, size_t(size - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

}  // namespace

TUnsavedRows::~TUnsavedRows()
{
    Close();
}

QString TUnsavedRows::FileOf(const QString& historyFile)
{
    return historyFile + QStringLiteral(".unsaved");
}

void TUnsavedRows::Close()
{
    if (fFd >= 0)
        ::close(fFd);
    fFd = -1;
    fRows.clear();
    fEnd = 0;
    fFileName.clear();
}

bool TUnsavedRows::Open(const QString& fileName, QString* error)
{
    Close();
    const QByteArray name = QFile::encodeName(fileName);
    const bool existed = QFileInfo::exists(fileName);
    // O_NOFOLLOW | O_NONBLOCK: neither a link nor a pipe planted there is followed or waited on.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("无法打开 %1：%2").arg(fileName, ErrnoText(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1 不是普通文件").arg(fileName);
        return false;
    }
    fFd = fd;
    fFileName = fileName;
    // Row by row, so that a huge or foreign file costs no more memory than the
    // whole rows at its front.
    qint64 at = 0;
    while (true) {
        char header[kHeader];
        if (ReadAt(fd, header, kHeader, at) != kHeader)
            break;
        const quint32 length = qFromLittleEndian<quint32>(header);
        const quint16 sum = qFromLittleEndian<quint16>(header + 4);
        if (length > kMaxPayload || st.st_size - at - kHeader < qint64(length))
            break;
        QByteArray payload(qsizetype(length), Qt::Uninitialized);
        if (ReadAt(fd, payload.data(), length, at + kHeader) != qint64(length) || qChecksum(payload) != sum)
            break;
        TSqlStatement row;
        QDataStream in(payload);
        in.setVersion(QDataStream::Qt_6_0);
        in >> row.Text >> row.Bindings;
        if (in.status() != QDataStream::Ok)
            break;
        fRows.append(std::move(row));
        at += kHeader + length;
    }
    fEnd = at;
    // A row cut short by a crash was never acknowledged; the next one goes after the last whole row.
    if (fEnd < st.st_size && ::ftruncate(fd, off_t(fEnd)) == 0)
        ::fdatasync(fd);
    if (!existed) {
        // The new name itself must survive a crash.
        const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    Reserve();
    return true;
}

void TUnsavedRows::Reserve()
{
    // Best effort: a file system without it, or one already full, keeps only what it has.
    if (fFd >= 0)
        ::fallocate(fFd, FALLOC_FL_KEEP_SIZE, off_t(fEnd), off_t(ReserveBytes));
}

bool TUnsavedRows::Append(const TSqlStatement& row, QString* error, int* err)
{
    auto fail = [&](int e) {
        if (err)
            *err = e;
        if (error)
            *error = fFd < 0 ? QStringLiteral("暂存文件未打开") : ErrnoText(e);
        return false;
    };
    if (fFd < 0)
        return fail(EBADF);
    const QByteArray record = Encode(row);
    if (::lseek(fFd, off_t(fEnd), SEEK_SET) < 0 || !WriteAll(fFd, record) ||
        ::fdatasync(fFd) != 0) {
        const int e = errno;
        // A half-written row is cut off, so the next one starts where it should.
        if (::ftruncate(fFd, off_t(fEnd)) == 0)
            ::fdatasync(fFd);
        return fail(e);
    }
    fEnd += record.size();
    fRows.append(row);
    Reserve();
    return true;
}

void TUnsavedRows::Clear()
{
    fRows.clear();
    if (fFd < 0)
        return;
    fEnd = 0;
    if (::ftruncate(fFd, 0) == 0)
        ::fdatasync(fFd);
    Reserve();
}
