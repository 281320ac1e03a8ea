/*
 * Sends an array of datagrams through replaceable sendmmsg and wait operations. SendDatagrams
 * turns the iovecs into mmsghdr messages, and hands the array to SendDatagramBatch. While the
 * shared Segmentation flag is on, it joins a run of equal-sized datagrams into one UDP_SEGMENT
 * message. SendDatagramBatch works from front to back. It retries after partial sends,
 * interruptions and short waits for a full buffer; otherwise it counts the front message as lost.
 * The batch counts messages, and SendDatagrams turns these back into datagram counts through the
 * OnLost callback.
 */
#include "engine/net/DatagramBatch.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <netinet/udp.h>
#include <poll.h>
#include <vector>

const TDatagramBatchOps& TDatagramBatchOps::System()
{
    // Built once, on first use. MSG_NOSIGNAL stops a send on a broken socket from raising SIGPIPE.
    // The wait reports true only when poll finds the socket writable before the time-out.
    static const TDatagramBatchOps ops{
        [](int fd, mmsghdr* m, unsigned n) { return ::sendmmsg(fd, m, n, MSG_NOSIGNAL); },
        [](int fd, int ms) {
            pollfd p{fd, POLLOUT, 0};
            return ::poll(&p, 1, ms) > 0;
        }};
    return ops;
}

TDatagramBatchResult SendDatagramBatch(int Fd, mmsghdr* Messages, unsigned Count, const TDatagramBatchOps& Ops,
                                       int MaxWaits, int WaitMs,
                                       const std::function<void(unsigned Index, int Error)>& OnLost)
{
    TDatagramBatchResult r;
    int waits = 0;
    // Sent + Lost is always the index of the front message still to go, so each call sends again
    // from there.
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
        // A return of 0 leaves errno unread. Error 0 falls through to the loss branch, so the
        // front message is dropped instead of looping forever.
        const int error = n < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        // The wait count resets after any progress or loss, so each message gets its own MaxWaits
        // waits. With the defaults 4 and 20, a stuck message waits up to about 80 ms.
        // WaitWritable's result is ignored: the next send decides.
        if ((error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS) && waits < MaxWaits) {
            ++waits;
            Ops.WaitWritable(Fd, WaitMs);
            continue;
        }
        // Refused (an ICMP error of an earlier send, a full buffer that stays
        // full): this one is lost, as a single send would lose it; its
        // acknowledgement never comes and it is sent again.
        if (OnLost)
            OnLost(done, error);
        ++r.Lost;
        waits = 0;
    }
    return r;
}

TDatagramBatchResult SendDatagrams(int Fd, const iovec* Datagrams, unsigned Count, const sockaddr_in* To,
                                   std::atomic<bool>* Segmentation, const TDatagramBatchOps& Ops)
{
    struct TControl {
        alignas(cmsghdr) char Data[CMSG_SPACE(sizeof(uint16_t))];
    };
    std::vector<mmsghdr> messages;
    std::vector<TControl> controls;
    messages.reserve(Count);
    controls.reserve(Count);  // never moves: messages point into it
    // Read once, so if OnLost turns the flag off during this call, only later calls see it.
    const bool segment = Segmentation && Segmentation->load();
    for (unsigned i = 0; i < Count;) {
        const size_t size = Datagrams[i].iov_len;
        unsigned n = 1;
        // The segment size must fit UDP_SEGMENT's 16-bit value. A zero-length datagram always goes
        // alone.
        if (segment && size > 0 && size <= 0xFFFF) {
            size_t bytes = size;
            while (i + n < Count && n < MaxSegmentedDatagrams && bytes + Datagrams[i + n].iov_len <= MaxSegmentedBytes) {
                const size_t next = Datagrams[i + n].iov_len;
                // Example: sizes 1200, 1200, 1200, 500, 1200 give one message of four (4100 bytes,
                // segment size 1200), then the last 1200 on its own. A larger datagram ends the
                // run before it.
                if (next == 0 || next > size)
                    break;
                bytes += next;
                ++n;
                if (next < size)
                    break;  // only the last of a run may be shorter
            }
        }
        mmsghdr m{};
        m.msg_hdr.msg_iov = const_cast<iovec*>(Datagrams + i);
        m.msg_hdr.msg_iovlen = n;
        if (To) {
            m.msg_hdr.msg_name = const_cast<sockaddr_in*>(To);
            m.msg_hdr.msg_namelen = sizeof(sockaddr_in);
        }
        // Single datagrams carry no control data, so they still go out where segmentation is
        // refused.
        if (n > 1) {
            TControl& c = controls.emplace_back();
            std::memset(c.Data, 0, sizeof c.Data);
            m.msg_hdr.msg_control = c.Data;
            m.msg_hdr.msg_controllen = sizeof c.Data;
            cmsghdr* h = CMSG_FIRSTHDR(&m.msg_hdr);
            h->cmsg_level = SOL_UDP;
            h->cmsg_type = UDP_SEGMENT;
            h->cmsg_len = CMSG_LEN(sizeof(uint16_t));
            const uint16_t s = uint16_t(size);
            std::memcpy(CMSG_DATA(h), &s, sizeof s);
        }
        messages.push_back(m);
        i += n;
    }
    unsigned lost = 0;
    const TDatagramBatchResult sent =
        SendDatagramBatch(Fd, messages.data(), unsigned(messages.size()), Ops, 4, 20, [&](unsigned index, int error) {
            const unsigned n = unsigned(messages[index].msg_hdr.msg_iovlen);
            lost += n;
            // The route or device cannot cut runs: single datagrams from now on.
            if (n > 1 && Segmentation && (error == EINVAL || error == EIO || error == EOPNOTSUPP || error == EMSGSIZE))
                *Segmentation = false;
        });
    TDatagramBatchResult r;
    r.Calls = sent.Calls;
    r.Lost = lost;
    // Sent comes from the datagram loss count, because the batch result counts messages.
    r.Sent = Count - lost;
    return r;
}
