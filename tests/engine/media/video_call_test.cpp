// One-to-one video calls between two engines through the stand-in server.
#include "MediaFixture.h"

#include "engine/media/SendVideoThread.h"
#include "engine/media/VideoTransmitter.h"
#include "engine/media/XvidDecoder.h"

#include <mutex>

namespace {

// Peak signal-to-noise ratio in decibels over the RGB bytes of two pictures; both are converted to
// RGB888 and y is read at x's rows and widths, so the pair is expected to be the same size. For
// example, a mean squared error of 65.025 gives 65025 / 65.025 = 1000, and 10 * log10(1000) = 30
// dB.
double Psnr(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double se = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int i = 0; i < x.width() * 3; ++i) {
            const double d = double(x.constScanLine(r)[i]) - double(y.constScanLine(r)[i]);
            se += d * d;
        }
    // Each pixel contributes three byte differences, so the sum is divided by width * height * 3.
    const double mse = se / (x.width() * x.height() * 3.0);
    // A zero error would make the logarithm infinite, so identical pictures score a fixed 99,
    // which is above every threshold these tests use.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The video call events one engine fired, in order.
struct VideoLog {
    // One line per event, such as "response bob 1", where the bool is printed as 1 or 0.
    QStringList Events;
    // Assigns over the engine's six video-call handlers. Watching with a new log therefore
    // detaches the old one, which is how each loop case below starts from empty lists.
    void Watch(TQuorvixClient& c)
    {
        c.OnSendedVideoTransmiteRequest = [this](QObject*, const QString& l) { Events << "sent " + l; };
        c.OnGettedVideoTransmiteRequest = [this](QObject*, const QString& l) { Events << "request " + l; };
        c.OnGettedVideoTransmiteResponse = [this](QObject*, const QString& l, bool a) {
            Events << QStringLiteral("response %1 %2").arg(l).arg(a);
        };
        c.OnGettedCancelVideoTransmite = [this](QObject*, const QString& l) { Events << "cancel " + l; };
        c.OnGettedStopVideoTransmite = [this](QObject*, const QString& l, bool s) {
            Events << QStringLiteral("stop %1 %2").arg(l).arg(s);
        };
        // Both bools of the connected event are ignored; only the login is logged.
        c.OnGettedVideoTransmiteConnectted = [this](QObject*, const QString& l, bool, bool) {
            Events << "connected " + l;
        };
    }
};

}  // namespace

class VideoCallTest : public MediaTest {
protected:
    // Puts back the class-wide settings that single tests change, so the next test in the process
    // starts from these values.
    void TearDown() override
    {
        TSendVideoThread::FramePauseMs = 50;
        TVideoTransmitter::FrameTap = nullptr;
        TVideoTransmitter::Quant = 0;
        MediaTest::TearDown();
    }

    // Alice calls Bob, Bob answers; both wait for pictures.
    void Call(TQuorvixClient& a, TQuorvixClient& b)
    {
        // The handler stays on Bob's engine after Call returns; Bob accepts only once his engine
        // has fired the request event.
        bool asked = false;
        b.OnGettedVideoTransmiteRequest = [&](QObject*, const QString&) { asked = true; };
        a.SendVideoTransmiteRequest(QStringLiteral("bob"));
        ASSERT_TRUE(qxtest::WaitFor([&] { return asked; }));
        b.AcceptVideoTransmite(QStringLiteral("alice"));
    }
};

TEST_F(VideoCallTest, PatternFramesArriveDecodedAndTheStreamDecodesWithFfmpeg)
{
    const auto ab = AliceAndBobOnRelay();
    auto a = ab.first;
    auto b = ab.second;
    GiveDevices(*a);
    auto devB = GiveDevices(*b);
    // With Bob's camera off, only Alice's pictures travel.
    devB->Camera = false;  // Bob only watches
    std::mutex lock;
    QByteArray stream;
    // The tap collects Alice's encoded frames as Bob's side gets them; the mutex guards the stream
    // against the tap's caller and the file write below.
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
    // Stopping from Bob's side ends Alice's call, either before this check or within the wait.
    EXPECT_TRUE(a->VideoCalls.empty() || qxtest::WaitFor([&] { return a->VideoCalls.empty(); }));

    // Every picture is close to one of the pattern's pictures as the camera made them.
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Alice's camera makes 640x480 pictures, and each one arrives scaled to 320x240.
        ASSERT_EQ(pictures[i].size(), QSize(320, 240));
        double best = 0;
        // Which pattern picture a received one came from is not known, so the first 200 are all
        // tried and the best PSNR is kept.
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
    // ffmpeg reads the stream as raw MPEG-4 video and writes packed 24-bit RGB frames to standard
    // output.
    ASSERT_TRUE(Run("ffmpeg", {"-v", "error", "-f", "m4v", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}, &raw));
    // Eight whole frames: 320 * 240 * 3 = 230400 bytes each, 1843200 in all.
    ASSERT_GE(raw.size(), qsizetype(320 * 240 * 3 * 8));
    // The image wraps the first 230400 bytes of raw without copying them; raw outlives it.
    const QImage first(reinterpret_cast<const uchar*>(raw.constData()), 320, 240, 320 * 3, QImage::Format_RGB888);
    EXPECT_GT(Psnr(first, pictures[0]), 35.0);  // ffmpeg and our decoder agree
}

