#pragma once
// The system's microphones, speakers and cameras through QtMultimedia. The
// device index counts the devices in the order QtMultimedia lists them; an
// index past the end takes the default device.
#include "engine/media/MediaDevices.h"

class TQtMediaDevices : public TMediaDevices {
public:
    std::unique_ptr<IAudioSource> NewAudioSource(int deviceIndex) override;
    std::unique_ptr<IAudioSink> NewAudioSink(int deviceIndex) override;
    std::unique_ptr<IVideoSource> NewVideoSource(int deviceIndex) override;
    bool HasCamera() const override;
    QStringList AudioInputNames() const override;
    QStringList AudioOutputNames() const override;
    QStringList VideoInputNames() const override;
};
