#pragma once
// A UDP endpoint with a receive thread, optionally through a SOCKS5 relay
// (UDP ASSOCIATE), which adds and strips the RFC 1928 UDP request header.
#include "engine/net/BindUDPPortFailException.h"
#include "engine/net/Proxy.h"
#include "engine/net/ProxyHandshake.h"
#include "engine/net/SocketTiming.h"
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using TBlockingUDPSocketRevcBuf = std::vector<char>;
struct sockaddr_in;

class TBlockingUDPSocket {
public:
    using TNotifyEvent = std::function<void(TBlockingUDPSocket* Sender)>;
    using TReadEvent = std::function<void(TBlockingUDPSocket* Sender, const TBlockingUDPSocketRevcBuf& Buffer,
                                          int Count, const QString& FromAddress, int FromPort)>;

    TBlockingUDPSocket();
    ~TBlockingUDPSocket();
    TBlockingUDPSocket(const TBlockingUDPSocket&) = delete;
    TBlockingUDPSocket& operator=(const TBlockingUDPSocket&) = delete;

    bool Active() const { return FActive; }
    int Socket() const { return FSocket; }
    int LocalPort() const { return FLocalPort; }
    int ProxySocket() const { return FProxySocket; }
    TProxy* Proxy() { return &FProxy; }
    // The proxy's UDP relay endpoint (host order), from the UDP ASSOCIATE reply.
    const TSockAddress& RelayAddress() const { return FRelayAddress; }
    int SendBufferSize() const { return FSendBufferSize; }
    int RecvBufferSize() const { return FRecvBufferSize; }
    bool Connected() const { return FConnected; }

    // Sets the socket option when the value differs (raises on refusal), then stores it.
    void SetRecvBufferSize(int Value);
    void SetSendBufferSize(int Value);

    // Binds Port (0: any free port) on all local addresses, sets up the SOCKS5
    // relay when configured, starts receiving. A port that cannot be bound
    // raises TBindUDPPortFailException; on any failure the socket is closed.
    void Open(int Port);
    // Stops receiving and closes; OnClose fires. Safe from any thread.
    void Close();
    // Connects to one peer so that Send can be used (Connected only without proxy).
    void Connect(const QString& Host, int Port);
    int Send(const void* Buffer, int Len);
    // Sends one datagram, through the relay with SOCKS5. Unresolvable host:
    // TSocketException "无效的远程主机地址!".
    void SendTo(const void* Buffer, int Len, const QString& Host, int Port);
    // Sends each buffer as a datagram of its own, in as few system calls as
    // the kernel allows: to the connected peer when Connected, else to
    // Host:Port (through the relay with SOCKS5). Returns the datagrams the
    // kernel took; one it refuses is lost like a failed Send.
    int SendBatch(const QByteArrayView* Datagrams, int Count, const QString& Host, int Port);

    // True: OnRead runs on the main thread; False: on the receive thread.
    // Datagrams that arrived together are handed over together, and what
    // OnRead sends through this socket meanwhile goes out in one batch
    // after the last of them.
    bool SynchronizeEvents = true;
    // The largest datagram taken whole; 0: the receive buffer size (at most
    // 65,535 either way). Set before Open.
    int MaxDatagramSize = 0;
    // Runs of equal-sized datagrams to one peer go through the kernel as one
    // message it cuts into them, and arriving runs are taken in together and
    // cut here (UDP segmentation and receive coalescing, where the kernel
    // has them). The datagrams on the wire are the same. Set before Open.
    bool CoalesceDatagrams = false;
    TSocketTiming Timing;

    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;
    TReadEvent OnRead;

private:
    struct TThreadState {
        std::atomic<bool> Stop{false};
        std::atomic<bool> InSync{false};
        std::atomic<std::thread::id> Id{};
    };
    void Execute(int fd, std::shared_ptr<TThreadState> state);
    // Stops the receive thread and closes the sockets; waits for an Open
    // under way on another thread.
    void Shut();
    // The sockets of a failed Open (FOpenLock held).
    void CloseSockets();
    void FailOpen(const QString& message, bool bindFailed);
    // Where a datagram for Host:Port goes (the relay with SOCKS5); raises on an unresolvable host.
    bool Destination(const QString& Host, int Port, sockaddr_in& To, char* RelayHeader) const;

    // Read without the locks (Open, the destructor, senders) while Shut on
    // another thread clears them under FOpenLock.
    std::atomic<bool> FActive{false};
    int FSocket = -1;
    int FLocalPort = 0;
    int FProxySocket = -1;
    TProxy FProxy;
    TSockAddress FRelayAddress;
    int FSendBufferSize = 8192;
    int FRecvBufferSize = 8192;
    std::atomic<bool> FConnected{false};
    std::atomic<bool> FSegmentation{false};
    bool FCoalescing = false;
    // A channel may close the socket on one of its receive threads while
    // another thread is still opening it: Open holds FOpenLock until the
    // receive thread is in place, Shut takes everything under it. The
    // thread and its state are also set together under FThreadLock.
    std::mutex FOpenLock;
    std::mutex FThreadLock;
    std::thread FRecvThread;
    std::shared_ptr<TThreadState> FThreadState;
    std::shared_ptr<bool> FAlive;
};
