#pragma once
// A sound capture device: mono PCM at a given rate and sample width,
// delivered in buffers of a fixed size on the thread that opened it.
#include <QByteArray>
#include <functional>

struct TPcmFormat {
    int SampleRate = 8000;
    int BitsPerSample = 16;  // 8 (unsigned) or 16 (signed little-endian)
    int BytesPerSecond() const { return SampleRate * BitsPerSample / 8; }
};

class IAudioSource {
public:
    virtual ~IAudioSource() = default;
    // False when the device cannot be opened.
    virtual bool Open(const TPcmFormat& format, int bufferBytes, std::function<void(const QByteArray&)> onData) = 0;
    virtual void Close() = 0;
};
