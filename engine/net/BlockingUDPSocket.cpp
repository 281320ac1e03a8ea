#include "engine/net/BlockingUDPSocket.h"

#include <utility>

#include "engine/net/DatagramBatch.h"
#include "engine/net/QuorvixSocket.h"
#include "platform/MainThread.h"

#include <QByteArray>
#include <cerrno>
#include <deque>
#include <cstring>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kRelayHeaderSize = 10;
// Datagrams taken per receive call: a stream channel's blocks come in bursts
// of its send window; a chat channel's rarely come more than a few at once.
constexpr unsigned kStreamReceiveBatch = 64;
constexpr unsigned kEventReceiveBatch = 8;
// Coalesced arrivals are up to a whole run each.
constexpr unsigned kCoalescedReceiveBatch = 8;
constexpr size_t kCoalescedBufferSize = 65535;

// What is sent through a socket while its received datagrams are handed
// over, kept until the last of them is handled and then sent in one go.
// Only the thread doing the hand-over sees it.
struct TReplyQueue {
    const TBlockingUDPSocket* Socket = nullptr;
    std::vector<QByteArray> Data;
    std::vector<sockaddr_in> To;  // sin_family 0: the connected peer
};
thread_local TReplyQueue* tReplies = nullptr;

void SendQueued(int fd, TReplyQueue& q, std::atomic<bool>* segmentation)
{
    std::vector<iovec> parts(q.Data.size());
    for (size_t i = 0; i < q.Data.size(); ++i)
        parts[i] = {q.Data[i].data(), size_t(q.Data[i].size())};
    auto same = [](const sockaddr_in& a, const sockaddr_in& b) {
        return a.sin_family == b.sin_family && a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
    };
    // In order, a run per destination.
    for (size_t i = 0; i < q.Data.size();) {
        size_t n = 1;
        while (i + n < q.Data.size() && same(q.To[i + n], q.To[i]))
            ++n;
        const sockaddr_in* to = q.To[i].sin_family != 0 ? &q.To[i] : nullptr;
        SendDatagrams(fd, parts.data() + i, unsigned(n), to, segmentation);
        i += n;
    }
}

bool ResolveToAddress(const QString& host, uint32_t& addr)
{
    QString ip;
    if (!ResolveHostIP(host, ip))
        ip = host;
    return TextToIPv4(ip, addr);
}

}  // namespace

TBlockingUDPSocket::TBlockingUDPSocket() : FAlive(std::make_shared<bool>(true)) {}

TBlockingUDPSocket::~TBlockingUDPSocket()
{
    if (FActive)
        Close();
    Shut();
    *FAlive = false;
}

void TBlockingUDPSocket::SetRecvBufferSize(int Value)
{
    if (Value == FRecvBufferSize)
        return;
    if (FSocket >= 0 && setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &Value, sizeof Value) != 0)
        throw TSocketException(QString::asprintf("设置接收缓冲区出错。错误码是%d", errno));
    FRecvBufferSize = Value;
}

void TBlockingUDPSocket::SetSendBufferSize(int Value)
{
    if (Value == FSendBufferSize)
        return;
    if (FSocket >= 0 && setsockopt(FSocket, SOL_SOCKET, SO_SNDBUF, &Value, sizeof Value) != 0)
        throw TSocketException(QString::asprintf("设置发送缓冲区错误。错误码是%d", errno));
    FSendBufferSize = Value;
}

void TBlockingUDPSocket::FailOpen(const QString& message, bool bindFailed)
{
    // A socket of a failed Open is closed at once, so its port is free again.
    CloseSockets();
    if (bindFailed)
        throw TBindUDPPortFailException(message);
    throw TSocketException(message);
}

