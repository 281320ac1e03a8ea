#pragma once
// A sound playback device: queues mono PCM and plays it in order. Write,
// Clear and QueuedMs may be called from any thread.
#include "engine/media/AudioSource.h"

class IAudioSink {
public:
    virtual ~IAudioSink() = default;
    virtual bool Open(const TPcmFormat& format) = 0;
    virtual void Write(const QByteArray& pcm) = 0;
    // Drops what is queued and not yet played.
    virtual void Clear() = 0;
    // How much sound waits to be played.
    virtual int QueuedMs() const = 0;
    virtual void Close() = 0;
};
