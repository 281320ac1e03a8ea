#pragma once
// The running room video recording: one MPEG-1 file of the frames of one
// speaker slot. It belongs to no window: the room window starts and stops it
// and hands it every frame it shows; closing the room window, logging out and
// quitting call StopRecording, and destroying the recorder finishes a
// recording still running, so a file always ends whole.
#include <QDate>
#include <QFile>
#include <QImage>
#include <QString>
#include <memory>

class TMpeg;

class TRoomRecorder {
public:
    // Fixed recording parameters: 160 x 120 pictures, 24 a second.
    static constexpr int Width = 160, Height = 120, PictureRateIndex = 1, SkipThreshold = 2000, QuantiserScale = 4;
    static constexpr int SlotCount = 5;  // slots 1 to 5 can be recorded

    TRoomRecorder();
    ~TRoomRecorder();
    TRoomRecorder(const TRoomRecorder&) = delete;
    TRoomRecorder& operator=(const TRoomRecorder&) = delete;

    // "<program>/Users/<login>/CacheFiles/视频文件yyyy-mm-dd.mpg", or the first
    // free "视频文件yyyy-mm-dd(n).mpg" (n = 2, 3, ...) when that file exists.
    static QString DefaultFile(const QString& programFolder, const QString& login, const QDate& today);
    // The folder and the plain file name the save dialog starts with.
    static QString DefaultFolder(const QString& programFolder, const QString& login);
    static QString DefaultFileName(const QDate& today);

    // Creates the file (replacing one there) and starts recording slot
    // (1..5) into it; a recording still running is finished first. When the
    // file cannot be created nothing changes and error says why, naming the path.
    bool StartRecording(const QString& path, int slot, QString* error = nullptr);
    // Finishes the running recording and closes its file; false with error
    // when its last bytes could not be written. Nothing when idle.
    bool StopRecording(QString* error = nullptr);

    // A frame shown in a slot (the own capture or a received one): becomes
    // the next picture when that slot is being recorded. Frames the encoder
    // refuses (another size or pixel format) are left out.
    void AddFrame(int slot, const QImage& bitmap);

    bool Recording() const { return fEncoder != nullptr; }
    int RecordSlot() const { return fRecordSlot; }
    // The file of the running or the last recording.
    QString FilePath() const { return fFile ? fFile->fileName() : QString(); }
    int FramesRecorded() const;
    // The last refusal or write failure of a frame; empty when none.
    const QString& LastFrameError() const { return fLastFrameError; }

private:
    std::unique_ptr<TMpeg> fEncoder;
    std::unique_ptr<QFile> fFile;
    int fRecordSlot = 1;
    QString fLastFrameError;
};
