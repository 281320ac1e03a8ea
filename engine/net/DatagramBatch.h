#pragma once
// Sends a run of datagrams with as few system calls as the kernel allows
// (sendmmsg). Each datagram stays on its own: one the kernel refuses is lost
// like a failed single send, and the rest of the run still goes.
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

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
// before the message in front is given up (OnLost is told which, and why).
TDatagramBatchResult SendDatagramBatch(int Fd, mmsghdr* Messages, unsigned Count,
                                       const TDatagramBatchOps& Ops = TDatagramBatchOps::System(), int MaxWaits = 4,
                                       int WaitMs = 20,
                                       const std::function<void(unsigned Index, int Error)>& OnLost = nullptr);

// Sends the datagrams to one destination (To: null for the connected peer);
// the counts are datagrams. While Segmentation is on, a run of equal-sized
// datagrams (the last may be shorter) goes as one message that the kernel
// cuts into those same datagrams (UDP_SEGMENT): one trip through the stack
// for the run. A path that refuses it turns Segmentation off; the run is
// then lost, and later sends go one datagram per message.
TDatagramBatchResult SendDatagrams(int Fd, const iovec* Datagrams, unsigned Count, const sockaddr_in* To,
                                   std::atomic<bool>* Segmentation,
                                   const TDatagramBatchOps& Ops = TDatagramBatchOps::System());

// The datagrams' largest run the kernel cuts, and its byte limit (IPv4).
constexpr unsigned MaxSegmentedDatagrams = 64;
constexpr size_t MaxSegmentedBytes = 65507;
