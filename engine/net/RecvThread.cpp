/*
 * Connection of the blocking TCP server: passes received data to the server's OnRead, reports the
 * connection's end once, and leaves freeing to the server on the main thread. Callbacks posted to
 * the main thread capture the shared alive flag and the connection's serial rather than this
 * pointer, so they do nothing once the server is gone and look the connection up again before use.
 */
#include "engine/net/RecvThread.h"

#include "engine/net/BlockingTCPServer.h"
#include "engine/net/QuorvixSocket.h"
#include "platform/MainThread.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

TRecvThread::TRecvThread(TBlockingTCPServer* server, std::shared_ptr<bool> serverAlive, int fd, uint32_t peerAddress,
                         uint16_t peerPort, int bufferSize, uint64_t serial)
    : TSocketRecvThread(fd, bufferSize, QByteArray()),
      Server(server),
      FServerAlive(std::move(serverAlive)),
      FSerial(serial),
      FPeerAddress(peerAddress),
      FPeerPort(peerPort)
{
}

TRecvThread::~TRecvThread()
{
    // Closing first shuts the socket down, which wakes a receive thread blocked in recv so that
    // Join can return.
    CloseSocket();
    Join();
}

void TRecvThread::DeliverRead()
{
    TBlockingTCPServer* server = Server;
    if (server && server->OnRead)
        server->OnRead(server, this, LastReceived);
}

void TRecvThread::ConnectionEnded()
{
    // Disconnect runs first so that OnDisconnect is reported before the server frees the
    // connection.
    Disconnect();
    // The server frees the connection on the main thread, after OnDisconnect.
    std::shared_ptr<bool> alive = FServerAlive;
    TBlockingTCPServer* server = Server;
    const uint64_t serial = FSerial;
    if (server) {
        PostToMainThread([alive, server, serial] {
            if (*alive)
                server->ConnectionEnded(serial);
        });
    }
}

void TRecvThread::SendBuffer(const void* Buffer, int Len)
{
    if (Len <= 0)
        return;
    int error = 0;
    // The error code is not used: any failed send simply ends the connection.
    if (!SendAll(Buffer, Len, error))
        Disconnect();
}

void TRecvThread::Disconnect()
{
    if (CloseSocket())
        ReportDisconnect();
}

void TRecvThread::ReportDisconnect()
{
    TBlockingTCPServer* server = Server;
    // The exchange lets only the first caller report, even when several threads disconnect at
    // once.
    if (!server || FReported.exchange(true))
        return;
    // On the main thread outside a synchronized delivery the handler runs directly; otherwise it
    // is posted.
    if (IsMainThread() && !InSyncDelivery()) {
        if (server->OnDisconnect)
            server->OnDisconnect(server, this);
        return;
    }
    std::shared_ptr<bool> alive = FServerAlive;
    const uint64_t serial = FSerial;
    PostToMainThread([alive, server, serial] {
        if (!*alive)
            return;
        TRecvThread* conn = server->FindConnection(serial);
        if (conn && conn->Server && server->OnDisconnect)
            server->OnDisconnect(server, conn);
    });
}

void TRecvThread::SetNoDelay(bool Value)
{
    const int fd = Socket();
    if (fd < 0)
        return;
    FNoDelay = Value ? 1 : 0;
    int flag = FNoDelay;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag);
}

QString TRecvThread::GetPeerAddress() const
{
    return IPv4ToText(FPeerAddress);
}

int TRecvThread::GetPeerPort() const
{
    return FPeerPort;
}
