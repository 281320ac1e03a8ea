#pragma once
// A TCP client connection with one receive thread: connects directly or
// through a proxy, sends whole buffers, and hands received bytes to OnRead.
// The end of a connection is reported exactly once, on the main thread.
#include "engine/net/Proxy.h"
#include "engine/net/SocketRecvThread.h"
#include "engine/net/SocketTiming.h"
#include <QString>
#include <functional>
#include <memory>

class TBlockingTCPClient;

class TBlockingTCPClientRecvThread : public TSocketRecvThread {
public:
    ~TBlockingTCPClientRecvThread() override;
    // The client it serves; cleared when the client lets go of it.
    std::atomic<TBlockingTCPClient*> Client;

private:
    friend class TBlockingTCPClient;
    TBlockingTCPClientRecvThread(TBlockingTCPClient* client, int fd, int bufferSize, const QByteArray& pending);
    void DeliverRead() override;
    void ConnectionEnded() override;
    bool SynchronizeRead() const override;
};

class TBlockingTCPClient {
public:
    using TNotifyEvent = std::function<void(TBlockingTCPClient* Sender)>;
    using TReadEvent = std::function<void(TBlockingTCPClient* Sender, TBlockingTCPClientRecvThread* RecvThread, int Count)>;
    using TSendEvent = std::function<void(TBlockingTCPClient* Sender, int Count)>;
    using TErrorEvent = std::function<void(TBlockingTCPClient* Sender, const QString& Message)>;

    TBlockingTCPClient();
    // Disconnects (OnDisconnect fires) and waits for the receive thread.
    ~TBlockingTCPClient();
    TBlockingTCPClient(const TBlockingTCPClient&) = delete;
    TBlockingTCPClient& operator=(const TBlockingTCPClient&) = delete;

    bool Connected() const { return FConnected.load(); }
    int Socket() const;
    const QString& ServerAddress() const { return FServerAddress; }
    int ServerPort() const { return FServerPort; }
    TProxy* Proxy() { return &FProxy; }
    const QString& LocalAddress() const { return FLocalAddress; }
    int LocalPort() const { return FLocalPort; }
    unsigned char NoDelay() const { return FNoDelay; }

    void SetServerAddress(const QString& Value) { FServerAddress = Value; }
    // Outside 0..65535: TSocketException "端口号必须为0-65535之间的数值".
    void SetServerPort(int Value);

    // Connects (directly or through Proxy), fills LocalAddress/LocalPort, fires
    // OnConnect on the calling thread and, when StartRecvThread, starts the
    // receive thread. Raises TSocketException on failure; stays unconnected.
    void Connect(bool StartRecvThread = true);
    // Closes the connection; OnDisconnect fires once (at once on the main
    // thread, handed to the main thread from any other). No-op when closed.
    void Disconnect();
    // Sends all Len bytes; several threads may send at once, frames never
    // interleave. A broken connection disconnects. Len <= 0 sends nothing.
    void SendBuffer(const void* Buffer, int Len);
    // Sets TCP_NODELAY while connected; does nothing when closed.
    void SetNoDelay(bool Value);
    // Gathers the sends of an OnRead handler on the receive thread into one
    // write (see TSocketRecvThread::SetGatherReplies); does nothing when closed.
    void SetGatherReplies(bool Value);

    // Size asked for the receive buffer; the buffer always holds at least
    // one largest frame (32767 bytes).
    int RecvBufferSize = 16384;
    // True: OnRead runs on the main thread; False: on the receive thread.
    bool SynchronizeEvents = true;
    TSocketTiming Timing;

    TNotifyEvent OnConnect;
    TNotifyEvent OnDisconnect;
    TReadEvent OnRead;
    TSendEvent OnSend;
    // An exception escaped an OnSend or OnDisconnect handler during a send;
    // reported on the main thread with "网络异常，错误代码C000001".
    TErrorEvent OnError;

private:
    friend class TBlockingTCPClientRecvThread;
    int OpenDirect();
    std::shared_ptr<TBlockingTCPClientRecvThread> Conn();
    void ReleaseConn();
    void ConnectionEnded(TBlockingTCPClientRecvThread* conn);
    void ReportDisconnect();
    void FlushDisconnect();
    void ReportError(const QString& message);

    std::atomic<bool> FConnected{false};
    QString FServerAddress;
    int FServerPort = 0;
    TProxy FProxy;
    QString FLocalAddress;
    int FLocalPort = 0;
    // Set on a link's receive thread when its handshake completes.
    std::atomic<unsigned char> FNoDelay{0};
    std::shared_ptr<TBlockingTCPClientRecvThread> FConn;
    std::mutex FConnLock;
    std::atomic<bool> FDisconnectPending{false};
    std::shared_ptr<std::atomic<bool>> FAlive;
};
