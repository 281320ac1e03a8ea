#pragma once
// The playback thread of room voice: every round it runs the walk it was
// given (which moves the members' queued sound into the mixer under the room
// voice lock), lets the mixer feed the device, then waits 10 ms or until it
// is told to end. Destroying it ends the thread and waits for it.
#include "engine/media/RoomAudioMixer.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TPlayWaveThread {
public:
    using TWalk = std::function<void(TRoomAudioMixer& mixer)>;

    // The room's PCM format: mono, 11025 samples of 8 bits per second.
    static TPcmFormat RoomFormat() { return TPcmFormat{11025, 8}; }
    static constexpr int RoundPauseMs = 10;

    TPlayWaveThread(std::unique_ptr<IAudioSink> sink, TWalk walk);
    ~TPlayWaveThread();
    TPlayWaveThread(const TPlayWaveThread&) = delete;
    TPlayWaveThread& operator=(const TPlayWaveThread&) = delete;

    // The mixer's device (null when it could not be opened).
    IAudioSink* Sink() const { return fMixer.Sink(); }

private:
    void Execute();

    TRoomAudioMixer fMixer;
    TWalk fWalk;
    std::mutex fLock;
    std::condition_variable fWake;
    bool fTerminated = false;
    std::thread fThread;
};
