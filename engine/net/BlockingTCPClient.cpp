/*
 * Runs one TCP connection per TBlockingTCPClient, held as a shared receive thread in FConn under
 * FConnLock. Connect opens the socket directly or through a SOCKS5 or HTTP proxy, stores the new
 * thread and fires OnConnect before starting it, so OnRead cannot come first. Every end passes
 * through Disconnect, which sets FDisconnectPending. FlushDisconnect turns that flag into one
 * OnDisconnect on the main thread, and FAlive lets posted callbacks see that the client is gone.
 */
#include "engine/net/BlockingTCPClient.h"

#include "engine/net/ProxyHandshake.h"
#include "engine/net/QuorvixSocket.h"
#include "engine/net/SocketException.h"
#include "platform/MainThread.h"

#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

// ---- receive thread ----

TBlockingTCPClientRecvThread::TBlockingTCPClientRecvThread(TBlockingTCPClient* client, int fd, int bufferSize,
                                                           const QByteArray& pending)
    : TSocketRecvThread(fd, bufferSize, pending), Client(client)
{
}

TBlockingTCPClientRecvThread::~TBlockingTCPClientRecvThread()
{
    // Closing first makes the thread's blocking receive return, so Join does not wait forever.
    CloseSocket();
    Join();
}

void TBlockingTCPClientRecvThread::DeliverRead()
{
    // Client is read once into a local because ReleaseConn may clear it from another thread
    // between the test and the call.
    TBlockingTCPClient* client = Client;
    if (client && client->OnRead)
        client->OnRead(client, this, LastReceived);
}

void TBlockingTCPClientRecvThread::ConnectionEnded()
{
    if (TBlockingTCPClient* client = Client)
        client->ConnectionEnded(this);
}

bool TBlockingTCPClientRecvThread::SynchronizeRead() const
{
    TBlockingTCPClient* client = Client;
    return client && client->SynchronizeEvents;
}

// ---- client ----

TBlockingTCPClient::TBlockingTCPClient() : FAlive(std::make_shared<std::atomic<bool>>(true)) {}

TBlockingTCPClient::~TBlockingTCPClient()
{
    // The end is reported while handlers may still run. FAlive is then cleared so posted callbacks
    // skip this object, and only after that is the thread joined or orphaned.
    Disconnect();
    if (IsMainThread())
        FlushDisconnect();
    *FAlive = false;
    ReleaseConn();
}

std::shared_ptr<TBlockingTCPClientRecvThread> TBlockingTCPClient::Conn()
{
    std::lock_guard<std::mutex> guard(FConnLock);
    return FConn;
}

int TBlockingTCPClient::Socket() const
{
    auto* self = const_cast<TBlockingTCPClient*>(this);
    auto conn = self->Conn();
    return conn ? conn->Socket() : -1;
}

void TBlockingTCPClient::SetServerPort(int Value)
{
    // An out-of-range value throws before anything is stored, so the old port is kept.
    if (Value < 0 || Value > 65535)
        throw TSocketException(QStringLiteral("端口号必须为0-65535之间的数值"));
    FServerPort = Value;
}

void TBlockingTCPClient::ReleaseConn()
{
    std::shared_ptr<TBlockingTCPClientRecvThread> conn;
    {
        std::lock_guard<std::mutex> guard(FConnLock);
        // Taken out under the lock, so Conn() returns null from here on and no other caller can
        // also join this thread.
        conn = std::move(FConn);
    }
    if (!conn)
        return;
    conn->CloseSocket();
    if (conn->IsCurrentThread() || (IsMainThread() && conn->InSyncDelivery())) {
        // Called from inside this connection's own OnRead: its thread cannot
        // be waited for here, so it frees the connection when it leaves.
        conn->Client = nullptr;
        conn->Orphan(conn);
        return;
    }
    conn->Join();
}

