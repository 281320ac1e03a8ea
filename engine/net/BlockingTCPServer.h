#pragma once
// A listening TCP socket with a blocking accept thread; each accepted
// connection gets its own TRecvThread. Connections are created, reported and
// freed on the main thread.
#include "engine/net/RecvThread.h"
#include <QList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TBlockingTCPServer {
public:
    using TNotifyEvent = std::function<void(TBlockingTCPServer* Sender)>;
    using TReadEvent = std::function<void(TBlockingTCPServer* Sender, TRecvThread* RecvThread, int Count)>;
    using TConnectionEvent = std::function<void(TBlockingTCPServer* Sender, TRecvThread* RecvThread)>;

    TBlockingTCPServer();
    ~TBlockingTCPServer();
    TBlockingTCPServer(const TBlockingTCPServer&) = delete;
    TBlockingTCPServer& operator=(const TBlockingTCPServer&) = delete;

    bool Listening() const { return FListening; }
    int Socket() const { return FSocket; }
    // Port of the last successful Listen (the bound one when Listen(0)); 0 after Close.
    int Port() const { return FPort; }
    // The live connections, oldest first.
    QList<TRecvThread*> Connections() const;

    // Binds all local addresses (or BindAddress when set) and listens.
    // Failures raise TSocketException and leave no socket behind.
    void Listen(int Port);
    // Stops listening and drops every connection: OnClose fires once, no
    // OnDisconnect for the dropped connections.
    void Close();

    // Buffer size asked for every accepted connection (at least 32767 used).
    int RecvBufferSize = 8192;
    // Dotted address to bind; empty binds all local addresses.
    QString BindAddress;

    TNotifyEvent OnListen;
    TNotifyEvent OnClose;
    TReadEvent OnRead;
    TConnectionEvent OnConnect;
    TConnectionEvent OnDisconnect;

private:
    friend class TRecvThread;
    void AcceptLoop(int listenFd);
    void Accepted(int fd, uint32_t peerAddress, uint16_t peerPort);
    void ConnectionEnded(uint64_t serial);
    TRecvThread* FindConnection(uint64_t serial) const;
    static void Release(std::shared_ptr<TRecvThread> conn);
    void StopAcceptThread();

    bool FListening = false;
    int FSocket = -1;
    int FPort = 0;
    std::vector<std::shared_ptr<TRecvThread>> FConnections;
    std::thread FAcceptThread;
    std::atomic<bool> FAcceptStop{false};
    uint64_t FNextSerial = 1;
    std::shared_ptr<bool> FAlive;
};
