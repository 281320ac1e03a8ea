#pragma once
// Plays room voice: up to six positions, each with a queue of 8-bit unsigned
// mono PCM, summed sample by sample around the silence level, clipped, and
// written to one playback device. Play copies what it is given and never
// waits for the sound to be played. Pump is called periodically by the
// playback thread; it keeps the device a little ahead of the sound it plays
// so that mixing stays close to real time.
#include "engine/media/AudioSink.h"

#include <QByteArray>
#include <array>
#include <memory>

class TRoomAudioMixer {
public:
    static constexpr int Positions = 6;

    TRoomAudioMixer(std::unique_ptr<IAudioSink> sink, const TPcmFormat& format);
    ~TRoomAudioMixer();

    // Queues sound on a position; other positions are ignored.
    void Play(int position, const QByteArray& pcm8);
    // Mixes and writes while the device holds less than LeadMs of sound and
    // some position has sound queued. Returns the bytes written.
    int Pump();
    // Sound waiting on a position (bytes).
    int Queued(int position) const;

    // How far the device is kept ahead, and the block mixed at a time.
    int LeadMs = 100;
    int BlockMs = 20;
    // A position whose queue grows past this loses its oldest sound, so a
    // member's lag stays bounded without cutting speech that keeps up.
    int MaxQueueMs = 1000;

    // Sums the samples of equal position in each buffer (missing samples are
    // silence) into one buffer as long as the longest, clipped to 0..255.
    static QByteArray Mix(const std::array<QByteArray, Positions>& blocks);

    IAudioSink* Sink() const { return fSink.get(); }

private:
    std::unique_ptr<IAudioSink> fSink;
    TPcmFormat fFormat;
    std::array<QByteArray, Positions> fQueues;
};
