// Call media speed: GSM 6.10 encoding and decoding as a multiple of real time
// beside libgsm called bare; 320x240 video encode+decode frames per second
// beside ffmpeg's mpeg4 encoder on the same frames; mouth-to-ear latency of
// room voice through a voice hub on loopback beside the floor its capture
// buffer and the loopback transfer set.
#include "bench/support/BenchSupport.h"
#include "engine/core/QuorvixClient.h"
#include "engine/media/GsmCodec.h"
#include "engine/media/MediaDevices.h"
#include "engine/media/RoomAudioTransmitter.h"
#include "engine/media/TestMediaDevices.h"
#include "engine/media/XvidDecoder.h"
#include "engine/media/XvidEncoder.h"
#include "standin/voicehub/VoiceHubs.h"

#include <gsm.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

using qxbench::Pump;

// ---- GSM ----

QByteArray Speechlike(int seconds)
{
    // Sixteen-bit little-endian mono at 8000 samples a second: 60 s gives 480,000 samples in
    // 960,000 bytes, all written below.
    QByteArray pcm(seconds * 8000 * 2, Qt::Uninitialized);
    for (int i = 0; i < seconds * 8000; ++i) {
        const double t = i / 8000.0;
        // A tone whose pitch swings between 50 and 350 Hz, plus a quieter 1700 Hz tone, so |v|
        // stays at most 0.4.
        const double v = 0.3 * std::sin(2 * M_PI * (200 + 150 * std::sin(t * 3)) * t) + 0.1 * std::sin(2 * M_PI * 1700 * t);
        // The envelope 0.5 + 0.5 sin(7t) runs from 0 to 1, so samples peak near 0.4 × 32767 ≈
        // 13107 and fit qint16.
        qToLittleEndian<qint16>(qint16(v * 32767 * (0.5 + 0.5 * std::sin(t * 7))), pcm.data() + i * 2);
    }
    return pcm;
}

void BenchGsm()
{
    constexpr int seconds = 60;
    const QByteArray pcm = Speechlike(seconds);
    QElapsedTimer clock;

    // Ours: 200 ms capture buffers in, whole packets of blocks out.
    TGsmCodec codec;
    QByteArray ours;
    clock.start();
    // 3200 bytes is 1600 samples, 200 ms at 8 kHz, so the 960,000 bytes make 300 Encode calls of
    // one whole capture buffer each.
    for (qsizetype at = 0; at < pcm.size(); at += 3200)
        ours += codec.Encode(pcm.mid(at, 3200));
    const double ourEncode = clock.nsecsElapsed() / 1e9;
    QByteArray ourPcm;
    clock.start();
    for (qsizetype at = 0; at < ours.size(); at += 5 * TGsmCodec::BlockBytes)
        ourPcm += codec.Decode(ours.mid(at, 5 * TGsmCodec::BlockBytes));
    const double ourDecode = clock.nsecsElapsed() / 1e9;

    // libgsm bare: 160-sample frames, alternately 32 and 33 bytes in WAV49 packing.
    gsm enc = gsm_create(), dec = gsm_create();
    int on = 1;
    gsm_option(enc, GSM_OPT_WAV49, &on);
    gsm_option(dec, GSM_OPT_WAV49, &on);
    // 320 bytes is one 160-sample frame, giving 3000 frames packed two to 65 bytes, so bare holds
    // 1500 × 65 = 97,500 bytes.
    const int frames = int(pcm.size() / 320);
    std::vector<gsm_byte> bare(size_t(frames / 2) * 65);
    std::vector<gsm_signal> in(size_t(frames) * 160), out(size_t(frames) * 160);
    std::memcpy(in.data(), pcm.constData(), size_t(frames) * 320);
    clock.start();
    for (int f = 0; f + 1 < frames; f += 2) {
        gsm_encode(enc, &in[size_t(f) * 160], &bare[size_t(f / 2) * 65]);
        // The pair's second frame goes 32 bytes in when encoding but is read 33 bytes in when
        // decoding, the split libgsm's WAV49 mode uses in each direction.
        gsm_encode(enc, &in[size_t(f + 1) * 160], &bare[size_t(f / 2) * 65 + 32]);
    }
    const double bareEncode = clock.nsecsElapsed() / 1e9;
    clock.start();
    for (int f = 0; f + 1 < frames; f += 2) {
        gsm_decode(dec, &bare[size_t(f / 2) * 65], &out[size_t(f) * 160]);
        gsm_decode(dec, &bare[size_t(f / 2) * 65 + 33], &out[size_t(f + 1) * 160]);
    }
    const double bareDecode = clock.nsecsElapsed() / 1e9;
    gsm_destroy(enc);
    gsm_destroy(dec);
    // Our stream matches only if TGsmCodec's packets are exactly these 65-byte pairs, in the same
    // order, for all 3000 frames.
    const bool same = ours == QByteArray(reinterpret_cast<const char*>(bare.data()), qsizetype(bare.size()));

    std::printf("GSM 6.10 (%d s of sound), multiple of real time:\n", seconds);
    // Bare time over our time, so a ratio above 1 means ours runs faster than libgsm called
    // directly.
    std::printf("  encode: ours %8.0fx   libgsm bare %8.0fx   ratio %.2f\n", seconds / ourEncode, seconds / bareEncode,
                bareEncode / ourEncode);
    std::printf("  decode: ours %8.0fx   libgsm bare %8.0fx   ratio %.2f\n", seconds / ourDecode, seconds / bareDecode,
                bareDecode / ourDecode);
    std::printf("  (our blocks %s libgsm's)\n", same ? "are byte for byte" : "DIFFER from");
}

