#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Makes the rename itself durable: without it a crash can leave the old name.
void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool WriteFileAtomically(const QString& fileName, const QByteArray& data, QString* error)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return Fail(error, QStringLiteral("cannot create folder %1").arg(folder));

    // QSaveFile writes a temporary file in the same folder, flushes and fsyncs
    // it on commit, then renames it over the target.
    QSaveFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Fail(error, QStringLiteral("cannot write %1: %2").arg(fileName, why));
    }
    if (!file.commit())
        return Fail(error, QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    SyncFolder(folder);
    return true;
}
