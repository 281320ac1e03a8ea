#pragma once
// Base of the engine's worker threads (connect, supervision, reconnection).
// They touch the engine only through Synchronize, which runs a call on the
// main thread; a stop request wakes their sleeps and abandons a call that the
// main thread has not started, so the main thread can stop one and wait for
// it without the two waiting on each other. The object is shared: the running
// thread keeps itself alive, and hands that reference to the main thread with
// its OnTerminate when it ends.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TEngineThread : public std::enable_shared_from_this<TEngineThread> {
public:
    TEngineThread() = default;
    virtual ~TEngineThread();
    TEngineThread(const TEngineThread&) = delete;
    TEngineThread& operator=(const TEngineThread&) = delete;

    void Start();
    // Any thread: asks the thread to end at its next look at the flag.
    void Terminate();
    bool Terminated() const { return fTerminated.load(); }
    // Execute has returned.
    bool Finished() const { return fFinished.load(); }
    // Main thread: true while a Synchronize call of this thread runs there
    // (waiting for the thread then would wait for ourselves).
    bool InSynchronizedCall() const { return fSyncDepth > 0; }
    // Main thread: stops the thread and waits for it, unless it is the one
    // whose synchronized call is on the stack; then it only stops it (it ends
    // right after that call returns and is reaped through OnTerminate).
    void StopAndWait();

    // Runs on the main thread once Execute has returned, unless it was cleared.
    std::function<void()> OnTerminate;

protected:
    virtual void Execute() = 0;
    // Sleeps ms or until a stop request; false when told to terminate.
    bool Sleep(uint32_t ms);
    // Runs fn on the main thread and waits. False when the call was abandoned
    // because the thread was told to terminate. fn's exception is rethrown here.
    bool Synchronize(const std::function<void()>& fn);

private:
    static void Run(std::shared_ptr<TEngineThread> self);
    void Join();

    std::thread fThread;
    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fFinished{false};
    int fSyncDepth = 0;  // main thread only
    std::mutex fSleepLock;
    std::condition_variable fWake;
};