// ---- Video ----

void BenchVideo(const QString& tempDir)
{
    constexpr int frames = 300;
    std::vector<QImage> pictures;
    for (int n = 0; n < frames; ++n)
        pictures.push_back(TTestMediaDevices::Pattern(n, TXvidEncoder::Width, TXvidEncoder::Height, false));

    QElapsedTimer clock;
    qint64 bytes = 0;
    {
        // The encoder lives in this block and the clock is read after it closes, so construction
        // is untimed but destruction falls inside the encode-only time.
        TXvidEncoder encoder;
        clock.start();
        for (const QImage& p : pictures)
            bytes += encoder.Encode(p, 1 << 20).size();
    }
    const double encodeOnly = clock.nsecsElapsed() / 1e9;
    // Fresh encoder and decoder, so the combined pass starts from the same state as the
    // encode-only pass.
    TXvidEncoder encoder;
    TXvidDecoder decoder;
    int decoded = 0;
    clock.start();
    for (const QImage& p : pictures) {
        QImage out;
        if (decoder.Decode(encoder.Encode(p, 1 << 20), &out) > 0)
            ++decoded;
    }
    const double both = clock.nsecsElapsed() / 1e9;

    // ffmpeg's mpeg4 encoder on the same frames, read raw from a file.
    const QString raw = tempDir + QStringLiteral("/frames.bgr");
    {
        // The frames go back to back as packed BGR rows of width × 3 bytes, 230,400 bytes for a
        // 320x240 frame, with scanline padding left out.
        QFile f(raw);
        f.open(QIODevice::WriteOnly);
        for (const QImage& p : pictures) {
            const QImage bgr = p.convertToFormat(QImage::Format_BGR888);
            for (int y = 0; y < bgr.height(); ++y)
                f.write(reinterpret_cast<const char*>(bgr.constScanLine(y)), bgr.width() * 3);
        }
    }
    QProcess ff;
    // ffmpeg reads the file at the size -s gives, which must match the frames, encodes on one
    // thread and discards the output; -benchmark prints its timing on stderr.
    ff.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-nostdin", "-benchmark", "-f", "rawvideo", "-pix_fmt", "bgr24",
                                        "-s", "320x240", "-i", raw, "-c:v", "mpeg4", "-threads", "1", "-f", "null", "-"});
    ff.waitForFinished(120000);
    const QString log = QString::fromUtf8(ff.readAllStandardError());
    // With no rtime match, from a failed start or a run past the 120 s wait, ffTime stays 0 and
    // the log's tail is printed instead.
    const auto m = QRegularExpression(QStringLiteral("rtime=([0-9.]+)s")).match(log);
    const double ffTime = m.hasMatch() ? m.captured(1).toDouble() : 0;

    std::printf("Video 320x240 (%d frames of the moving pattern), frames per second:\n", frames);
    std::printf("  ours encode only      %8.0f fps (%.0f bytes a frame)\n", frames / encodeOnly, double(bytes) / frames);
    std::printf("  ours encode+decode    %8.0f fps (%d decoded)\n", frames / both, decoded);
    if (ffTime > 0)
        std::printf("  ffmpeg mpeg4 encode   %8.0f fps   ratio ours(enc+dec)/ffmpeg(enc) %.2f\n", frames / ffTime,
                    (frames / both) / (frames / ffTime));
    else
        std::printf("  ffmpeg did not run: %s\n", qPrintable(log.right(200)));
}

