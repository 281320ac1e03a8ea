/*
 * Adapts QtMultimedia to the engine's device interfaces. The source delivers captured sound in
 * fixed-size buffers. The sink queues writes under a lock and drains them into the device on a 10
 * ms timer. The camera delivers each frame as a QImage. FromEnvironment chooses this backend or
 * the test one, once per process.
 */
#include "engine/media/QtMediaDevices.h"

#include "engine/media/TestMediaDevices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QCamera>
#include <QIODevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <mutex>

namespace {

// The format is always mono. Eight bits map to unsigned 8-bit, and any other width maps to signed
// 16-bit.
QAudioFormat ToQt(const TPcmFormat& f)
{
    QAudioFormat q;
    q.setSampleRate(f.SampleRate);
    q.setChannelCount(1);
    q.setSampleFormat(f.BitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return q;
}

template <class List, class Device>
Device Pick(const List& list, int index, const Device& fallback)
{
    // A negative or too-large index takes the fallback. Example: index 3 with two devices opens
    // the default.
    return index >= 0 && index < list.size() ? list[index] : fallback;
}

class TQtAudioSource : public IAudioSource {
public:
    explicit TQtAudioSource(int index) : fIndex(index) {}
    ~TQtAudioSource() override { Close(); }

    bool Open(const TPcmFormat& format, int bufferBytes, std::function<void(const QByteArray&)> onData) override
    {
        Close();
        const QAudioDevice device = Pick(QMediaDevices::audioInputs(), fIndex, QMediaDevices::defaultAudioInput());
        // No conversion is attempted: an unsupported format makes Open fail.
        if (device.isNull() || !device.isFormatSupported(ToQt(format)))
            return false;
        fSource = std::make_unique<QAudioSource>(device, ToQt(format));
        fIO = fSource->start();
        if (!fIO) {
            fSource.reset();
            return false;
        }
        fBufferBytes = bufferBytes;
        fOnData = std::move(onData);
        // Whole buffers of the agreed size, as the callers expect them.
        QObject::connect(fIO, &QIODevice::readyRead, fIO, [this] {
            fPending.append(fIO->readAll());
            while (fPending.size() >= fBufferBytes && fSource) {
                const QByteArray buffer = fPending.left(fBufferBytes);
                fPending.remove(0, fBufferBytes);
                const auto keep = fOnData;
                keep(buffer);
            }
        });
        return true;
    }

    void Close() override
    {
        if (fSource)
            fSource->stop();
        fSource.reset();
        fIO = nullptr;
        // Leftover partial data must not reach the next Open.
        fPending.clear();
    }

private:
    int fIndex;
    std::unique_ptr<QAudioSource> fSource;
    QIODevice* fIO = nullptr;
    int fBufferBytes = 0;
    QByteArray fPending;
    std::function<void(const QByteArray&)> fOnData;
};

// Writers on any thread fill a locked queue; a timer on the thread that
// opened the sink feeds the device as it takes data.
class TQtAudioSink : public IAudioSink {
public:
    explicit TQtAudioSink(int index) : fIndex(index) {}
    ~TQtAudioSink() override { Close(); }

    bool Open(const TPcmFormat& format) override
    {
        Close();
        const QAudioDevice device = Pick(QMediaDevices::audioOutputs(), fIndex, QMediaDevices::defaultAudioOutput());
        if (device.isNull() || !device.isFormatSupported(ToQt(format)))
            return false;
        // Kept for QueuedMs to convert bytes into time.
        fFormat = format;
        fSink = std::make_unique<QAudioSink>(device, ToQt(format));
        fIO = fSink->start();
        if (!fIO) {
            fSink.reset();
            return false;
        }
        // The timer lives on the opening thread, so Feed and the device calls run there while
        // Write may come from any thread.
        fTimer = std::make_unique<QTimer>();
        QObject::connect(fTimer.get(), &QTimer::timeout, [this] { Feed(); });
        fTimer->start(10);
        return true;
    }

    void Write(const QByteArray& pcm) override
    {
        std::lock_guard<std::mutex> g(fLock);
        fQueue.append(pcm);
    }

    void Clear() override
    {
        std::lock_guard<std::mutex> g(fLock);
        fQueue.clear();
    }

    int QueuedMs() const override
    {
        std::lock_guard<std::mutex> g(fLock);
        qsizetype bytes = fQueue.size();
        // Sound already inside the device's buffer counts as queued too.
        if (fSink)
            bytes += fSink->bufferSize() - fSink->bytesFree();
        // qMax keeps the division defined before Open. Example: at 16000 bytes per second, 3200
        // bytes give 200 ms.
        return int(bytes * 1000 / qMax(1, fFormat.BytesPerSecond()));
    }

    void Close() override
    {
        // The timer goes first, so Feed never runs against a stopped sink. The queue itself is
        // kept.
        fTimer.reset();
        if (fSink)
            fSink->stop();
        fSink.reset();
        fIO = nullptr;
    }

private:
    void Feed()
    {
        if (!fSink || !fIO)
            return;
        std::lock_guard<std::mutex> g(fLock);
        // Writes only what the device takes now; the rest stays queued for the next tick.
        const qsizetype n = qMin<qsizetype>(fSink->bytesFree(), fQueue.size());
        if (n <= 0)
            return;
        const qint64 written = fIO->write(fQueue.constData(), n);
        // A partial write removes only the bytes that were accepted.
        if (written > 0)
            fQueue.remove(0, written);
    }

    int fIndex;
    TPcmFormat fFormat;
    std::unique_ptr<QAudioSink> fSink;
    QIODevice* fIO = nullptr;
    std::unique_ptr<QTimer> fTimer;
    mutable std::mutex fLock;
    QByteArray fQueue;
};

class TQtVideoSource : public IVideoSource {
public:
    explicit TQtVideoSource(int index) : fIndex(index) {}
    ~TQtVideoSource() override { Stop(); }

    bool Start(std::function<void(const QImage&)> onFrame) override
    {
        Stop();
        const auto cameras = QMediaDevices::videoInputs();
        // With no camera at all, the handler is left unset and Start fails.
        if (cameras.isEmpty())
            return false;
        fOnFrame = std::move(onFrame);
        fCamera = std::make_unique<QCamera>(Pick(cameras, fIndex, QMediaDevices::defaultVideoInput()));
        fSink = std::make_unique<QVideoSink>();
        fSession = std::make_unique<QMediaCaptureSession>();
        fSession->setCamera(fCamera.get());
        fSession->setVideoSink(fSink.get());
        // Frames that convert to a null image are dropped.
        QObject::connect(fSink.get(), &QVideoSink::videoFrameChanged, fSink.get(), [this](const QVideoFrame& frame) {
            const QImage picture = frame.toImage();
            if (!picture.isNull() && fOnFrame)
                fOnFrame(picture);
        });
        fCamera->start();
        // Start may finish later, so a camera that is not yet active but reports no error still
        // counts as started.
        return fCamera->isActive() || fCamera->error() == QCamera::NoError;
    }

    void Stop() override
    {
        if (fCamera)
            fCamera->stop();
        // The session goes first, because it refers to the sink and the camera.
        fSession.reset();
        fSink.reset();
        fCamera.reset();
    }

private:
    int fIndex;
    std::function<void(const QImage&)> fOnFrame;
    std::unique_ptr<QCamera> fCamera;
    std::unique_ptr<QVideoSink> fSink;
    std::unique_ptr<QMediaCaptureSession> fSession;
};

}  // namespace

std::unique_ptr<IAudioSource> TQtMediaDevices::NewAudioSource(int deviceIndex)
{
    return std::make_unique<TQtAudioSource>(deviceIndex);
}

std::unique_ptr<IAudioSink> TQtMediaDevices::NewAudioSink(int deviceIndex)
{
    return std::make_unique<TQtAudioSink>(deviceIndex);
}

std::unique_ptr<IVideoSource> TQtMediaDevices::NewVideoSource(int deviceIndex)
{
    return std::make_unique<TQtVideoSource>(deviceIndex);
}

bool TQtMediaDevices::HasCamera() const { return !QMediaDevices::videoInputs().isEmpty(); }

template <class List>
static QStringList Descriptions(const List& devices)
{
    QStringList names;
    // The names come in list order, which is the same order the New functions index through Pick.
    for (const auto& device : devices)
        names << device.description();
    return names;
}

QStringList TQtMediaDevices::AudioInputNames() const { return Descriptions(QMediaDevices::audioInputs()); }
QStringList TQtMediaDevices::AudioOutputNames() const { return Descriptions(QMediaDevices::audioOutputs()); }
QStringList TQtMediaDevices::VideoInputNames() const { return Descriptions(QMediaDevices::videoInputs()); }

std::shared_ptr<TMediaDevices> TMediaDevices::FromEnvironment()
{
    // Built once on first use, so later changes to the variable are not seen. Only the exact value
    // "test" selects the test backend.
    static std::shared_ptr<TMediaDevices> devices = []() -> std::shared_ptr<TMediaDevices> {
        if (qEnvironmentVariable("QX_MEDIA_BACKEND") == QLatin1String("test"))
            return std::make_shared<TTestMediaDevices>();
        return std::make_shared<TQtMediaDevices>();
    }();
    return devices;
}