int TBlockingTCPClient::OpenDirect()
{
    QString target;
    // A name that does not resolve is tried as a literal IPv4 address.
    if (!ResolveHostIP(FServerAddress, target))
        target = FServerAddress;
    uint32_t addr = 0;
    if (!TextToIPv4(target, addr))
        throw TSocketException(QString::asprintf("connect ErrorCode：%d", EADDRNOTAVAIL));

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(Timing.ConnectTimeoutMs);
    auto remainingMs = [&] {
        return int(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    int lastError = 0;
    bool socketFailed = false;
    // ConnectTries below 1 still makes one try, and all tries share one ConnectTimeoutMs deadline.
    // For example, with 3 tries, a 5000 ms timeout and a 1000 ms delay, a first connect failing at
    // 4500 ms leaves 500 ms. The second try then sleeps 500 ms, connects with what is left, and
    // the loop ends.
    for (int attempt = 0; attempt < std::max(1, Timing.ConnectTries); ++attempt) {
        if (attempt > 0) {
            const int wait = std::min(Timing.ConnectRetryDelayMs, remainingMs());
            if (wait <= 0 && remainingMs() <= 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
        const int fd = CreateTcpSocket();
        if (fd < 0) {
            lastError = errno;
            socketFailed = true;
            continue;
        }
        // Reset here so the thrown message reflects the kind of failure of the last try only.
        socketFailed = false;
        lastError = ConnectSocket(fd, addr, quint16(FServerPort), remainingMs());
        if (lastError == 0)
            return fd;
        ::close(fd);
        if (remainingMs() <= 0)
            break;
    }
    if (socketFailed)
        throw TSocketException(QString::asprintf("Socket ErrorCode：%d", lastError));
    throw TSocketException(QString::asprintf("connect ErrorCode：%d", lastError));
}

void TBlockingTCPClient::Connect(bool StartRecvThread)
{
    if (FServerAddress.isEmpty())
        throw TSocketException(QStringLiteral("Server address empty"));
    if (FServerPort == 0)
        throw TSocketException(QStringLiteral("Server port empty"));
    // Reconnecting closes the current link first, which reports its end.
    if (FConnected)
        Disconnect();
    // The old connection's end is reported before the new one's start.
    if (FDisconnectPending) {
        if (IsMainThread())
            FlushDisconnect();
        else
            RunOnMainThread([this] { FlushDisconnect(); });
    }
    // The old connection is joined or orphaned before a new socket is opened.
    ReleaseConn();

    TProxiedSocket opened;
    switch (FProxy.ProxyType()) {
    case ptNone:
        opened.Socket = OpenDirect();
        break;
    case ptSocks5:
    case ptHttp: {
        if (FProxy.Address().isEmpty())
            throw TSocketException(QStringLiteral("Proxy server address Empty"));
        if (FProxy.Port() == 0)
            throw TSocketException(QStringLiteral("Proxy server port Empty"));
        if (FProxy.ProxyType() == ptSocks5) {
            TSockAddress bound;
            opened = Socks5Connect(FServerAddress, FServerPort, FProxy.Address(), FProxy.Port(), FProxy.Username(),
                                   FProxy.Password(), scConnect, bound, Timing);
        } else {
            opened = HttpConnectTunnel(FServerAddress, FServerPort, FProxy.Address(), FProxy.Port(),
                                       FProxy.Username(), FProxy.Password(), FProxy.Domain(), Timing);
        }
        break;
    }
    }

    // Cleared first so that a failed lookup leaves an empty address and port 0, not the previous
    // link's values.
    FLocalAddress.clear();
    FLocalPort = 0;
    SocketLocalAddress(opened.Socket, FLocalAddress, FLocalPort);
    auto conn = std::shared_ptr<TBlockingTCPClientRecvThread>(
        new TBlockingTCPClientRecvThread(this, opened.Socket, RecvBufferSize, opened.Pending));
    {
        std::lock_guard<std::mutex> guard(FConnLock);
        FConn = conn;
    }
    // FConn is published before FConnected and OnConnect, so a handler that sends already finds
    // the connection.
    FConnected = true;
    if (OnConnect)
        OnConnect(this);
    if (StartRecvThread)
        conn->StartThread();
}

void TBlockingTCPClient::Disconnect()
{
    auto conn = Conn();
    // Only the call that actually closes the socket goes on. Later calls and a client with no
    // connection return here, which keeps OnDisconnect to one per connection.
    if (!conn || !conn->CloseSocket())
        return;
    FConnected = false;
    ReportDisconnect();
}

void TBlockingTCPClient::ConnectionEnded(TBlockingTCPClientRecvThread* conn)
{
    // A thread whose connection has already been replaced must not disconnect the current one.
    if (Conn().get() == conn)
        Disconnect();
}

void TBlockingTCPClient::ReportDisconnect()
{
    FDisconnectPending = true;
    auto conn = Conn();
    // Inside this connection's own OnRead the event waits until the handler
    // has returned, so a handler that frees the client never returns into it.
    if (IsMainThread() && !(conn && conn->InSyncDelivery())) {
        FlushDisconnect();
        return;
    }
    // The posted call holds FAlive by value, so once the destructor clears it the call does
    // nothing instead of touching a freed client.
    std::shared_ptr<std::atomic<bool>> alive = FAlive;
    PostToMainThread([this, alive] {
        if (*alive)
            FlushDisconnect();
    });
}

void TBlockingTCPClient::FlushDisconnect()
{
    // exchange clears the flag as it reads it, so a direct flush and a posted one cannot both fire
    // OnDisconnect.
    if (FDisconnectPending.exchange(false) && OnDisconnect)
        OnDisconnect(this);
}

void TBlockingTCPClient::ReportError(const QString& message)
{
    std::shared_ptr<std::atomic<bool>> alive = FAlive;
    PostToMainThread([this, alive, message] {
        if (*alive && OnError)
            OnError(this, message);
    });
}

void TBlockingTCPClient::SendBuffer(const void* Buffer, int Len)
{
    if (Len <= 0)
        return;
    auto conn = Conn();
    if (!conn)
        return;
    // An exception from OnSend, or from handlers run by Disconnect, becomes a posted OnError
    // rather than reaching the sender.
    try {
        int error = 0;
        if (!conn->SendAll(Buffer, Len, error))
            Disconnect();
        else if (OnSend)
            OnSend(this, Len);
    } catch (...) {
        ReportError(QStringLiteral("网络异常，错误代码C000001"));
    }
}

void TBlockingTCPClient::SetNoDelay(bool Value)
{
    auto conn = Conn();
    const int fd = conn ? conn->Socket() : -1;
    if (fd < 0)
        return;
    // The stored flag changes only while a socket is open.
    FNoDelay = Value ? 1 : 0;
    int flag = FNoDelay;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag);
}

void TBlockingTCPClient::SetGatherReplies(bool Value)
{
    if (auto conn = Conn())
        conn->SetGatherReplies(Value);
}