// ---- Mouth-to-ear ----

// Devices that speak a click at the start of every fifth capture buffer and
// note when each click is spoken and when it would be heard.
class ClickDevices : public TMediaDevices {
public:
    // Started by the constructor; Spoken and Heard hold milliseconds on it and are written from
    // Source and Sink under Lock.
    QElapsedTimer Clock;
    std::mutex Lock;
    std::vector<double> Spoken, Heard;  // ms on Clock

    ClickDevices() { Clock.start(); }

    // Every source and sink shares this object, so the speaking and listening engines fill the
    // same Spoken and Heard lists.
    std::unique_ptr<IAudioSource> NewAudioSource(int) override { return std::make_unique<Source>(*this); }
    std::unique_ptr<IAudioSink> NewAudioSink(int) override { return std::make_unique<Sink>(*this); }
    std::unique_ptr<IVideoSource> NewVideoSource(int) override { return nullptr; }
    bool HasCamera() const override { return false; }

private:
    class Source : public IAudioSource {
    public:
        explicit Source(ClickDevices& d) : fD(d) {}
        bool Open(const TPcmFormat&, int bufferBytes, std::function<void(const QByteArray&)> onData) override
        {
            fTimer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&fTimer, &QTimer::timeout, [this, bufferBytes, onData] {
                QByteArray buffer(bufferBytes, char(0x80));
                // Buffers 0, 5, 10 and so on carry the click, one a second at 200 ms a buffer: 20
                // bytes of 0xF0, above the sink's 0xC0 threshold, in a buffer otherwise 0x80.
                if (fCount++ % 5 == 0) {
                    buffer.replace(0, 20, QByteArray(20, char(0xF0)));
                    // The lock lives only inside this branch, so it is released before onData
                    // hands the buffer on.
                    std::lock_guard<std::mutex> g(fD.Lock);
                    // The buffer's first sample was spoken one buffer ago.
                    fD.Spoken.push_back(double(fD.Clock.nsecsElapsed()) / 1e6 - 200.0);
                }
                onData(buffer);
            });
            // This period is the 200 ms that the Spoken time subtracts, and the two must agree.
            fTimer.start(200);
            return true;
        }
        void Close() override { fTimer.stop(); }

    private:
        ClickDevices& fD;
        QTimer fTimer;
        int fCount = 0;
    };

    class Sink : public IAudioSink {
    public:
        explicit Sink(ClickDevices& d) : fD(d) {}
        bool Open(const TPcmFormat& f) override
        {
            fRate = f.BytesPerSecond();
            return true;
        }
        void Write(const QByteArray& pcm) override
        {
            std::lock_guard<std::mutex> g(fD.Lock);
            const double now = double(fD.Clock.nsecsElapsed()) / 1e6;
            // ahead is earlier-written sound still queued; each write is modelled as playing right
            // after the previous one, never before now.
            const double ahead = std::max(0.0, fPlayedUntil - now);
            for (qsizetype i = 0; i < pcm.size(); ++i) {
                // A click is heard at a rising edge from quiet to a byte above 0xC0; fLoud carries
                // over between writes, so a click split across two writes counts once.
                const bool loud = uchar(pcm[i]) > 0xC0;
                if (loud && !fLoud)
                    fD.Heard.push_back(now + ahead + i * 1000.0 / fRate);
                fLoud = loud;
            }
            fPlayedUntil = now + ahead + pcm.size() * 1000.0 / fRate;
        }
        void Clear() override {}
        int QueuedMs() const override
        {
            std::lock_guard<std::mutex> g(fD.Lock);
            return int(std::max(0.0, fPlayedUntil - double(fD.Clock.nsecsElapsed()) / 1e6));
        }
        void Close() override {}

    private:
        ClickDevices& fD;
        int fRate = 11025;
        double fPlayedUntil = 0;
        bool fLoud = false;
    };
};

