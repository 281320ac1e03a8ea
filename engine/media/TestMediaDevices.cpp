/*
 * Simulated audio and video devices. The microphone plays a WAV file, or silence, in buffers paced
 * by a timer against a clock. Each speaker records every written byte in a TAudioRecord while
 * modelling real-time playback, so that cleared, unplayed audio is taken back out. The camera
 * paints a moving pattern on a timer. Shared counters show how many microphones and cameras are
 * open, and Records returns every speaker's record, even after the speaker is gone. The timers are
 * Qt timers, so they fire only while their thread runs an event loop.
 */
#include "engine/media/TestMediaDevices.h"

#include "platform/MainThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QtEndian>
#include <cmath>
#include <random>

// ---- Record ----

void TAudioRecord::Append(const QByteArray& pcm)
{
    std::lock_guard<std::mutex> g(fLock);
    fPlayed.append(pcm);
}

void TAudioRecord::DropTail(int bytes)
{
    std::lock_guard<std::mutex> g(fLock);
    // Bounded by the size, so dropping more than was recorded empties the record.
    fPlayed.chop(qMin<qsizetype>(bytes, fPlayed.size()));
}

QByteArray TAudioRecord::Played() const
{
    std::lock_guard<std::mutex> g(fLock);
    return fPlayed;
}

void TAudioRecord::CountClear()
{
    std::lock_guard<std::mutex> g(fLock);
    ++Clears;
}

int TAudioRecord::ClearCount() const
{
    std::lock_guard<std::mutex> g(fLock);
    return Clears;
}

// ---- Microphone ----

namespace {

class TWavAudioSource : public IAudioSource {
public:
    // fOpen is the factory's counter, shared by every source it made.
    TWavAudioSource(QString wav, std::shared_ptr<std::atomic<int>> open) : fWav(std::move(wav)), fOpen(std::move(open)) {}
    ~TWavAudioSource() override { Close(); }

    bool Open(const TPcmFormat& format, int bufferBytes, std::function<void(const QByteArray&)> onData) override
    {
        // An earlier open is closed first, so reopening does not count twice.
        Close();
        fFormat = format;
        fBufferBytes = bufferBytes;
        fOnData = std::move(onData);
        // With no file path, every buffer is silence.
        fSound = fWav.isEmpty() ? QByteArray() : TTestMediaDevices::LoadWav(fWav, format);
        fPos = 0;
        fDelivered = 0;
        fClock.start();
        fTimer = std::make_unique<QTimer>();
        fTimer->setTimerType(Qt::PreciseTimer);
        // A quarter of one buffer's duration, at least 1 ms. Example: 2205-byte buffers at 11025
        // bytes per second last 200 ms, so the timer fires every 50 ms.
        fTimer->setInterval(qMax(1, bufferBytes * 1000 / format.BytesPerSecond() / 4));
        QObject::connect(fTimer.get(), &QTimer::timeout, [this] { Tick(); });
        fTimer->start();
        ++*fOpen;
        return true;
    }

    void Close() override
    {
        // Only an open source decrements the counter, so closing twice counts once.
        if (fTimer)
            --*fOpen;
        fTimer.reset();
    }

private:
    // Delivers every buffer that is due by the clock, so a late timer does not slow the sound.
    void Tick()
    {
        // Buffers due since Open: elapsed ms times bytes per second, divided by 1000, then by the
        // buffer size. Example: 450 ms at 11025 bytes per second with 2205-byte buffers gives 2
        // buffers due.
        const qint64 due = fClock.elapsed() * fFormat.BytesPerSecond() / 1000 / fBufferBytes;
        // fTimer is checked each pass because the callback may close the source.
        while (fDelivered < due && fTimer) {
            // Filled with silence, 0x80 for unsigned 8-bit and 0 otherwise, so that buffers after
            // the end of the sound stay silent.
            QByteArray buffer(fBufferBytes, fFormat.BitsPerSample == 8 ? char(0x80) : char(0));
            const int n = int(qMin<qsizetype>(fBufferBytes, fSound.size() - fPos));
            if (n > 0) {
                std::memcpy(buffer.data(), fSound.constData() + fPos, size_t(n));
                fPos += n;
            }
            ++fDelivered;
            // A copy is called, since the callback may reopen the source and replace fOnData.
            const auto keep = fOnData;
            keep(buffer);  // may close this source
        }
    }

    QString fWav;
    std::shared_ptr<std::atomic<int>> fOpen;
    TPcmFormat fFormat;
    int fBufferBytes = 0;
    std::function<void(const QByteArray&)> fOnData;
    QByteArray fSound;
    qsizetype fPos = 0;
    qint64 fDelivered = 0;
    QElapsedTimer fClock;
    std::unique_ptr<QTimer> fTimer;
};

// ---- Speaker ----

class TRecordingAudioSink : public IAudioSink {
public:
    explicit TRecordingAudioSink(std::shared_ptr<TAudioRecord> record) : fRecord(std::move(record)) {}

