#include "engine/net/DatagramBatch.h"

#include <cerrno>
#include <poll.h>

const TDatagramBatchOps& TDatagramBatchOps::System()
{
    static const TDatagramBatchOps ops{
        [](int fd, mmsghdr* m, unsigned n) { return ::sendmmsg(fd, m, n, MSG_NOSIGNAL); },
        [](int fd, int ms) {
            pollfd p{fd, POLLOUT, 0};
            return ::poll(&p, 1, ms) > 0;
        }};
    return ops;
}

TDatagramBatchResult SendDatagramBatch(int Fd, mmsghdr* Messages, unsigned Count, const TDatagramBatchOps& Ops,
                                       int MaxWaits, int WaitMs)
{
    TDatagramBatchResult r;
    int waits = 0;
    while (r.Sent + r.Lost < Count) {
        const unsigned done = r.Sent + r.Lost;
        ++r.Calls;
        const int n = Ops.SendMany(Fd, Messages + done, Count - done);
        if (n > 0) {
            // A partial run: the kernel stopped at the next one; try it again.
            r.Sent += unsigned(n);
            waits = 0;
            continue;
        }
        const int error = n < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        if ((error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS) && waits < MaxWaits) {
            ++waits;
            Ops.WaitWritable(Fd, WaitMs);
            continue;
        }
        // Refused (an ICMP error of an earlier send, a full buffer that stays
        // full): this one is lost, as a single send would lose it; its
        // acknowledgement never comes and it is sent again.
        ++r.Lost;
        waits = 0;
    }
    return r;
}
