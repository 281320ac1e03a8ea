/*
 * Runs the listening side of TBlockingTCPServer. Listen binds and listens, then starts a thread
 * that blocks in accept and passes each new descriptor to the main thread. There, Accepted wraps
 * it in a TRecvThread, appends it to FConnections and starts its thread. ConnectionEnded and Close
 * remove connections and Release them. FAlive is shared with every connection and set false only
 * after the destructor's Close.
 */
#include "engine/net/BlockingTCPServer.h"

#include "engine/net/QuorvixSocket.h"
#include "engine/net/SocketException.h"
#include "platform/MainThread.h"

#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kBacklog = 64;
}

TBlockingTCPServer::TBlockingTCPServer() : FAlive(std::make_shared<bool>(true)) {}

TBlockingTCPServer::~TBlockingTCPServer()
{
    // Close comes first, so the accept thread is joined and every connection released while FAlive
    // still reads true.
    Close();
    *FAlive = false;
}

QList<TRecvThread*> TBlockingTCPServer::Connections() const
{
    QList<TRecvThread*> list;
    for (const auto& c : FConnections)
        list << c.get();
    return list;
}

void TBlockingTCPServer::Listen(int Port)
{
    if (FListening)
        Close();
    if (FSocket < 0) {
        FSocket = CreateTcpSocket();
        if (FSocket < 0)
            throw TSocketException(QString::asprintf("创建套接字失败，错误代码：%d", errno));
    }
    const int one = 1;
    setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(quint16(Port));
    uint32_t addr = htonl(INADDR_ANY);
    if (!BindAddress.isEmpty())
        TextToIPv4(BindAddress, addr);
    sa.sin_addr.s_addr = addr;
    // The range test short-circuits bind: Listen(70000) never binds, closes the socket and throws
    // with EINVAL.
    if (Port < 0 || Port > 65535 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        const int error = (Port < 0 || Port > 65535) ? EINVAL : errno;
        ::close(FSocket);
        FSocket = -1;
        throw TSocketException(QString::asprintf("绑定TCP端口 %d 失败，错误代码：%d", Port, error));
    }
    if (::listen(FSocket, kBacklog) != 0) {
        // Close at once: a bound socket left behind would block the next Listen.
        const int error = errno;
        ::close(FSocket);
        FSocket = -1;
        throw TSocketException(QString::asprintf("在TCP端口 %d 监听失败，错误代码：%d", Port, error));
    }
    QString ignored;
    int bound = Port;
    // With Listen(0) the kernel picks the port; this overwrites bound with it, so Port() reports
    // the real port instead of 0.
    SocketLocalAddress(FSocket, ignored, bound);
    FListening = true;
    FPort = bound;
    // Any earlier accept thread is joined before the flag is cleared for the new one.
    StopAcceptThread();
    FAcceptStop = false;
    // The loop keeps the descriptor it started with, even after Close sets FSocket to -1.
    const int fd = FSocket;
    FAcceptThread = std::thread([this, fd] { AcceptLoop(fd); });
    if (OnListen)
        OnListen(this);
}

void TBlockingTCPServer::AcceptLoop(int listenFd)
{
    while (!FAcceptStop) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            // Close sets the flag before shutting the socket down, so a failure seen here after
            // that is the stop request, not an error.
            if (FAcceptStop)
                break;
            if (error == EINTR || error == ECONNABORTED || error == EPROTO)
                continue;
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                // Out of descriptors or memory: wait a little instead of spinning.
                for (int i = 0; i < 10 && !FAcceptStop; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            break;  // the listening socket was shut down or is gone
        }
        bool taken = false;
        try {
            RunOnMainThread([&] {
                // taken records whether the main thread ran the hand-over; if it was cancelled or
                // threw, the descriptor is closed below instead of leaking.
                taken = true;
                Accepted(fd, sa.sin_addr.s_addr, ntohs(sa.sin_port));
            }, &FAcceptStop);
        } catch (...) {
        }
        if (!taken)
            ::close(fd);
    }
}

void TBlockingTCPServer::Accepted(int fd, uint32_t peerAddress, uint16_t peerPort)
{
    // A connection that reaches the main thread after Close is refused here.
    if (!FListening) {
        ::close(fd);
        return;
    }
    auto conn = std::shared_ptr<TRecvThread>(
        new TRecvThread(this, FAlive, fd, peerAddress, peerPort, RecvBufferSize, FNextSerial++));
    FConnections.push_back(conn);
    try {
        if (OnConnect)
            OnConnect(this, conn.get());
    } catch (...) {
        // The connection is already in FConnections, so its thread is started before the exception
        // from OnConnect is passed on.
        conn->StartThread();
        throw;
    }
    conn->StartThread();
}

TRecvThread* TBlockingTCPServer::FindConnection(uint64_t serial) const
{
    for (const auto& c : FConnections)
        if (c->FSerial == serial)
            return c.get();
    return nullptr;
}

void TBlockingTCPServer::Release(std::shared_ptr<TRecvThread> conn)
{
    conn->CloseSocket();
    // Joining from the connection's own thread, or during its synchronous delivery on the main
    // thread, would deadlock, so the connection is orphaned instead.
    if (conn->IsCurrentThread() || (IsMainThread() && conn->InSyncDelivery()))
        conn->Orphan(conn);  // called from its own OnRead: its thread frees it
    else
        conn->Join();
}

void TBlockingTCPServer::ConnectionEnded(uint64_t serial)
{
    for (auto it = FConnections.begin(); it != FConnections.end(); ++it) {
        if ((*it)->FSerial == serial) {
            // Moved out before erase, so the connection lives through Release.
            std::shared_ptr<TRecvThread> conn = std::move(*it);
            FConnections.erase(it);
            Release(std::move(conn));
            return;
        }
    }
}

void TBlockingTCPServer::StopAcceptThread()
{
    FAcceptStop = true;
    if (FAcceptThread.joinable())
        FAcceptThread.join();
}

void TBlockingTCPServer::Close()
{
    if (FSocket >= 0) {
        FAcceptStop = true;
        // Wakes the accept thread; the descriptor is closed once it has left.
        ::shutdown(FSocket, SHUT_RDWR);
        StopAcceptThread();
        ::close(FSocket);
        FSocket = -1;
        FListening = false;
        FPort = 0;
        if (OnClose)
            OnClose(this);
    } else {
        StopAcceptThread();
    }
    std::vector<std::shared_ptr<TRecvThread>> dropped;
    // The list is emptied before any connection is touched, and each connection's Server is
    // cleared before Disconnect.
    dropped.swap(FConnections);
    for (auto& conn : dropped) {
        conn->Server = nullptr;
        conn->Disconnect();
        Release(std::move(conn));
    }
}