    bool Open(const TPcmFormat& format) override
    {
        std::lock_guard<std::mutex> g(fLock);
        // The format is stored in the record, which is where QueuedMs and Play read the rate from.
        fRecord->Format = format;
        fQueued = 0;
        fClock.start();
        return true;
    }

    void Write(const QByteArray& pcm) override
    {
        std::lock_guard<std::mutex> g(fLock);
        // Playback is brought up to date before each change to the queued amount.
        Play();
        fQueued += pcm.size();
        fRecord->Append(pcm);
    }

    void Clear() override
    {
        std::lock_guard<std::mutex> g(fLock);
        Play();
        // Only bytes not yet counted as played are taken back out of the record.
        fRecord->DropTail(int(fQueued));  // never heard
        fQueued = 0;
        fRecord->CountClear();
    }

    int QueuedMs() const override
    {
        std::lock_guard<std::mutex> g(fLock);
        Play();
        // Example: 2205 bytes queued at 11025 bytes per second give 200 ms.
        return int(fQueued * 1000 / qMax(1, fRecord->Format.BytesPerSecond()));
    }

    void Close() override {}

private:
    // Plays in real time what is queued.
    void Play() const
    {
        // Before Open the clock is invalid and time stands at 0.
        const qint64 now = fClock.isValid() ? fClock.elapsed() : 0;
        const qint64 played = (now - fLastPlay) * fRecord->Format.BytesPerSecond() / 1000;
        // fLastPlay moves only when at least one byte was played, so short intervals add up
        // instead of being lost.
        if (played > 0) {
            fQueued = qMax<qint64>(0, fQueued - played);
            fLastPlay = now;
        }
    }

    std::shared_ptr<TAudioRecord> fRecord;
    mutable std::mutex fLock;
    mutable qint64 fQueued = 0;
    mutable qint64 fLastPlay = 0;
    QElapsedTimer fClock;
};

}  // namespace

// ---- Camera ----

class TPatternVideoSource : public IVideoSource {
public:
    // The owner's camera fields are read on every tick, so changes to them take effect on the next
    // frame.
    explicit TPatternVideoSource(TTestMediaDevices& owner) : fOwner(owner) {}
    ~TPatternVideoSource() override { Stop(); }

    bool Start(std::function<void(const QImage&)> onFrame) override
    {
        Stop();
        fOnFrame = std::move(onFrame);
        fTimer = std::make_unique<QTimer>();
        QObject::connect(fTimer.get(), &QTimer::timeout, [this] {
            // Each tick paints the next frame number, so the picture moves.
            const QImage picture = TTestMediaDevices::Pattern(fNumber++, fOwner.CameraWidth, fOwner.CameraHeight,
                                                              fOwner.CameraNoise, fOwner.CameraTint);
            ++fOwner.fCameraFrames;
            // A copy is called, since the callback may restart or stop the camera.
            const auto keep = fOnFrame;
            keep(picture);
        });
        fTimer->start(fOwner.CameraIntervalMs);
        ++fOwner.fOpenCameras;
        return true;
    }

    void Stop() override
    {
        if (fTimer)
            --fOwner.fOpenCameras;
        fTimer.reset();
    }

private:
    TTestMediaDevices& fOwner;
    std::function<void(const QImage&)> fOnFrame;
    std::unique_ptr<QTimer> fTimer;
    int fNumber = 0;
};

// ---- Factory ----

TTestMediaDevices::TTestMediaDevices() : InputWav(qEnvironmentVariable("QX_AUDIO_INPUT")) {}

// The device index is ignored; every source plays InputWav.
std::unique_ptr<IAudioSource> TTestMediaDevices::NewAudioSource(int) { return std::make_unique<TWavAudioSource>(InputWav, fOpenSources); }

std::unique_ptr<IAudioSink> TTestMediaDevices::NewAudioSink(int)
{
    // Each sink gets its own record, kept by the factory so it can still be read after the sink is
    // gone.
    auto record = std::make_shared<TAudioRecord>();
    std::lock_guard<std::mutex> g(fLock);
    fRecords.push_back(record);
    return std::make_unique<TRecordingAudioSink>(record);
}

std::unique_ptr<IVideoSource> TTestMediaDevices::NewVideoSource(int)
{
    // With Camera unset, no video source is made.
    if (!Camera)
        return nullptr;
    return std::make_unique<TPatternVideoSource>(*this);
}

std::vector<std::shared_ptr<TAudioRecord>> TTestMediaDevices::Records() const
{
    std::lock_guard<std::mutex> g(fLock);
    return fRecords;
}

