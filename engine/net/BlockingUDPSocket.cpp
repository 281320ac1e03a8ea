#include "engine/net/BlockingUDPSocket.h"

#include "engine/net/QuorvixSocket.h"
#include "platform/MainThread.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kRelayHeaderSize = 10;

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
    StopThread();
    CloseSockets();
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
    StopThread();
    CloseSockets();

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
    FThreadState = state;
    const int fd = FSocket;
    FRecvThread = std::thread([this, fd, state] { Execute(fd, state); });
    FActive = true;
    if (OnOpen)
        OnOpen(this);
}

void TBlockingUDPSocket::StopThread()
{
    std::shared_ptr<TThreadState> state = std::move(FThreadState);
    if (!state)
        return;
    state->Stop = true;
    // Wakes a thread blocked in recvfrom; the socket is closed after it has left.
    if (FSocket >= 0)
        ::shutdown(FSocket, SHUT_RDWR);
    if (!FRecvThread.joinable())
        return;
    if (state->Id == std::this_thread::get_id() || (IsMainThread() && state->InSync)) {
        // Called from the thread's own OnRead: it sees Stop before it touches
        // the socket or this object again.
        FRecvThread.detach();
    } else {
        FRecvThread.join();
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
    StopThread();
    CloseSockets();
    FActive = false;
    FConnected = false;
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

int TBlockingUDPSocket::Send(const void* Buffer, int Len)
{
    if (FSocket < 0)
        return -1;
    return int(::send(FSocket, Buffer, size_t(Len), MSG_NOSIGNAL));
}

void TBlockingUDPSocket::SendTo(const void* Buffer, int Len, const QString& Host, int Port)
{
    uint32_t addr = 0;
    if (!ResolveToAddress(Host, addr))
        throw TSocketException(QStringLiteral("无效的远程主机地址!"));
    if (FSocket < 0 || Len < 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (FProxy.ProxyType() == ptSocks5 && FProxySocket >= 0) {
        std::vector<char> datagram(kRelayHeaderSize + size_t(Len));
        datagram[3] = 1;
        std::memcpy(datagram.data() + 4, &addr, 4);
        datagram[8] = char((Port >> 8) & 0xFF);
        datagram[9] = char(Port & 0xFF);
        if (Len > 0)
            std::memcpy(datagram.data() + kRelayHeaderSize, Buffer, size_t(Len));
        to.sin_addr.s_addr = htonl(FRelayAddress.Address);
        to.sin_port = htons(FRelayAddress.Port);
        ::sendto(FSocket, datagram.data(), datagram.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
        return;
    }
    to.sin_addr.s_addr = addr;
    to.sin_port = htons(quint16(Port));
    ::sendto(FSocket, Buffer, size_t(Len), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void TBlockingUDPSocket::Execute(int fd, std::shared_ptr<TThreadState> state)
{
    state->Id = std::this_thread::get_id();
    // Copies taken while the owner is known to be alive.
    const bool viaRelay = FProxy.ProxyType() == ptSocks5;
    const TSockAddress relay = FRelayAddress;
    TBlockingUDPSocketRevcBuf buffer(size_t(std::max(FRecvBufferSize, 1)) + kRelayHeaderSize);
    bool failed = false;
    while (!state->Stop) {
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &fromLen);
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
        // An empty datagram, or one larger than the buffer (cut), is dropped.
        if (n == 0 || size_t(n) > buffer.size())
            continue;
        int count = int(n);
        QString fromAddress = IPv4ToText(from.sin_addr.s_addr);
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
                continue;  // a header without payload carries nothing
        }
        auto deliver = [&] {
            // Raised on the main thread only while it runs this hand-over.
            state->InSync = SynchronizeEvents;
            try {
                if (OnRead)
                    OnRead(this, buffer, count, fromAddress, fromPort);
            } catch (...) {
            }
            state->InSync = false;
        };
        if (SynchronizeEvents) {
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
            if (*alive && FThreadState == state)
                Close();
        });
    }
}