void TBlockingUDPSocket::Open(int Port)
{
    if (Port < 0 || Port > 65535)
        throw TSocketException(QStringLiteral("端口号必须为0-65535之间的数值"));
    FLocalPort = Port;
    if (FActive)
        Close();
    Shut();

    // Held until the receive thread is in place, so a Close on another
    // thread finds either nothing or the whole of it.
    std::unique_lock<std::mutex> opening(FOpenLock);
    FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0)
        throw TSocketException(QString::asprintf("创建套接字失败，错误代码：%d", errno));
    if (setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &FRecvBufferSize, sizeof FRecvBufferSize) != 0)
        FailOpen(QString::asprintf("设置接收缓冲区出错。错误码是%d", errno), false);
    if (setsockopt(FSocket, SOL_SOCKET, SO_SNDBUF, &FSendBufferSize, sizeof FSendBufferSize) != 0)
        FailOpen(QString::asprintf("设置发送缓冲区错误。错误码是%d", errno), false);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    sa.sin_port = htons(quint16(Port));
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        FailOpen(QString::asprintf("绑定本地UDP端口 %d 失败，错误代码：%d", Port, errno), true);
    QString ignored;
    SocketLocalAddress(FSocket, ignored, FLocalPort);
    FSegmentation = false;
    FCoalescing = false;
    if (CoalesceDatagrams) {
        // Kernels without them refuse the options: one datagram per message then.
        const int off = 0, on = 1;
        FSegmentation = setsockopt(FSocket, SOL_UDP, UDP_SEGMENT, &off, sizeof off) == 0;
        FCoalescing = setsockopt(FSocket, SOL_UDP, UDP_GRO, &on, sizeof on) == 0;
    }

    FRelayAddress = TSockAddress();
    if (FProxy.ProxyType() == ptSocks5) {
        if (FProxy.Address().isEmpty())
            FailOpen(QStringLiteral("必须先设置代理服务器地址"), false);
        if (FProxy.Port() == 0)
            FailOpen(QStringLiteral("必须先设置代理服务器端口"), false);
        try {
            TSockAddress bound;
            FProxySocket = Socks5Connect(QString(), FLocalPort, FProxy.Address(), FProxy.Port(), FProxy.Username(),
                                         FProxy.Password(), scUdpAssociate, bound, Timing)
                               .Socket;
            // A relay that names no address is on the proxy's own address.
            if (bound.Address == 0) {
                uint32_t proxyAddr = 0;
                TextToIPv4(FProxy.Address(), proxyAddr);
                bound.Address = ntohl(proxyAddr);
            }
            FRelayAddress = bound;
        } catch (const TSocketException& e) {
            FailOpen(e.Message(), false);
        }
    } else if (FProxy.ProxyType() == ptHttp) {
        FailOpen(QStringLiteral("当前版本不支持UDP协议的HTTP代理"), false);
    }

    auto state = std::make_shared<TThreadState>();
    const int fd = FSocket;
    {
        std::lock_guard<std::mutex> guard(FThreadLock);
        FThreadState = state;
        FRecvThread = std::thread([this, fd, state] { Execute(fd, state); });
    }
    FActive = true;
    opening.unlock();
    if (OnOpen)
        OnOpen(this);
}