QImage TTestMediaDevices::Pattern(int n, int width, int height, bool noise, const QColor& tint)
{
    // A valid tint is mixed as three parts tint to one part of the plain pattern. Example: pattern
    // 0 with tint 255 gives 765/4 = 191.
    if (tint.isValid() && !noise) {
        // Three parts tint to one part pattern: the picture still moves, its colour tells the camera.
        QImage img = Pattern(n, width, height, false);
        const int tr = tint.red() * 3, tg = tint.green() * 3, tb = tint.blue() * 3;
        for (int y = 0; y < height; ++y) {
            uchar* line = img.scanLine(y);
            for (int x = 0; x < width; ++x) {
                line[x * 3] = uchar((line[x * 3] + tr) / 4);
                line[x * 3 + 1] = uchar((line[x * 3 + 1] + tg) / 4);
                line[x * 3 + 2] = uchar((line[x * 3 + 2] + tb) / 4);
            }
        }
        return img;
    }
    QImage img(width, height, QImage::Format_RGB888);
    if (noise) {
        // Seeded from the frame number, so the same n always gives the same noise.
        std::mt19937 rng(uint32_t(n) * 2654435761u + 1);
        for (int y = 0; y < height; ++y) {
            uchar* line = img.scanLine(y);
            for (int x = 0; x < width * 3; ++x)
                line[x] = uchar(rng());
        }
        return img;
    }
    // Smooth gradients that drift, and a bright square that moves across them.
    for (int y = 0; y < height; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Red ramps across the width and shifts 3 per frame, wrapping at 256.
            line[x * 3] = uchar((x * 255 / width + n * 3) & 0xFF);
            line[x * 3 + 1] = uchar(y * 255 / height);
            // Blue swings between 28 and 228 along diagonals, moving 4 pixels per frame.
            line[x * 3 + 2] = uchar(128 + 100 * std::sin((x + y + n * 4) / 40.0));
        }
    }
    QPainter p(&img);
    const int side = height / 4;
    // A square with side height/4 moves 8 pixels per frame and wraps before it passes the right
    // edge.
    p.fillRect((n * 8) % (width - side), height / 3, side, side, QColor(250, 250, 40));
    return img;
}

// Returns one channel at the format's sample rate and sample size, or empty for any file it cannot
// read.
QByteArray TTestMediaDevices::LoadWav(const QString& path, const TPcmFormat& format)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return {};
    int channels = 0, rate = 0, bits = 0;
    QByteArray data;
    qsizetype pos = 12;
    // Walks the chunks, each an id and a little-endian length, until no full chunk header remains.
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        const qsizetype len = qFromLittleEndian<quint32>(all.constData() + pos + 4);
        const QByteArray chunk = all.mid(pos + 8, len);
        if (id == "fmt " && chunk.size() >= 16) {
            // A format tag other than 1 is rejected.
            if (qFromLittleEndian<quint16>(chunk.constData()) != 1)
                return {};  // PCM only
            channels = qFromLittleEndian<quint16>(chunk.constData() + 2);
            rate = int(qFromLittleEndian<quint32>(chunk.constData() + 4));
            bits = qFromLittleEndian<quint16>(chunk.constData() + 14);
        } else if (id == "data") {
            data = chunk;
        }
        // Chunks are padded to an even length.
        pos += 8 + len + (len & 1);
    }
    if (channels < 1 || rate <= 0 || (bits != 8 && bits != 16))
        return {};
    // First channel as floating point samples.
    const int frameBytes = channels * bits / 8;
    const qsizetype frames = data.size() / frameBytes;
    std::vector<double> in(static_cast<size_t>(frames));
    for (qsizetype i = 0; i < frames; ++i) {
        const char* p = data.constData() + i * frameBytes;
        // 16-bit samples are signed, while 8-bit samples are unsigned and centred on 128.
        in[size_t(i)] = bits == 16 ? qFromLittleEndian<qint16>(p) / 32768.0 : (uchar(*p) - 128) / 128.0;
    }
    // Linear resampling to the wanted rate.
    const qsizetype outFrames = frames * format.SampleRate / rate;
    QByteArray out(outFrames * format.BitsPerSample / 8, Qt::Uninitialized);
    for (qsizetype i = 0; i < outFrames; ++i) {
        const double src = double(i) * rate / format.SampleRate;
        const auto j = size_t(src);
        const double frac = src - double(j);
        // The last sample is repeated when there is no next one to interpolate toward.
        const double a = in[j], b = j + 1 < in.size() ? in[j + 1] : a;
        // Capped at 32767/32768, so that scaling by 32768 yields at most 32767.
        const double v = qBound(-1.0, a + (b - a) * frac, 32767.0 / 32768.0);
        if (format.BitsPerSample == 16)
            qToLittleEndian<qint16>(qint16(std::lround(v * 32768.0)), out.data() + i * 2);
        else
            out[i] = char(uchar(qBound(0L, std::lround(v * 128.0) + 128, 255L)));
    }
    return out;
}
