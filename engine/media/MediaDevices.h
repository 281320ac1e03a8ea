#pragma once
// Where calls get their microphone, speaker and camera. The environment
// variable QX_MEDIA_BACKEND picks the devices: "test" gives the test backend
// (sound from the WAV file named by QX_AUDIO_INPUT, or silence; playback that
// keeps what it was given; a moving synthetic camera picture), anything else
// the system's devices through QtMultimedia.
#include "engine/media/AudioSink.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoSource.h"

#include <QStringList>
#include <memory>

class TMediaDevices {
public:
    virtual ~TMediaDevices() = default;
    virtual std::unique_ptr<IAudioSource> NewAudioSource(int deviceIndex) = 0;
    virtual std::unique_ptr<IAudioSink> NewAudioSink(int deviceIndex) = 0;
    virtual std::unique_ptr<IVideoSource> NewVideoSource(int deviceIndex) = 0;
    // Whether a camera can be started at all.
    virtual bool HasCamera() const = 0;
    // The names of the microphones, speakers and cameras, in the order of the
    // indexes the New... functions open; none where the backend cannot name them.
    virtual QStringList AudioInputNames() const { return {}; }
    virtual QStringList AudioOutputNames() const { return {}; }
    virtual QStringList VideoInputNames() const { return {}; }

    // The devices the environment asks for (made once per process).
    static std::shared_ptr<TMediaDevices> FromEnvironment();
};