TEST_F(VideoCallTest, AKeyFrameOfMoreThan40000BytesArrives)
{
    const auto ab = AliceAndBobOnRelay();
    auto a = ab.first;
    auto b = ab.second;
    auto devA = GiveDevices(*a);
    // Together with quantiser 2, noise keeps a key frame above 40000 bytes, which the receiver's
    // state records as its largest frame.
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

TEST_F(VideoCallTest, RequestEndsByRefusalCancelOrStopFromEitherSide)
{
    enum Ending { BobRefuses, AliceCancels, AliceStops, BobStops };
    // Each row gives the ending to act out and the exact events each side should log, in order.
    const struct {
        const char* Name;
        Ending How;
        QStringList Alice, Bob;
    } cases[] = {
        {"Bob refuses", BobRefuses, {"sent bob", "response bob 0"}, {"request alice", "response alice 0"}},
        {"Alice cancels", AliceCancels, {"sent bob", "cancel bob"}, {"request alice", "cancel alice"}},
        {"Alice stops", AliceStops, {"sent bob", "response bob 1", "connected bob", "stop bob 1"},
         {"request alice", "response alice 1", "connected alice", "stop alice 0"}},
        {"Bob stops", BobStops, {"sent bob", "response bob 1", "connected bob", "stop bob 0"},
         {"request alice", "response alice 1", "connected alice", "stop alice 1"}},
    };
    const auto ab = AliceAndBobOnRelay();
    auto a = ab.first;
    auto b = ab.second;
    auto devA = GiveDevices(*a);
    auto devB = GiveDevices(*b);
    // The same two engines serve every case, so each case must leave no calls and no open cameras
    // behind; otherwise the size checks of the next case fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        VideoLog la, lb;
        la.Watch(*a);
        lb.Watch(*b);
        a->SendVideoTransmiteRequest(QStringLiteral("bob"));
        ASSERT_TRUE(qxtest::WaitFor([&] { return lb.Events.contains("request alice"); }));
        ASSERT_EQ(a->VideoCalls.size(), 1u);
        ASSERT_EQ(b->VideoCalls.size(), 1u);
        const QString last = c.Alice.last();
        switch (c.How) {
        case BobRefuses:
            b->RefuseVideoTransmite(QStringLiteral("alice"));
            break;
        case AliceCancels:
            a->CancelVideoTransmite(QStringLiteral("bob"));
            break;
        case AliceStops:
        case BobStops:
            b->AcceptVideoTransmite(QStringLiteral("alice"));
            // Both cameras run once the call is connected.
            ASSERT_TRUE(qxtest::WaitFor([&] {
                return la.Events.contains("connected bob") && lb.Events.contains("connected alice") &&
                       devA->OpenCameras() == 1 && devB->OpenCameras() == 1;
            }, 10000));
            if (c.How == AliceStops)
                a->StopVideoTransmite(QStringLiteral("bob"));
            else
                b->StopVideoTransmite(QStringLiteral("alice"));
            break;
        }
        // Waits for the counts first so that a slow event fails with both logs printed rather than
        // as a bare mismatch.
        ASSERT_TRUE(qxtest::WaitFor([&] {
            return la.Events.size() == c.Alice.size() && lb.Events.size() == c.Bob.size();
        })) << la.Events.join(", ").toStdString() << " / " << lb.Events.join(", ").toStdString();
        EXPECT_EQ(la.Events, c.Alice);
        EXPECT_EQ(lb.Events, c.Bob);
        EXPECT_TRUE(a->VideoCalls.empty());
        EXPECT_TRUE(b->VideoCalls.empty());
        EXPECT_EQ(devA->OpenCameras(), 0);
        EXPECT_EQ(devB->OpenCameras(), 0);
    }
}

TEST_F(VideoCallTest, AStalledSenderQueuesAtMostFivePictures)
{
    const auto ab = AliceAndBobOnRelay();
    auto a = ab.first;
    auto b = ab.second;
    auto devA = GiveDevices(*a);
    // Pictures every 10 ms fill the queue quickly while the sender stands still.
    devA->CameraIntervalMs = 10;
    GiveDevices(*b)->Camera = false;
    // After its first frame the sender pauses far longer than the test runs.
    TSendVideoThread::FramePauseMs = 60000;
    Call(*a, *b);
    std::shared_ptr<TVideoTransmitter::TCallState> state;
    // Capturing marks the point where Alice's camera feeds the call; the state is kept so the
    // queue can be read later.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto call = TVideoTransmitter::Find(a, QStringLiteral("bob"));
        state = call ? call->State() : nullptr;
        return call && call->Capturing;
    }, 10000));
    // The queue is read under the state's own lock, the one the capture and sender sides share.
    auto queued = [&] {
        std::lock_guard<std::mutex> g(state->Lock);
        return int(state->Queue.size());
    };
    // The camera goes on making pictures while nothing takes them.
    int most = 0;
    const int from = devA->CameraFrames();
    // Waits until the camera has made four times the queue limit since capturing began, so the
    // limit must have been reached and held.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        most = std::max(most, queued());
        return devA->CameraFrames() >= from + 4 * TVideoTransmitter::MaxQueuedFrames;
    }, 10000));
    const auto call = TVideoTransmitter::Find(a, QStringLiteral("bob"));
    ASSERT_TRUE(call);
    for (int i = 0; i < 20; ++i) {
        // Grabbing pictures directly adds twenty more beyond the camera's, and the queue still
        // must not grow past the limit.
        call->Grabbed(TTestMediaDevices::Pattern(i, 640, 480, false));
        most = std::max(most, queued());
    }
    EXPECT_LE(state->FramesSent.load(), 1);  // the sender really stood still
    EXPECT_EQ(most, TVideoTransmitter::MaxQueuedFrames);
    EXPECT_EQ(queued(), TVideoTransmitter::MaxQueuedFrames);
    a->StopVideoTransmite(QStringLiteral("bob"));
    // Stopping closes Alice's camera before the call returns; this is checked without waiting.
    EXPECT_EQ(devA->OpenCameras(), 0);
}
