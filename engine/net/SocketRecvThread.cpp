#include "engine/net/SocketRecvThread.h"

#include "platform/MainThread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

TSocketRecvThread::TSocketRecvThread(int fd, int bufferSize, const QByteArray& pending)
    : FSocket(fd)
{
    Buffer.resize(std::max({bufferSize, int(MinBufferSize), int(pending.size())}));
    if (!pending.isEmpty()) {
        std::memcpy(Buffer.data(), pending.constData(), pending.size());
        BufferedCount = pending.size();
    }
}

TSocketRecvThread::~TSocketRecvThread()
{
    // Subclasses stop the thread before their own members go; this only
    // covers a connection that never started one.
    Join();
    const int fd = FSocket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void TSocketRecvThread::PeekData(void* Dest, int Offset, int Len) const
{
    if (Offset < 0 || Len < 0 || Offset + Len > BufferedCount)
        return;
    if (Dest && Len > 0)
        std::memcpy(Dest, Buffer.data() + Offset, Len);
}

void TSocketRecvThread::ReadData(void* Dest, int Offset, int Len)
{
    if (Offset < 0 || Len < 0 || Offset + Len > BufferedCount)
        return;
    PeekData(Dest, Offset, Len);
    const int used = Offset + Len;
    std::memmove(Buffer.data(), Buffer.data() + used, BufferedCount - used);
    BufferedCount -= used;
}

bool TSocketRecvThread::IsCurrentThread() const
{
    return FThreadId.load() == std::this_thread::get_id();
}

void TSocketRecvThread::StartThread()
{
    std::lock_guard<std::mutex> guard(FThreadLock);
    if (FStarted.load())
        return;
    FThread = std::thread([this] { Execute(); });
    FStarted = true;
}

bool TSocketRecvThread::SendAll(const void* Buf, int Len, int& Error)
{
    if (IsCurrentThread() && FGathering) {
        if (FSocket.load() < 0) {
            Error = EBADF;
            return false;
        }
        const char* bytes = static_cast<const char*>(Buf);
        FGathered.insert(FGathered.end(), bytes, bytes + std::max(Len, 0));
        return true;
    }
    std::lock_guard<std::mutex> guard(FSendLock);
    const int fd = FSocket.load();
    if (fd < 0) {
        Error = EBADF;
        return false;
    }
    const char* p = static_cast<const char*>(Buf);
    int left = Len;
    while (left > 0) {
        const ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Error = errno;
            return false;
        }
        if (n == 0) {
            Error = ECONNRESET;
            return false;
        }
        p += n;
        left -= int(n);
    }
    return true;
}

bool TSocketRecvThread::CloseSocket()
{
    const int fd = FSocket.exchange(-1);
    if (fd < 0)
        return false;
    FTerminated = true;
    // close() does not wake a thread blocked in recv() on Linux; shutdown() does.
    ::shutdown(fd, SHUT_RDWR);
    const bool running = FStarted.load() && FThread.joinable();
    if (running && (IsCurrentThread() || (IsMainThread() && FInSyncDelivery.load()))) {
        // The thread is this one, or it waits for the main thread that is
        // calling: it closes the descriptor itself once it has left.
        FCloseOnExit = fd;
        return true;
    }
    if (running)
        FThread.join();
    std::lock_guard<std::mutex> guard(FSendLock);
    ::close(fd);
    return true;
}

bool TSocketRecvThread::RunSynchronized(const std::function<void()>& fn)
{
    // The flag is raised on the main thread only while fn runs there, so the
    // main thread can tell when it is inside this thread's hand-over.
    bool ran = false;
    try {
        ran = RunOnMainThread(
            [this, &fn] {
                FInSyncDelivery = true;
                struct Lower {
                    std::atomic<bool>& flag;
                    ~Lower() { flag = false; }
                } lower{FInSyncDelivery};
                fn();
            },
            &FTerminated);
    } catch (...) {
    }
    return ran;
}

void TSocketRecvThread::Orphan(std::shared_ptr<TSocketRecvThread> self)
{
    FSelf = std::move(self);
    FOrphan = true;
}

void TSocketRecvThread::Join()
{
    if (FStarted.load() && !IsCurrentThread() && FThread.joinable())
        FThread.join();
}

void TSocketRecvThread::DeliverGathered()
{
    FGathering = FGatherReplies.load();
    try {
        DeliverRead();
    } catch (...) {
    }
    FGathering = false;
    if (FGathered.empty())
        return;
    int error = 0;
    const bool sent = SendAll(FGathered.data(), int(FGathered.size()), error);
    FGathered.clear();
    // A failed write ends the connection the way a failed receive does.
    if (!sent) {
        const int fd = FSocket.load();
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
}

void TSocketRecvThread::Execute()
{
    {
        // StartThread has stored FThread once it lets go of the lock: a
        // connection that ends at once then joins, never skips, this thread.
        std::lock_guard<std::mutex> guard(FThreadLock);
    }
    FThreadId = std::this_thread::get_id();
    auto deliver = [this] {
        if (SynchronizeRead()) {
            RunSynchronized([this] {
                try {
                    DeliverRead();
                } catch (...) {
                }
            });
        } else {
            DeliverGathered();
        }
    };
    if (BufferedCount > 0 && !FTerminated) {
        LastReceived = BufferedCount;
        deliver();
    }
    while (!FTerminated && !FOrphan) {
        const int fd = FSocket.load();
        const int room = int(Buffer.size()) - BufferedCount;
        // A full buffer means a reader that consumes nothing: no frame can be larger.
        if (fd < 0 || room <= 0)
            break;
        const ssize_t n = ::recv(fd, Buffer.data() + BufferedCount, room, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        BufferedCount += int(n);
        LastReceived = int(n);
        deliver();
    }
    if (!FOrphan)
        ConnectionEnded();
    const int fd = FCloseOnExit.exchange(-1);
    if (fd >= 0) {
        std::lock_guard<std::mutex> guard(FSendLock);
        ::close(fd);
    }
    // The system gives this id to the next thread it starts once this one
    // is joined; that thread must not pass for this connection's own.
    FThreadId = std::thread::id();
    if (FOrphan) {
        // Nothing of this object may be touched after the last reference goes.
        std::shared_ptr<TSocketRecvThread> self = std::move(FSelf);
        FThread.detach();
    }
}
