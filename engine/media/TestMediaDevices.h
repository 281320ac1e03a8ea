#pragma once
// Devices for tests and machines without sound card or camera: a microphone
// that plays a WAV file (then silence) in real time, a speaker that plays at
// real-time pace into a record the test can read, and a camera that shows a
// moving pattern larger than the call picture.
#include "engine/media/MediaDevices.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// What one speaker was given and played, in its format.
struct TAudioRecord {
    TPcmFormat Format;
    int Clears = 0;  // times the queue was emptied

    void Append(const QByteArray& pcm);
    void DropTail(int bytes);
    QByteArray Played() const;
    void CountClear();
    int ClearCount() const;

private:
    mutable std::mutex fLock;
    QByteArray fPlayed;
};

class TTestMediaDevices : public TMediaDevices {
public:
    TTestMediaDevices();
    std::unique_ptr<IAudioSource> NewAudioSource(int deviceIndex) override;
    std::unique_ptr<IAudioSink> NewAudioSink(int deviceIndex) override;
    std::unique_ptr<IVideoSource> NewVideoSource(int deviceIndex) override;
    bool HasCamera() const override { return Camera; }
    QStringList AudioInputNames() const override { return InputNames; }
    QStringList AudioOutputNames() const override { return OutputNames; }
    QStringList VideoInputNames() const override { return Camera ? CameraNames : QStringList(); }

    QString InputWav;             // empty: silence
    bool Camera = true;
    // What the device lists show; tests may empty or lengthen them.
    QStringList InputNames{QStringLiteral("测试麦克风")};
    QStringList OutputNames{QStringLiteral("测试扬声器")};
    QStringList CameraNames{QStringLiteral("测试摄像头")};
    int CameraIntervalMs = 100;
    int CameraWidth = 640;
    int CameraHeight = 480;
    bool CameraNoise = false;     // frames of noise, which compress badly
    QColor CameraTint;            // when valid, the pattern leans to it, so two cameras differ

    // Records of the speakers made so far, oldest first.
    std::vector<std::shared_ptr<TAudioRecord>> Records() const;
    int CameraFrames() const { return fCameraFrames; }
    // Microphones open right now.
    int OpenSources() const { return *fOpenSources; }
    // Cameras running right now.
    int OpenCameras() const { return fOpenCameras; }

    // The moving pattern's picture number n at the given size.
    static QImage Pattern(int n, int width, int height, bool noise, const QColor& tint = QColor());
    // 16-bit or 8-bit mono PCM of a WAV file, resampled to the format; empty when unreadable.
    static QByteArray LoadWav(const QString& path, const TPcmFormat& format);

private:
    friend class TPatternVideoSource;
    mutable std::mutex fLock;
    std::vector<std::shared_ptr<TAudioRecord>> fRecords;
    std::atomic<int> fCameraFrames{0};
    // Shared with the sources: a room's microphone may close after the
    // devices are gone (the room voice ends with its engine).
    std::shared_ptr<std::atomic<int>> fOpenSources = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> fOpenCameras{0};
};
