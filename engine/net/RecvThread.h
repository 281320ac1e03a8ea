#pragma once
// One connection accepted by a TBlockingTCPServer, with its receive thread.
// Created on the main thread; freed on the main thread after OnDisconnect
// (or by the server's Close), so handlers may keep the pointer until then.
#include "engine/net/SocketRecvThread.h"
#include <QString>
#include <cstdint>
#include <memory>

class TBlockingTCPServer;

class TRecvThread : public TSocketRecvThread {
public:
    ~TRecvThread() override;

    // The server it reports to; cleared when the server lets go of it.
    std::atomic<TBlockingTCPServer*> Server;
    // Free for the owner's use.
    void* Box = nullptr;
    // True: OnRead runs on the main thread; False: on this receive thread.
    bool SynchronizeEvents = true;

    unsigned char NoDelay() const { return FNoDelay; }
    // Sends all Len bytes under the connection's lock; a broken connection
    // disconnects. Len <= 0 sends nothing.
    void SendBuffer(const void* Buffer, int Len);
    // Closes the connection; OnDisconnect fires once per connection, on the
    // main thread.
    void Disconnect();
    void SetNoDelay(bool Value);
    QString GetPeerAddress() const;
    int GetPeerPort() const;

private:
    friend class TBlockingTCPServer;
    TRecvThread(TBlockingTCPServer* server, std::shared_ptr<bool> serverAlive, int fd, uint32_t peerAddress,
                uint16_t peerPort, int bufferSize, uint64_t serial);
    void DeliverRead() override;
    void ConnectionEnded() override;
    bool SynchronizeRead() const override { return SynchronizeEvents; }
    void ReportDisconnect();

    std::shared_ptr<bool> FServerAlive;
    uint64_t FSerial;
    uint32_t FPeerAddress;  // network order
    uint16_t FPeerPort;     // host order
    // Set on a link's receive thread when its handshake completes.
    std::atomic<unsigned char> FNoDelay{0};
    std::atomic<bool> FReported{false};
};
