/*
 * Owns the room mixer and a worker thread that repeats the walk and the pump until the destructor
 * sets the termination flag and joins the thread.
 */
#include "engine/media/PlayWaveThread.h"

#include <chrono>

TPlayWaveThread::TPlayWaveThread(std::unique_ptr<IAudioSink> sink, TWalk walk)
    : fMixer(std::move(sink), RoomFormat()), fWalk(std::move(walk))
{
    fThread = std::thread([this] { Execute(); });
}

TPlayWaveThread::~TPlayWaveThread()
{
    {
        std::lock_guard<std::mutex> g(fLock);
        // The flag is set under the lock, so the thread cannot miss it between checking its
        // predicate and starting to wait.
        fTerminated = true;
    }
    fWake.notify_all();
    if (fThread.joinable())
        fThread.join();
}

void TPlayWaveThread::Execute()
{
    std::unique_lock<std::mutex> g(fLock);
    while (!fTerminated) {
        // The lock is released during the round, so the destructor can set the flag without
        // waiting for the device.
        g.unlock();
        try {
            fWalk(fMixer);
            fMixer.Pump();
        } catch (...) {
            // A failing device must not end room playback for the others.
        }
        g.lock();
        fWake.wait_for(g, std::chrono::milliseconds(RoundPauseMs), [this] { return fTerminated; });
    }
}
