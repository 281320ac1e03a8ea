// Room recording: the chosen slot only, whole files on every way out, names
// that never replace an earlier recording, and starts that cannot create
// their file.
#include "FfmpegTools.h"
#include "chat/recording/RoomRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mpegtest;

namespace {

const QDate kDay(2026, 12, 9);

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder with the user's cache folder, as the messenger keeps it.
struct Program {
    QTemporaryDir Dir;
    QString Folder = Dir.path() + "/GXQM";
    QString Cache = Folder + "/Users/10001/CacheFiles";
    Program() { QDir().mkpath(Cache); }
};

// Frames as the room window's frame handlers pass them on: slot 3 shows the
// moving pattern, the other slots something else entirely.
QImage SlotFrame(int slot, int n)
{
    if (slot == 3)
        return NoisyPattern(n, TRoomRecorder::Width, TRoomRecorder::Height);
    QImage other(TRoomRecorder::Width, TRoomRecorder::Height, QImage::Format_RGB32);
    other.fill(QColor(slot * 40, 255 - slot * 40, n % 256));
    return other;
}

}  // namespace

TEST(RoomRecorder, RecordsTheChosenSlotOnly)
{
    Program program;
    const QString path = TRoomRecorder::DefaultFile(program.Folder, "10001", kDay);
    TRoomRecorder recorder;
    QString error;
    ASSERT_TRUE(recorder.StartRecording(path, 3, &error)) << qPrintable(error);
    EXPECT_TRUE(recorder.Recording());
    std::vector<QImage> recorded;
    for (int n = 0; n < 60; ++n)
        for (int slot = 1; slot <= 6; ++slot) {
            const QImage frame = SlotFrame(slot, n);
            if (slot == 3)
                recorded.push_back(frame);
            recorder.AddFrame(slot, frame);
        }
    // Frames the encoder refuses are left out; the recording goes on.
    recorder.AddFrame(3, QImage(320, 240, QImage::Format_RGB32));
    recorder.AddFrame(3, QImage(160, 120, QImage::Format_RGB16));
    EXPECT_EQ(recorder.LastFrameError(), "MPEGPas: Bitmap must be 24 or 32 bit");
    EXPECT_EQ(recorder.FramesRecorded(), 60);
    ASSERT_TRUE(recorder.StopRecording(&error)) << qPrintable(error);
    EXPECT_FALSE(recorder.Recording());

    const TDecoded decoded = Decode(path, TRoomRecorder::Width, TRoomRecorder::Height);
    EXPECT_TRUE(decoded.Ok) << qPrintable(decoded.Errors);
    ASSERT_EQ(decoded.Luma.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_GT(LumaPsnr(decoded.Luma[i], SourceLuma(recorded[i])), 30.0) << "picture " << i;
    EXPECT_TRUE(ProbeStream(path).contains("r_frame_rate=24/1"));
}

TEST(RoomRecorder, RecordingWithoutFramesIsHeadersAndEnd)
{
    Program program;
    const QString path = program.Cache + "/empty.mpg";
    TRoomRecorder recorder;
    ASSERT_TRUE(recorder.StartRecording(path, 1));
    recorder.AddFrame(2, SlotFrame(2, 0));
    ASSERT_TRUE(recorder.StopRecording());
    const QByteArray bytes = ReadAll(path);
    EXPECT_EQ(bytes.size(), 28);
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("000001B3")));
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("000001B7")));
}

TEST(RoomRecorder, EveryWayOutFinishesTheFile)
{
    // Closing the room window, logging out and quitting call StopRecording;
    // a recorder torn down with a recording running finishes it too.
    Program program;
    const QString stopped = program.Cache + "/stopped.mpg";
    const QString torn = program.Cache + "/torn.mpg";
    {
        TRoomRecorder recorder;
        ASSERT_TRUE(recorder.StartRecording(stopped, 3));
        for (int n = 0; n < 30; ++n)
            recorder.AddFrame(3, SlotFrame(3, n));
        // A second start finishes the first recording before it goes on in the new file.
        ASSERT_TRUE(recorder.StartRecording(torn, 3));
        for (int n = 0; n < 45; ++n)
            recorder.AddFrame(3, SlotFrame(3, n));
    }
    for (const auto& [path, frames] : {std::pair{stopped, 30}, std::pair{torn, 45}}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_TRUE(ReadAll(path).endsWith(QByteArray::fromHex("000001B7")));
        const TDecoded decoded = Decode(path, TRoomRecorder::Width, TRoomRecorder::Height);
        EXPECT_TRUE(decoded.Ok) << qPrintable(decoded.Errors);
        EXPECT_EQ(decoded.Luma.size(), size_t(frames));
    }
}

TEST(RoomRecorder, DefaultNamesNeverReplaceAnEarlierRecording)
{
    Program program;
    const QString first = TRoomRecorder::DefaultFile(program.Folder, "10001", kDay);
    EXPECT_EQ(first, program.Cache + "/视频文件2026-12-09.mpg");
    EXPECT_EQ(TRoomRecorder::DefaultFolder(program.Folder, "10001"), program.Cache + "/");
    EXPECT_EQ(TRoomRecorder::DefaultFileName(kDay), "视频文件2026-12-09.mpg");

    TRoomRecorder recorder;
    ASSERT_TRUE(recorder.StartRecording(first, 1));
    recorder.AddFrame(1, SlotFrame(3, 0));
    ASSERT_TRUE(recorder.StopRecording());
    const QByteArray firstBytes = ReadAll(first);

    const QString second = TRoomRecorder::DefaultFile(program.Folder, "10001", kDay);
    EXPECT_EQ(second, program.Cache + "/视频文件2026-12-09(2).mpg");
    ASSERT_TRUE(recorder.StartRecording(second, 1));
    ASSERT_TRUE(recorder.StopRecording());
    EXPECT_EQ(TRoomRecorder::DefaultFile(program.Folder, "10001", kDay), program.Cache + "/视频文件2026-12-09(3).mpg");
    EXPECT_EQ(ReadAll(first), firstBytes);
    // Another day starts again without a number.
    EXPECT_EQ(TRoomRecorder::DefaultFile(program.Folder, "10001", kDay.addDays(1)),
              program.Cache + "/视频文件2026-12-10.mpg");
}

TEST(RoomRecorder, StartThatCannotCreateItsFileChangesNothing)
{
    Program program;
    // No CacheFiles folder for this login, and a path below a plain file.
    const QString missing = TRoomRecorder::DefaultFile(program.Folder, "20002", kDay);
    QFile plain(program.Cache + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString belowFile = program.Cache + "/plain/rec.mpg";

    TRoomRecorder recorder;
    for (const QString& path : {missing, belowFile}) {
        QString error;
        EXPECT_FALSE(recorder.StartRecording(path, 3, &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << qPrintable(error);
        EXPECT_FALSE(recorder.Recording());
    }
    // A running recording survives a start that fails.
    const QString running = program.Cache + "/running.mpg";
    ASSERT_TRUE(recorder.StartRecording(running, 3));
    recorder.AddFrame(3, SlotFrame(3, 0));
    EXPECT_FALSE(recorder.StartRecording(missing, 2));
    EXPECT_TRUE(recorder.Recording());
    EXPECT_EQ(recorder.RecordSlot(), 3);
    recorder.AddFrame(3, SlotFrame(3, 1));
    ASSERT_TRUE(recorder.StopRecording());
    EXPECT_EQ(Decode(running, TRoomRecorder::Width, TRoomRecorder::Height).Luma.size(), 2u);
    EXPECT_FALSE(recorder.StartRecording(running, 6));  // slot 6 cannot be recorded
}
