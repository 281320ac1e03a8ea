/*
 * Builds the default paths through the user-folder resolver and owns the encoder and file pair.
 * StartRecording builds a new pair completely before replacing the old one. StopRecording finishes
 * the encoder, then flushes and closes the file. AddFrame feeds only the chosen slot.
 */
#include "chat/recording/RoomRecorder.h"

#include "chat/mpeg/Mpeg.h"
#include "engine/settings/UserFolders.h"

#include <QDir>
#include <QFileInfo>

TRoomRecorder::TRoomRecorder() = default;

TRoomRecorder::~TRoomRecorder()
{
    StopRecording();
}

QString TRoomRecorder::DefaultFolder(const QString& programFolder, const QString& login)
{
    QString folder = QDir(programFolder).absolutePath() + '/';
    // Each segment is resolved against the folder built so far, and the result ends with '/'.
    for (const QString& name : {QStringLiteral("Users"), login, QStringLiteral("CacheFiles")})
        folder = TUserFolders::ResolvePath(folder, name) + '/';
    return folder;
}

QString TRoomRecorder::DefaultFileName(const QDate& today)
{
    return QStringLiteral("视频文件") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".mpg");
}

QString TRoomRecorder::DefaultFile(const QString& programFolder, const QString& login, const QDate& today)
{
    const QString folder = DefaultFolder(programFolder, login);
    const QString stem = QStringLiteral("视频文件") + today.toString(QStringLiteral("yyyy-MM-dd"));
    QString path = TUserFolders::ResolvePath(folder, stem + QStringLiteral(".mpg"));
    // An earlier recording of the same day stays: the next free number.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = TUserFolders::ResolvePath(folder, stem + QStringLiteral("(%1).mpg").arg(n));
    return path;
}

bool TRoomRecorder::StartRecording(const QString& path, int slot, QString* error)
{
    auto fail = [&](const QString& why) {
        // The reason is prefixed with the path in native separators.
        if (error)
            *error = QStringLiteral("无法创建录像文件“%1”：%2。请确认保存目录存在并且可以写入，或者选择其他保存路径。")
                         .arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // The slot is checked before any file is touched.
    if (slot < 1 || slot > SlotCount)
        return fail(QStringLiteral("录制窗口应为1号到%1号窗口").arg(SlotCount));
    // The new file first: a start that cannot create it leaves everything as it was.
    auto file = std::make_unique<QFile>(path);
    // Truncate empties an existing file. On a failing return the unique_ptrs close and free
    // whatever was built.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file->errorString());
    auto encoder = std::make_unique<TMpeg>();
    try {
        encoder->Init(Width, Height, file.get(), PictureRateIndex, SkipThreshold, QuantiserScale);
    } catch (const EMpegError& e) {
        return fail(QString::fromStdString(e.what()));
    }
    // The old recording is stopped only once the new one is ready. Its own write errors are not
    // reported here.
    StopRecording();
    fFile = std::move(file);
    fEncoder = std::move(encoder);
    fRecordSlot = slot;
    fLastFrameError.clear();
    return true;
}

bool TRoomRecorder::StopRecording(QString* error)
{
    // When idle there is nothing to finish, so this succeeds.
    if (!fEncoder)
        return true;
    QString failure;
    try {
        fEncoder->Finish();
    } catch (const EMpegError& e) {
        failure = QString::fromStdString(e.what());
    }
    fEncoder.reset();
    // The first failure wins: an encoder error is reported rather than a later flush error.
    if (!fFile->flush() && failure.isEmpty())
        failure = fFile->errorString();
    // The closed file is kept so FilePath still names the last recording. The encoder is already
    // reset, so Recording is false even after a failure.
    fFile->close();
    if (!failure.isEmpty() && error)
        *error = QStringLiteral("录像文件“%1”没有写完整：%2").arg(QDir::toNativeSeparators(fFile->fileName()), failure);
    return failure.isEmpty();
}

void TRoomRecorder::AddFrame(int slot, const QImage& bitmap)
{
    // Frames from other slots are ignored.
    if (!fEncoder || slot != fRecordSlot)
        return;
    try {
        fEncoder->AddFrame(bitmap);
    } catch (const EMpegError& e) {
        // A refused frame is only noted, and the recording continues with the next one.
        fLastFrameError = QString::fromStdString(e.what());
    }
}

int TRoomRecorder::FramesRecorded() const
{
    return fEncoder ? fEncoder->FrameCount() : 0;
}