void TBlockingUDPSocket::Shut()
{
    std::shared_ptr<TThreadState> state;
    std::thread thread;
    int socket = -1, proxySocket = -1;
    {
        std::lock_guard<std::mutex> opening(FOpenLock);
        {
            std::lock_guard<std::mutex> guard(FThreadLock);
            state = std::move(FThreadState);
            thread = std::move(FRecvThread);
        }
        socket = std::exchange(FSocket, -1);
        proxySocket = std::exchange(FProxySocket, -1);
        FActive = false;
        FConnected = false;
    }
    if (state) {
        state->Stop = true;
        // Wakes a thread blocked in recvfrom.
        if (socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
        if (thread.joinable()) {
            if (state->Id == std::this_thread::get_id() || (IsMainThread() && state->InSync)) {
                // Called from the thread's own OnRead: it sees Stop before it
                // touches the socket or this object again.
                thread.detach();
            } else {
                thread.join();
            }
        }
    }
    if (socket >= 0)
        ::close(socket);
    if (proxySocket >= 0) {
        ::shutdown(proxySocket, SHUT_RDWR);
        ::close(proxySocket);
    }
}

void TBlockingUDPSocket::CloseSockets()
{
    if (FSocket >= 0) {
        ::close(FSocket);
        FSocket = -1;
    }
    if (FProxySocket >= 0) {
        ::shutdown(FProxySocket, SHUT_RDWR);
        ::close(FProxySocket);
        FProxySocket = -1;
    }
}

void TBlockingUDPSocket::Close()
{
    Shut();
    if (OnClose)
        OnClose(this);
}

void TBlockingUDPSocket::Connect(const QString& Host, int Port)
{
    FConnected = false;
    uint32_t addr = 0;
    // Through a relay the socket must stay unconnected, or the relay's
    // datagrams would be filtered out; datagrams then go by SendTo.
    if (FSocket < 0 || FProxy.ProxyType() != ptNone || !ResolveToAddress(Host, addr))
        return;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = addr;
    sa.sin_port = htons(quint16(Port));
    const bool ok = ::connect(FSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    FConnected = ok && FProxy.ProxyType() == ptNone;
}

bool TBlockingUDPSocket::Destination(const QString& Host, int Port, sockaddr_in& To, char* RelayHeader) const
{
    uint32_t addr = 0;
    if (!ResolveToAddress(Host, addr))
        throw TSocketException(QStringLiteral("无效的远程主机地址!"));
    To = sockaddr_in{};
    To.sin_family = AF_INET;
    if (FProxy.ProxyType() == ptSocks5 && FProxySocket >= 0) {
        std::memset(RelayHeader, 0, kRelayHeaderSize);
        RelayHeader[3] = 1;
        std::memcpy(RelayHeader + 4, &addr, 4);
        RelayHeader[8] = char((Port >> 8) & 0xFF);
        RelayHeader[9] = char(Port & 0xFF);
        To.sin_addr.s_addr = htonl(FRelayAddress.Address);
        To.sin_port = htons(FRelayAddress.Port);
        return true;
    }
    To.sin_addr.s_addr = addr;
    To.sin_port = htons(quint16(Port));
    return false;
}

int TBlockingUDPSocket::Send(const void* Buffer, int Len)
{
    if (FSocket < 0 || Len < 0)
        return -1;
    if (tReplies && tReplies->Socket == this) {
        tReplies->Data.emplace_back(static_cast<const char*>(Buffer), Len);
        tReplies->To.push_back(sockaddr_in{});
        return Len;
    }
    return int(::send(FSocket, Buffer, size_t(Len), MSG_NOSIGNAL));
}

void TBlockingUDPSocket::SendTo(const void* Buffer, int Len, const QString& Host, int Port)
{
    sockaddr_in to;
    char header[kRelayHeaderSize];
    const bool viaRelay = Destination(Host, Port, to, header);
    if (FSocket < 0 || Len < 0)
        return;
    QByteArray datagram;
    if (viaRelay) {
        datagram.reserve(kRelayHeaderSize + Len);
        datagram.append(header, kRelayHeaderSize);
    }
    if (tReplies && tReplies->Socket == this) {
        datagram.append(static_cast<const char*>(Buffer), Len);
        tReplies->Data.push_back(std::move(datagram));
        tReplies->To.push_back(to);
        return;
    }
    if (viaRelay) {
        datagram.append(static_cast<const char*>(Buffer), Len);
        ::sendto(FSocket, datagram.constData(), size_t(datagram.size()), MSG_NOSIGNAL,
                 reinterpret_cast<sockaddr*>(&to), sizeof to);
        return;
    }
    ::sendto(FSocket, Buffer, size_t(Len), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

int TBlockingUDPSocket::SendBatch(const QByteArrayView* Datagrams, int Count, const QString& Host, int Port)
{
    if (Count <= 0)
        return 0;
    const bool connected = FConnected;
    sockaddr_in to{};
    char header[kRelayHeaderSize];
    const bool viaRelay = !connected && Destination(Host, Port, to, header);
    if (FSocket < 0)
        return 0;
    if (tReplies && tReplies->Socket == this) {
        // Behind what OnRead already sent, in order.
        for (int i = 0; i < Count; ++i) {
            if (connected)
                Send(Datagrams[i].data(), int(Datagrams[i].size()));
            else
                SendTo(Datagrams[i].data(), int(Datagrams[i].size()), Host, Port);
        }
        return Count;
    }
    if (!viaRelay) {
        std::vector<iovec> parts(static_cast<size_t>(Count));
        for (int i = 0; i < Count; ++i)
            parts[size_t(i)] = {const_cast<char*>(Datagrams[i].data()), size_t(Datagrams[i].size())};
        return int(SendDatagrams(FSocket, parts.data(), unsigned(Count), connected ? nullptr : &to, &FSegmentation).Sent);
    }
    // Through the relay each datagram carries the relay's header before it.
    std::vector<mmsghdr> messages(static_cast<size_t>(Count));
    std::vector<iovec> parts(size_t(Count) * 2);
    for (int i = 0; i < Count; ++i) {
        iovec* p = &parts[size_t(i) * 2];
        p[0] = {header, size_t(kRelayHeaderSize)};
        p[1] = {const_cast<char*>(Datagrams[i].data()), size_t(Datagrams[i].size())};
        msghdr& h = messages[size_t(i)].msg_hdr;
        h = msghdr{};
        h.msg_iov = p;
        h.msg_iovlen = 2;
        h.msg_name = &to;
        h.msg_namelen = sizeof to;
    }
    return int(SendDatagramBatch(FSocket, messages.data(), unsigned(Count)).Sent);
}

void TBlockingUDPSocket::Execute(int fd, std::shared_ptr<TThreadState> state)
{
    state->Id = std::this_thread::get_id();
    // Copies taken while the owner is known to be alive.
    const bool viaRelay = FProxy.ProxyType() == ptSocks5;
    const TSockAddress relay = FRelayAddress;
    const bool synchronize = SynchronizeEvents;
    const bool coalesced = FCoalescing;
    const unsigned batch =
        coalesced ? kCoalescedReceiveBatch : synchronize ? kEventReceiveBatch : kStreamReceiveBatch;
    // No UDP datagram is larger than 65,535 bytes, whatever the buffer holds.
    const int datagramSize = std::min(MaxDatagramSize > 0 ? MaxDatagramSize : FRecvBufferSize, 65535);
    const size_t datagramBuffer = size_t(std::max(datagramSize, 1)) + kRelayHeaderSize;
    std::vector<TBlockingUDPSocketRevcBuf> buffers(
        batch, TBlockingUDPSocketRevcBuf(coalesced ? std::max(kCoalescedBufferSize, datagramBuffer) : datagramBuffer));
    // Datagrams cut out of a coalesced arrival, each in a buffer of its own.
    // (A deque: those handed over stay where they are while more are added.)
    std::deque<TBlockingUDPSocketRevcBuf> pieces;
    struct TControl {
        alignas(cmsghdr) char Data[CMSG_SPACE(sizeof(int))];
    };
    std::vector<TControl> controls(coalesced ? batch : 0);
    std::vector<mmsghdr> messages(batch);
    std::vector<iovec> parts(batch);
    std::vector<sockaddr_in> froms(batch);
    struct TArrived {
        TBlockingUDPSocketRevcBuf* Buffer;
        int Count;
        QString FromAddress;
        int FromPort;
    };
    std::vector<TArrived> arrived;
    arrived.reserve(batch);
    // Most datagrams come from the one peer: its address is spelt out once.
    uint32_t lastAddress = 0;
    QString lastAddressText;
    // One datagram at the front of buffer: kept for the hand-over unless it carries nothing.
    auto take = [&](TBlockingUDPSocketRevcBuf& buffer, int count, const sockaddr_in& from) {
        if (from.sin_addr.s_addr != lastAddress || lastAddressText.isEmpty()) {
            lastAddress = from.sin_addr.s_addr;
            lastAddressText = IPv4ToText(lastAddress);
        }
        QString fromAddress = lastAddressText;
        int fromPort = ntohs(from.sin_port);
        if (viaRelay && ntohl(from.sin_addr.s_addr) == relay.Address && ntohs(from.sin_port) == relay.Port &&
            count >= kRelayHeaderSize && buffer[0] == 0 && buffer[1] == 0 && buffer[2] == 0 && buffer[3] == 1) {
            uint32_t a;
            std::memcpy(&a, buffer.data() + 4, 4);
            fromAddress = IPv4ToText(a);
            fromPort = (quint8(buffer[8]) << 8) | quint8(buffer[9]);
            count -= kRelayHeaderSize;
            std::memmove(buffer.data(), buffer.data() + kRelayHeaderSize, size_t(count));
            if (count == 0)
                return;  // a header without payload carries nothing
        }
        arrived.push_back({&buffer, count, std::move(fromAddress), fromPort});
    };
    bool failed = false;
    while (!state->Stop) {
        for (unsigned i = 0; i < batch; ++i) {
            parts[i] = {buffers[i].data(), buffers[i].size()};
            msghdr& h = messages[i].msg_hdr;
            h = msghdr{};
            h.msg_name = &froms[i];
            h.msg_namelen = sizeof(sockaddr_in);
            h.msg_iov = &parts[i];
            h.msg_iovlen = 1;
            if (coalesced) {
                h.msg_control = controls[i].Data;
                h.msg_controllen = sizeof controls[i].Data;
            }
        }
        // Waits for the first datagram, then takes what else is already there.
        const int n = ::recvmmsg(fd, messages.data(), batch, MSG_TRUNC | MSG_WAITFORONE, nullptr);
        if (state->Stop)
            break;
        if (n < 0) {
            const int error = errno;
            if (error == EBADF || error == ENOTSOCK || error == EINVAL) {
                failed = true;
                break;
            }
            continue;  // ICMP errors of earlier sends and the like: the socket still works
        }
        arrived.clear();
        size_t piecesUsed = 0;
        for (unsigned i = 0; i < unsigned(n); ++i) {
            TBlockingUDPSocketRevcBuf& buffer = buffers[i];
            const size_t length = messages[i].msg_len;
            // An empty datagram, or one larger than the buffer (cut), is dropped.
            if (length == 0 || length > buffer.size())
                continue;
            size_t segment = length;
            if (coalesced) {
                msghdr& h = messages[i].msg_hdr;
                for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
                    if (c->cmsg_level == SOL_UDP && c->cmsg_type == UDP_GRO) {
                        int size = 0;
                        std::memcpy(&size, CMSG_DATA(c), sizeof size);
                        if (size > 0)
                            segment = size_t(size);
                    }
                }
            }
            if (segment >= length) {
                if (length <= datagramBuffer)
                    take(buffer, int(length), froms[i]);
                continue;
            }
            // Several datagrams of one sender, all of the segment's size but
            // perhaps the last: each is handed over on its own.
            for (size_t at = 0; at < length; at += segment) {
                const size_t count = std::min(segment, length - at);
                if (count > datagramBuffer)
                    continue;  // larger than a datagram may be here
                if (piecesUsed == pieces.size())
                    pieces.emplace_back(datagramBuffer);
                TBlockingUDPSocketRevcBuf& piece = pieces[piecesUsed++];
                std::memcpy(piece.data(), buffer.data() + at, count);
                take(piece, int(count), froms[i]);
            }
        }
        if (arrived.empty())
            continue;
        auto deliver = [&] {
            // Raised on the main thread only while it runs this hand-over.
            state->InSync = synchronize;
            TReplyQueue replies;
            replies.Socket = this;
            TReplyQueue* outer = tReplies;
            tReplies = &replies;
            for (const TArrived& a : arrived) {
                // OnRead may have closed the socket (or let it go): then
                // nothing of this object is touched again.
                if (state->Stop)
                    break;
                try {
                    if (OnRead)
                        OnRead(this, *a.Buffer, a.Count, a.FromAddress, a.FromPort);
                } catch (...) {
                }
            }
            tReplies = outer;
            // The descriptor is ours until the thread is told to stop.
            if (!state->Stop)
                SendQueued(fd, replies, &FSegmentation);
            state->InSync = false;
        };
        if (synchronize) {
            try {
                RunOnMainThread(deliver, &state->Stop);
            } catch (...) {
            }
        } else {
            deliver();
        }
    }
    if (failed && !state->Stop) {
        // The socket broke under us: the owner closes it on the main thread.
        std::shared_ptr<bool> alive = FAlive;
        PostToMainThread([this, alive, state] {
            if (!*alive)
                return;
            bool current;
            {
                std::lock_guard<std::mutex> guard(FThreadLock);
                current = FThreadState == state;
            }
            if (current)
                Close();
        });
    }
}
