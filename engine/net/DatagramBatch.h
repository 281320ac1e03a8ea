#pragma once
// Sends a run of datagrams with as few system calls as the kernel allows
// (sendmmsg). Each datagram stays on its own: one the kernel refuses is lost
// like a failed single send, and the rest of the run still goes.
#include <functional>
#include <sys/socket.h>

struct TDatagramBatchOps {
    // sendmmsg: the count taken from the front of the run, or -1 and errno.
    std::function<int(int Fd, mmsghdr* Messages, unsigned Count)> SendMany;
    // Waits until the socket may take more; false on time-out.
    std::function<bool(int Fd, int TimeoutMs)> WaitWritable;

    static const TDatagramBatchOps& System();
};

struct TDatagramBatchResult {
    unsigned Sent = 0;
    unsigned Lost = 0;
    unsigned Calls = 0;
};

// A full send buffer is waited for a little (up to MaxWaits waits of WaitMs)
// before the datagram in front is given up.
TDatagramBatchResult SendDatagramBatch(int Fd, mmsghdr* Messages, unsigned Count,
                                       const TDatagramBatchOps& Ops = TDatagramBatchOps::System(), int MaxWaits = 4,
                                       int WaitMs = 20);
