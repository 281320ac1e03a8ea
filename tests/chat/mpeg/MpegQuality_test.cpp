// Decoded quality over sequences that stress the choice between motion
// copies and intra macroblocks: each stays above a floor and does not drift.
#include "FfmpegTools.h"
#include "engine/media/TestMediaDevices.h"

#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>

using namespace mpegtest;

namespace {

constexpr int kWidth = 160, kHeight = 120, kFrames = 150;

QImage Scaled(const QImage& source, double factor)
{
    QImage out = source.copy();
    for (int y = 0; y < out.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < out.width() * 3; ++x)
            line[x] = uchar(std::lround(line[x] * factor));
    }
    return out;
}

struct Sequence {
    const char* Name;
    double Floor;  // dB, every frame (about 3 dB below what the encoder reaches)
    std::function<QImage(int)> Frame;
};

}  // namespace

TEST(MpegQuality, SequencesDecodeAboveAFloorWithoutDrift)
{
    const QImage still = TTestMediaDevices::Pattern(7, kWidth, kHeight, false);
    const QImage wide = TTestMediaDevices::Pattern(3, kWidth + 80, kHeight + 80, false);
    const Sequence sequences[] = {
        {"identical frames", 45, [&](int) { return still; }},
        {"pan within 4 pixels a frame",
         40,
         [&](int n) {
             // Moves up to 4 pixels a frame, back and forth across 80 pixels.
             const int x = int(std::lround(40 + 38 * std::sin(n / 10.0)));
             const int y = int(std::lround(40 + 38 * std::cos(n / 13.0)));
             return wide.copy(x, y, kWidth, kHeight);
         }},
        {"noise", 30, [](int n) { return TTestMediaDevices::Pattern(n, kWidth, kHeight, true); }},
        {"slow fade", 38, [&](int n) { return Scaled(still, 1.0 - 0.6 * n / kFrames); }},
        {"scene cut",
         38,
         [&](int n) {
             return n < kFrames / 2 ? NoisyPattern(n, kWidth, kHeight)
                                    : TTestMediaDevices::Pattern(n, kWidth, kHeight, false).mirrored(true, true);
         }},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.Name);
        std::vector<QImage> frames;
        for (int n = 0; n < kFrames; ++n)
            frames.push_back(s.Frame(n));
        QTemporaryDir dir;
        const QString file = dir.filePath("seq.mpg");
        EncodeFile(file, frames);
        const TDecoded decoded = Decode(file, kWidth, kHeight);
        EXPECT_TRUE(decoded.Ok) << qPrintable(decoded.Errors);
        ASSERT_EQ(decoded.Luma.size(), frames.size());
        std::vector<double> psnr;
        for (size_t i = 0; i < frames.size(); ++i)
            psnr.push_back(LumaPsnr(decoded.Luma[i], SourceLuma(frames[i])));
        for (size_t i = 0; i < psnr.size(); ++i)
            EXPECT_GT(psnr[i], s.Floor) << "frame " << i;
        // The I-picture starts every macroblock fresh; the trend is taken
        // after the first second, when motion copies have aged.
        const double first = std::accumulate(psnr.begin() + 24, psnr.begin() + 74, 0.0) / 50;
        const double last = std::accumulate(psnr.end() - 50, psnr.end(), 0.0) / 50;
        EXPECT_GT(last, first - 1.0) << "frames 24 to 73 " << first << " dB, last 50 " << last << " dB";
        std::printf("  %-28s frames 24-73 %.1f dB, last 50 %.1f dB, worst %.1f dB\n", s.Name, first, last,
                    *std::min_element(psnr.begin(), psnr.end()));
    }
}
