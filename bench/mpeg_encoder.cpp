// Room recording encoder speed and quality: 300 frames of 160x120 (the
// moving pattern with noise) through TMpeg, bitmap conversion included,
// beside ffmpeg's own MPEG-1 encoder on the same raw frames with one thread,
// no B-pictures, one group of pictures and quantiser 4. Both files are
// decoded by ffmpeg and compared with what each encoder was given.
#include "bench/support/BenchSupport.h"
#include "chat/mpeg/Mpeg.h"
#include "chat/mpeg/MpegImage.h"
#include "tests/chat/mpeg/NoisyPattern.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 160, kHeight = 120, kFrames = 300, kRuns = 5;
constexpr qsizetype kLuma = qsizetype(kWidth) * kHeight;
constexpr qsizetype kFrameBytes = kLuma * 3 / 2;  // yuv420p

QByteArray RunFfmpeg(const QStringList& arguments, QByteArray* log = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-nostdin"} + arguments);
    p.waitForFinished(300000);
    if (log)
        *log = p.readAllStandardError();
    return p.readAllStandardOutput();
}

// yuv420p pictures of a file as ffmpeg decodes it, or of raw frames as ffmpeg converts them.
QByteArray DecodeToYuv(const QStringList& input)
{
    return RunFfmpeg(QStringList{"-v", "error"} + input + QStringList{"-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
}

struct Quality {
    double Mean = 0, Worst = 99;
    int Frames = 0;
};

Quality Compare(const QByteArray& decoded, const std::vector<QByteArray>& sourceLuma)
{
    Quality q;
    double sum = 0;
    for (size_t i = 0; i < sourceLuma.size() && qsizetype(i + 1) * kFrameBytes <= decoded.size(); ++i) {
        double squares = 0;
        const char* d = decoded.constData() + qsizetype(i) * kFrameBytes;
        for (qsizetype k = 0; k < kLuma; ++k) {
            const double e = double(uchar(d[k])) - double(uchar(sourceLuma[i][k]));
            squares += e * e;
        }
        const double psnr = squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(kLuma) / squares);
        sum += psnr;
        q.Worst = std::min(q.Worst, psnr);
        ++q.Frames;
    }
    q.Mean = q.Frames ? sum / q.Frames : 0;
    return q;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<QImage> frames;
    for (int n = 0; n < kFrames; ++n)
        frames.push_back(mpegtest::NoisyPattern(n, kWidth, kHeight));

    // Ours: the best of a few runs, into memory.
    double ours = 1e9;
    QByteArray ourFile;
    for (int run = 0; run < kRuns; ++run) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const double start = qxbench::CpuSeconds();
        TMpeg mpeg;
        mpeg.Init(kWidth, kHeight, &out, 1, 2000, 4);
        for (const QImage& frame : frames)
            mpeg.AddFrame(frame);
        mpeg.Finish();
        ours = std::min(ours, qxbench::CpuSeconds() - start);
        ourFile = out.data();
    }
    const QString ourPath = dir.filePath("ours.mpg");
    {
        QFile f(ourPath);
        f.open(QIODevice::WriteOnly);
        f.write(ourFile);
    }

    // ffmpeg on the same frames, read raw; CPU time as its -benchmark reports it.
    const QString raw = dir.filePath("frames.rgb");
    {
        QFile f(raw);
        f.open(QIODevice::WriteOnly);
        for (const QImage& p : frames)
            for (int y = 0; y < kHeight; ++y)
                f.write(reinterpret_cast<const char*>(p.constScanLine(y)), kWidth * 3);
    }
    const QStringList rawInput = {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "160x120", "-r", "24", "-i", raw};
    const QString theirPath = dir.filePath("ffmpeg.mpg");
    double theirs = 1e9;
    QByteArray log;
    for (int run = 0; run < kRuns; ++run) {
        RunFfmpeg(QStringList{"-y", "-benchmark", "-threads", "1"} + rawInput
                      + QStringList{"-threads", "1", "-c:v", "mpeg1video", "-bf", "0", "-g", "300", "-q:v", "4", theirPath},
                  &log);
        const auto m = QRegularExpression(QStringLiteral("utime=([0-9.]+)s stime=([0-9.]+)s")).match(QString::fromUtf8(log));
        if (m.hasMatch())
            theirs = std::min(theirs, m.captured(1).toDouble() + m.captured(2).toDouble());
    }
    if (theirs > 1e8) {
        std::printf("ffmpeg did not run: %s\n", log.right(300).constData());
        return 1;
    }

    // Each file against what its encoder was given: our luminance, and ffmpeg's own conversion of the frames.
    std::vector<QByteArray> ourSource, theirSource;
    for (const QImage& p : frames) {
        TMpegImage image;
        image.LoadFromBitmap(p);
        QByteArray luma;
        for (int y = 0; y < kHeight; ++y)
            luma.append(reinterpret_cast<const char*>(image.Y.Row(y)), kWidth);
        ourSource.push_back(luma);
    }
    const QByteArray converted = DecodeToYuv(rawInput);
    for (int i = 0; i < kFrames; ++i)
        theirSource.push_back(converted.mid(qsizetype(i) * kFrameBytes, kLuma));
    const Quality ourQuality = Compare(DecodeToYuv({"-i", ourPath}), ourSource);
    const Quality theirQuality = Compare(DecodeToYuv({"-i", theirPath}), theirSource);

    std::printf("MPEG-1 recording, %d frames of %dx%d (moving pattern with noise), best of %d runs:\n", kFrames, kWidth,
                kHeight, kRuns);
    std::printf("  CPU time:   ours %.3f s   ffmpeg -threads 1 %.3f s   ratio ours/ffmpeg %.2f (goal <= 2)\n", ours, theirs,
                ours / theirs);
    std::printf("  file size:  ours %lld bytes   ffmpeg %lld bytes\n", qlonglong(ourFile.size()),
                qlonglong(QFile(theirPath).size()));
    std::printf("  luma PSNR:  ours mean %.1f dB, worst %.1f dB (%d frames)   ffmpeg mean %.1f dB, worst %.1f dB (%d frames)\n",
                ourQuality.Mean, ourQuality.Worst, ourQuality.Frames, theirQuality.Mean, theirQuality.Worst,
                theirQuality.Frames);
    std::printf("  mean PSNR difference ffmpeg - ours %.2f dB (goal <= 2), worst frame of ours %.1f dB (goal >= 30)\n",
                theirQuality.Mean - ourQuality.Mean, ourQuality.Worst);
    return 0;
}
