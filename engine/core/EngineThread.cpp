#include "EngineThread.h"

#include "platform/MainThread.h"

#include <chrono>

TEngineThread::~TEngineThread()
{
    Terminate();
    // The last owner may be the thread's own hand-over; never join ourselves.
    if (fThread.joinable()) {
        if (fThread.get_id() == std::this_thread::get_id())
            fThread.detach();
        else
            fThread.join();
    }
}

void TEngineThread::Start()
{
    fThread = std::thread([self = shared_from_this()]() mutable { Run(std::move(self)); });
}

void TEngineThread::Run(std::shared_ptr<TEngineThread> self)
{
    try {
        self->Execute();
    } catch (...) {
        // Execute handles what it expects; anything else just ends the thread.
    }
    self->fFinished = true;
    // The thread hands its reference over and touches the object no more, so
    // the object ends on the main thread and nobody waits for the thread's own
    // exit: a loaded machine can hold that up for seconds, and the main thread
    // is the user's.
    PostToMainThread([self = std::move(self)] {
        if (self->fThread.joinable())
            self->fThread.detach();
        if (auto handler = std::move(self->OnTerminate))
            handler();
    });
}

void TEngineThread::Join()
{
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}

void TEngineThread::Terminate()
{
    {
        std::lock_guard<std::mutex> lock(fSleepLock);
        fTerminated = true;
    }
    fWake.notify_all();
}

void TEngineThread::StopAndWait()
{
    Terminate();
    if (InSynchronizedCall())
        return;
    Join();
}

bool TEngineThread::Sleep(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(fSleepLock);
    fWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return fTerminated.load(); });
    return !fTerminated;
}

bool TEngineThread::Synchronize(const std::function<void()>& fn)
{
    if (fTerminated)
        return false;
    auto self = shared_from_this();
    return RunOnMainThread(
        [self, fn] {
            if (self->fTerminated)
                return;
            ++self->fSyncDepth;
            struct Leave {
                TEngineThread* t;
                ~Leave() { --t->fSyncDepth; }
            } leave{self.get()};
            fn();
        },
        &fTerminated);
}
