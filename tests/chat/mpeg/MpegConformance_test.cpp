// What ffprobe and ffmpeg make of the encoder's files.
#include "FfmpegTools.h"
#include "chat/mpeg/Mpeg.h"
#include "engine/media/TestMediaDevices.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mpegtest;

namespace {

std::vector<QImage> PatternFrames(int count, int width, int height)
{
    std::vector<QImage> frames;
    for (int n = 0; n < count; ++n)
        frames.push_back(NoisyPattern(n, width, height));
    return frames;
}

}  // namespace

TEST(MpegConformance, RoomRecordingDecodesWholeWithAKeyFrameFirst)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("room.mpg");
    const std::vector<QImage> frames = PatternFrames(300, 160, 120);
    EncodeFile(file, frames);

    const QString probe = ProbeStream(file);
    EXPECT_TRUE(probe.contains("codec_name=mpeg1video")) << qPrintable(probe);
    EXPECT_TRUE(probe.contains("width=160")) << qPrintable(probe);
    EXPECT_TRUE(probe.contains("height=120")) << qPrintable(probe);
    EXPECT_TRUE(probe.contains("r_frame_rate=24/1")) << qPrintable(probe);
    EXPECT_TRUE(probe.contains("nb_read_frames=300")) << qPrintable(probe);

    const QStringList types = FrameTypes(file);
    ASSERT_EQ(types.size(), 300);
    EXPECT_EQ(types[0], "1,I");
    for (int i = 1; i < types.size(); ++i)
        ASSERT_EQ(types[i], "0,P") << "frame " << i;

    const TDecoded decoded = Decode(file, 160, 120);
    EXPECT_TRUE(decoded.Ok) << qPrintable(decoded.Errors);
    ASSERT_EQ(decoded.Luma.size(), 300u);
    double worst = 99;
    for (size_t i = 0; i < frames.size(); ++i)
        worst = std::min(worst, LumaPsnr(decoded.Luma[i], SourceLuma(frames[i])));
    EXPECT_GT(worst, 30.0);

    // The same frames give the same bytes.
    const QString again = dir.filePath("again.mpg");
    EncodeFile(again, frames);
    QFile a(file), b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST(MpegConformance, EmptyStreamIsHeadersAndEnd)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("empty.mpg");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        TMpeg mpeg;
        mpeg.Init(160, 120, &f, 1, 2000, 4);
        mpeg.Finish();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 28);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("000001B3"));
    EXPECT_EQ(bytes.mid(12, 4), QByteArray::fromHex("000001B8"));
    EXPECT_EQ(bytes.right(8), QByteArray::fromHex("00000000000001B7"));
    // Width 160 and height 120 in 12 bits each, square pels, 24 pictures a second.
    EXPECT_EQ(bytes.mid(4, 4), QByteArray::fromHex("0A007812"));
    // Too short for ffprobe to recognise by itself; named, it is an MPEG-1 video stream.
    EXPECT_NE(mpegtest::Run("ffprobe", {"-v", "error", file}).ExitCode, 0);
    const QString probe = ProbeStream(file, {"-f", "mpegvideo"});
    EXPECT_TRUE(probe.contains("codec_name=mpeg1video")) << qPrintable(probe);
}

// Sizes whose grid is larger than the picture on one or both sides; run
// under AddressSanitizer they also show that no block reads outside a plane.
TEST(MpegConformance, OddSizesDecode)
{
    struct Case {
        int Width, Height, Frames;
    };
    const Case cases[] = {{1, 1, 6}, {17, 33, 12}, {33, 65, 12}, {4095, 16, 3}, {160, 33, 8}, {172, 40, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        QTemporaryDir dir;
        const QString file = dir.filePath("odd.mpg");
        const std::vector<QImage> frames = PatternFrames(c.Frames, c.Width, c.Height);
        EncodeFile(file, frames);
        const TDecoded decoded = Decode(file, c.Width, c.Height);
        EXPECT_TRUE(decoded.Ok) << qPrintable(decoded.Errors);
        ASSERT_EQ(decoded.Luma.size(), size_t(c.Frames));
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_GT(LumaPsnr(decoded.Luma[i], SourceLuma(frames[i])), 30.0) << "frame " << i;
        // Padding is defined: the same frames give the same file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray first = f.readAll();
        EncodeFile(file, frames);
        f.seek(0);
        QFile g(file);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        EXPECT_EQ(g.readAll(), first);
    }
}
