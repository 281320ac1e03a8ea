#pragma once
// One connected TCP socket with its receive thread: the buffer that OnRead
// handlers consume with PeekData/ReadData, sending under a lock, and the
// shut-down order that never leaves a thread blocked on a closed descriptor.
// The TCP client's and the TCP server's connection threads derive from it.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TSocketRecvThread {
public:
    // The largest frame the wire format allows; every buffer holds at least one.
    static constexpr int MaxFrameSize = 32767;
    // Each hand-over to the main thread costs about as much as copying tens
    // of kilobytes, so a buffer takes in several frames per receive.
    static constexpr int MinBufferSize = 256 * 1024;

    TSocketRecvThread(const TSocketRecvThread&) = delete;
    TSocketRecvThread& operator=(const TSocketRecvThread&) = delete;
    virtual ~TSocketRecvThread();

    // Received bytes not yet consumed are Buffer[0, BufferedCount).
    std::vector<char> Buffer;
    int BufferedCount = 0;
    // Result of the last receive, passed to OnRead as Count.
    int LastReceived = 0;

    // Copy Len bytes from Buffer[Offset]; ReadData then drops the first
    // Offset + Len bytes. Callers check Offset + Len <= BufferedCount first;
    // out-of-range requests copy and drop nothing.
    void PeekData(void* Dest, int Offset, int Len) const;
    void ReadData(void* Dest, int Offset, int Len);

    // The connected socket, -1 once closed.
    int Socket() const { return FSocket.load(); }
    bool IsCurrentThread() const;

    // Sends the read handler makes on this receive thread are gathered and
    // go out in one write once it returns: a run of frames answered one by
    // one (acknowledgements on a link without Nagle's delay) then costs one
    // system call and one wake-up of the peer instead of one per frame.
    void SetGatherReplies(bool Value) { FGatherReplies = Value; }

protected:
    // Takes ownership of fd. Pending: bytes that already arrived for this
    // connection (after a proxy's reply); the first OnRead delivers them.
    TSocketRecvThread(int fd, int bufferSize, const QByteArray& pending);

    void StartThread();
    // Sends all Len bytes under the send lock. False with the error code on
    // failure (a closed socket gives EBADF).
    bool SendAll(const void* Buf, int Len, int& Error);
    // Shuts the socket down, stops the thread and closes the descriptor once
    // the thread has left its receive call. False when already closed.
    bool CloseSocket();
    // True while the main thread runs an OnRead handed over by this thread.
    bool InSyncDelivery() const { return FInSyncDelivery.load(); }
    // Called on the receive thread: deliver OnRead (Count = LastReceived).
    virtual void DeliverRead() = 0;
    // Called on the receive thread once the connection has ended, before the
    // thread leaves; the descriptor is closed after it returns.
    virtual void ConnectionEnded() = 0;
    virtual bool SynchronizeRead() const = 0;
    // Runs fn on the main thread for this thread, abandoning it when the
    // connection is being closed. False when abandoned.
    bool RunSynchronized(const std::function<void()>& fn);
    // Hand the object to its own thread, which frees it when it ends: its
    // owner is going away while the thread still runs one of its hand-overs.
    void Orphan(std::shared_ptr<TSocketRecvThread> self);
    // Waits for the thread to end (unless called on it).
    void Join();

    std::atomic<bool> FTerminated{false};

private:
    void Execute();
    // Receive thread: runs DeliverRead, then sends what it gathered.
    void DeliverGathered();

    std::atomic<int> FSocket{-1};
    std::mutex FSendLock;
    // FThread is written once, under FThreadLock, before the thread may run
    // Execute (which waits for that lock); FStarted says it is set, so any
    // thread may read FThread once it has seen FStarted.
    std::mutex FThreadLock;
    std::thread FThread;
    std::atomic<bool> FStarted{false};
    std::atomic<std::thread::id> FThreadId{};
    std::atomic<bool> FInSyncDelivery{false};
    std::atomic<int> FCloseOnExit{-1};
    std::atomic<bool> FOrphan{false};
    std::shared_ptr<TSocketRecvThread> FSelf;
    std::atomic<bool> FGatherReplies{false};
    // Receive thread only.
    bool FGathering = false;
    std::vector<char> FGathered;
};
