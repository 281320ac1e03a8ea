/*
 * Test helpers that need real effects: waiting on a condition while Qt events are handled, seeding
 * and installing program folders, raw file reads and writes, and a free loopback port. Disk-space
 * failures come from two sources: TFullDisk lowers this process's file-size limit, while
 * TSmallDisk mounts a small tmpfs that Fill takes up one filler file at a time and Free empties.
 * Smaller helpers damage SQLite pages, write random files and judge a picture's leading colour.
 */
#include "TestSupport.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qxtest {

bool WaitFor(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // pred is tried once more after the deadline, so a condition that becomes true in the last
    // slice still counts. Each round handles events for at most 5 ms, then sleeps 200 µs.
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

QString FixturePath(const QString& relative)
{
    return QStringLiteral(QX_SOURCE_DIR "/tests/fixtures/") + relative;
}

bool SeedSettingsFiles(const QString& folder, const QString& fromFolder)
{
    const QString to = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QString from = fromFolder.isEmpty() ? FixturePath(QStringLiteral("settings/")) : fromFolder;
    if (!from.endsWith(QLatin1Char('/')))
        from += QLatin1Char('/');
    if (!QDir().mkpath(to)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(to));
        return false;
    }
    // QFile::copy does not overwrite, so a target folder that already holds one of these files
    // makes this return false.
    for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"}) {
        if (!QFile::copy(from + QLatin1String(name), to + QLatin1String(name))) {
            std::fprintf(stderr, "cannot copy %s%s to %s\n", qPrintable(from), name, qPrintable(to));
            return false;
        }
    }
    return true;
}

bool InstallTree(const QString& prefix, QByteArray* log)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(QX_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QX_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    // The install may take up to 180 s. After a timeout the process is killed and waited for, so
    // the QProcess is not destroyed while it is still running.
    const bool finished = install.waitForFinished(180000);
    if (!finished) {
        install.kill();
        install.waitForFinished(10000);
    }
    if (log)
        *log = install.readAll() + (finished ? QByteArray() : QByteArrayLiteral("\n(cmake --install did not finish in time)"));
    return finished && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

quint16 FreeTcpPort()
{
    QTcpServer s;
    // The listener closes on return, so another process may take the port before the caller binds
    // it.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

TFullDisk::TFullDisk(qint64 maxFileBytes)
{
    // The signal a write past the limit raises would end the test program.
    fOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is changed; the hard limit read back stays as it was, and setrlimit
    // keeps it.
    fOldLimit = qint64(limit.rlim_cur);
    limit.rlim_cur = rlim_t(maxFileBytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

TFullDisk::~TFullDisk()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(fOldLimit);
    // The limit is restored before the signal handler, so no write can exceed the old limit while
    // SIGXFSZ would still end the process.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, fOldHandler);
}

TSmallDisk::TSmallDisk(const QString& folder, qint64 bytes, bool readOnly) : fFolder(folder)
{
    QDir().mkpath(folder);
    const QByteArray target = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    const unsigned long flags = MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    // The size option caps the tmpfs in bytes. Any failure leaves fMounted false, and the
    // destructor then does not unmount.
    if (::mount("qxtest", target.constData(), "tmpfs", flags, options.constData()) == 0)
        fMounted = true;
    else
        fWhy = QStringLiteral("no tmpfs could be mounted on %1 (%2): a full disk needs root")
                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
}

TSmallDisk::~TSmallDisk()
{
    if (fMounted)
        ::umount2(QFile::encodeName(fFolder).constData(), MNT_DETACH);
}

bool TSmallDisk::Fill()
{
    // One filler per call: a disk filled again after some space came back.
    const QByteArray name = QFile::encodeName(fFolder + QStringLiteral("/.filler%1").arg(++fFillers));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // An open that fails for lack of space already means the disk is full.
    if (fd < 0)
        return errno == ENOSPC;
    static const QByteArray block(4096, '\x5a');
    int err = 0;
    for (;;) {
        // A short write counts as success; the loop ends only when write fails, normally with
        // ENOSPC.
        if (::write(fd, block.constData(), size_t(block.size())) < 0) {
            err = errno;
            break;
        }
    }
    // The last partial block.
    while (::write(fd, block.constData(), 1) == 1) {
    }
    ::close(fd);
    return err == ENOSPC;
}

void TSmallDisk::Free()
{
    // Fillers are removed from the highest number down, and the counter returns to 0, so the next
    // Fill starts again at .filler1.
    for (; fFillers > 0; --fFillers)
        QFile::remove(fFolder + QStringLiteral("/.filler%1").arg(fFillers));
}

bool DamageSqlitePages(const QString& file, int first, int last)
{
    QByteArray bytes = ReadFileBytes(file);
    // Rejecting first < 2 keeps page 1, which holds the header.
    if (bytes.size() < 100 || first < 2)
        return false;
    // The page size is the big-endian 16-bit value at offset 16; 1 means 65536.
    int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || bytes.size() < qint64(last) * pageSize)
        return false;
    // For example, pageSize 4096 with first 2 and last 3 overwrites bytes 4096 to 12287.
    for (qint64 i = qint64(first - 1) * pageSize; i < qint64(last) * pageSize; ++i)
        bytes[i] = char(0xA5 ^ (i * 131));
    return WriteFileBytes(file, bytes);
}

bool MakeRandomFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        // Every round fills the whole 64 KiB block, but only n bytes are written. For size 100000,
        // that is 65536 and then 34464; a size of 0 leaves an empty file.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        const qint64 n = std::min<qint64>(left, block.size());
        if (f.write(block.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

}  // namespace qxtest

QImage qxtest::Solid(int w, int h, const QColor& c)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    return img;
}

QColor qxtest::ColourLean(const QImage& picture)
{
    if (picture.isNull())
        return QColor();
    // scaled() ignores aspect ratio, so every picture becomes 768 pixels that are summed below.
    const QImage small = picture.convertToFormat(QImage::Format_RGB32).scaled(32, 24);
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            const QRgb p = small.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    // A lead of 2000 over 768 pixels is about 2.6 per pixel in mean value. The three tests exclude
    // one another, so their order does not matter.
    if (r > g + 2000 && r > b + 2000)
        return Qt::red;
    if (g > r + 2000 && g > b + 2000)
        return Qt::green;
    if (b > r + 2000 && b > g + 2000)
        return Qt::blue;
    return Qt::gray;
}
