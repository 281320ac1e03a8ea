// One-to-one video calls between two engines through the stand-in server.
#include "MediaFixture.h"

#include "engine/media/SendVideoThread.h"
#include "engine/media/VideoTransmitter.h"
#include "engine/media/XvidDecoder.h"

#include <mutex>

namespace {

double Psnr(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double se = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int i = 0; i < x.width() * 3; ++i) {
            const double d = double(x.constScanLine(r)[i]) - double(y.constScanLine(r)[i]);
            se += d * d;
        }
    const double mse = se / (x.width() * x.height() * 3.0);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

class VideoCallTest : public MediaTest {
protected:
    void TearDown() override
    {
        TVideoTransmitter::FrameTap = nullptr;
        TVideoTransmitter::Quant = 0;
        MediaTest::TearDown();
    }

    // Alice calls Bob, Bob answers; both wait for pictures.
    void Call(TQuorvixClient& a, TQuorvixClient& b)
    {
        bool asked = false;
        b.OnGettedVideoTransmiteRequest = [&](QObject*, const QString&) { asked = true; };
        a.SendVideoTransmiteRequest(QStringLiteral("bob"));
        ASSERT_TRUE(qxtest::WaitFor([&] { return asked; }));
        b.AcceptVideoTransmite(QStringLiteral("alice"));
    }
};

TEST_F(VideoCallTest, PatternFramesArriveDecodedAndTheStreamDecodesWithFfmpeg)
{
    auto [a, b] = AliceAndBobOnRelay();
    GiveDevices(*a);
    auto devB = GiveDevices(*b);
    devB->Camera = false;  // Bob only watches
    std::mutex lock;
    QByteArray stream;
    TVideoTransmitter::FrameTap = [&](const QString& login, const QByteArray& frame) {
        if (login == QStringLiteral("alice")) {
            std::lock_guard<std::mutex> g(lock);
            stream += frame;
        }
    };
    std::vector<QImage> pictures;
    b->OnReceivedVideoImage = [&](QObject*, const QString& login, const QImage& picture) {
        EXPECT_EQ(login, QStringLiteral("alice"));
        pictures.push_back(picture);
    };
    Call(*a, *b);
    ASSERT_TRUE(qxtest::WaitFor([&] { return pictures.size() >= 8; }, 20000));
    b->StopVideoTransmite(QStringLiteral("alice"));
    EXPECT_TRUE(a->VideoCalls.empty() || qxtest::WaitFor([&] { return a->VideoCalls.empty(); }));

    // Every picture is close to one of the pattern's pictures as the camera made them.
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(pictures[i].size(), QSize(320, 240));
        double best = 0;
        for (int n = 0; n < 200; ++n)
            best = std::max(best, Psnr(pictures[i], TTestMediaDevices::Pattern(n, 640, 480, false).scaled(320, 240,
                                                                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        EXPECT_GT(best, 24.0) << "picture " << i;
    }
    // The frames Bob put together are an MPEG-4 stream that ffmpeg decodes.
    const QString file = fTemp.path() + QStringLiteral("/call.m4v");
    {
        std::lock_guard<std::mutex> g(lock);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stream);
    }
    QByteArray raw;
    ASSERT_TRUE(Run("ffmpeg", {"-v", "error", "-f", "m4v", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}, &raw));
    ASSERT_GE(raw.size(), qsizetype(320 * 240 * 3 * 8));
    const QImage first(reinterpret_cast<const uchar*>(raw.constData()), 320, 240, 320 * 3, QImage::Format_RGB888);
    EXPECT_GT(Psnr(first, pictures[0]), 35.0);  // ffmpeg and our decoder agree
}

TEST_F(VideoCallTest, AKeyFrameOfMoreThan40000BytesArrives)
{
    auto [a, b] = AliceAndBobOnRelay();
    auto devA = GiveDevices(*a);
    devA->CameraNoise = true;  // noise hardly compresses
    TVideoTransmitter::Quant = 2;
    GiveDevices(*b)->Camera = false;
    int pictures = 0;
    b->OnReceivedVideoImage = [&](QObject*, const QString&, const QImage&) { ++pictures; };
    Call(*a, *b);
    ASSERT_TRUE(qxtest::WaitFor([&] { return pictures >= 2; }, 20000));
    const auto call = TVideoTransmitter::Find(b, QStringLiteral("alice"));
    ASSERT_TRUE(call);
    EXPECT_GT(call->State()->LargestFrameReceived.load(), 40000);
    b->StopVideoTransmite(QStringLiteral("alice"));
}