// One frame of 2205 bytes of sound over a loopback TCP link, one way (median ms).
double LoopbackOneWayMs()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket a;
    a.connectToHost(QHostAddress::LocalHost, server.serverPort());
    a.waitForConnected(3000);
    server.waitForNewConnection(3000);
    QTcpSocket* b = server.nextPendingConnection();
    std::vector<double> ms;
    const QByteArray frame(2205 + 8, 'x');
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        a.write(frame);
        a.flush();
        qint64 got = 0;
        // Reads until the whole frame has arrived; if 3 s pass with nothing, the loop ends and
        // that wait is still recorded.
        while (got < frame.size() && b->waitForReadyRead(3000))
            got += b->readAll().size();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // 200 sorted samples, so the median is element 100.
    return ms[ms.size() / 2];
}

void BenchLatency(const QString& tempDir)
{
    // The engines only hold the room voice links; they never log in.
    auto newClient = [&](const QString& name) { return qxbench::NewClient(tempDir + QLatin1Char('/') + name, 0); };
    auto devices = std::make_shared<ClickDevices>();
    auto speaker = newClient(QStringLiteral("alice"));
    auto listener = newClient(QStringLiteral("bob"));
    speaker->MediaDevices = devices;
    listener->MediaDevices = devices;
    TVoiceHubs hubs;
    const uint16_t port = hubs.Open(20000, 32767);
    const auto rx = TRoomAudioTransmitter::Create(QStringLiteral("alice"), port, QStringLiteral("127.0.0.1"), false, listener.get());
    // The receiving link is up before the sending transmitter exists, so the first clicks already
    // have a listener to reach.
    Pump([&] { return rx->LinkConnected(); });
    const auto tx = TRoomAudioTransmitter::Create(QStringLiteral("alice"), port, QStringLiteral("127.0.0.1"), true, speaker.get());
    constexpr int clicks = 20;
    // Waits up to 60 s for 20 heard clicks, about 20 s at one click a second.
    Pump([&] {
        std::lock_guard<std::mutex> g(devices->Lock);
        return devices->Heard.size() >= size_t(clicks);
    }, 60000);
    std::vector<double> latency;
    {
        std::lock_guard<std::mutex> g(devices->Lock);
        // Every spoken click is heard once, in order.
        for (size_t i = 0; i < devices->Heard.size() && i < devices->Spoken.size(); ++i)
            latency.push_back(devices->Heard[i] - devices->Spoken[i]);
    }
    // Both transmitters are freed before the loopback probe, so its transfers do not compete with
    // room voice.
    TRoomAudioTransmitter::FreeTransmitter(speaker.get(), QStringLiteral("alice"));
    TRoomAudioTransmitter::FreeTransmitter(listener.get(), QStringLiteral("alice"));
    if (latency.empty()) {
        std::printf("Mouth-to-ear: no click was heard\n");
        return;
    }
    std::sort(latency.begin(), latency.end());
    const double median = latency[latency.size() / 2];
    // With a one-way hop of 0.1 ms the floor is 200.2 ms, and the ratio shows how far the median
    // lies above it.
    const double floor = 200.0 + 2 * LoopbackOneWayMs();  // capture buffer, speaker-to-hub and hub-to-listener
    std::printf("Room voice mouth-to-ear on loopback (%zu clicks): median %.1f ms, max %.1f ms\n", latency.size(), median,
                latency.back());
    std::printf("  floor (200 ms capture buffer + two loopback hops) %.1f ms   ratio %.2f\n", floor, median / floor);
}

}  // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication is built, so the benchmarks need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    qputenv("XDG_CONFIG_HOME", (temp.path() + QStringLiteral("/config")).toUtf8());
    BenchGsm();
    BenchVideo(temp.path());
    BenchLatency(temp.path());
    return 0;
}
