#pragma once
// The link of one offline-file transfer to an offline-file server: connects
// in the background through the engine's proxy settings, introduces the user
// (frame 0x02 with the login), asks for a file to download (0x96) or lets
// the upload start, and cuts the received bytes into frames for the offline
// file transmitters. A dropped link fails its transfers with a reason. The
// owner's callbacks all run on the main thread.
#include "engine/protocol/FrameDispatcher.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class TBlockingTCPClient;
class TBlockingTCPClientRecvThread;
class TLeaveFileTransmitter;
class TQuorvixClient;

class TQXLeaveFileTcp {
public:
    static const QString DroppedReason;

    // Engine: whose login introduces the user and whose proxy settings the
    // link uses; it receives OnGettedLeaveFileRequest for download offers.
    TQXLeaveFileTcp(const QString& Host, TQuorvixClient* Engine, int32_t FileId, int Port);
    // Waits for a connect under way, frees the transfers on the link and
    // closes the connection without reporting it.
    ~TQXLeaveFileTcp();
    TQXLeaveFileTcp(const TQXLeaveFileTcp&) = delete;
    TQXLeaveFileTcp& operator=(const TQXLeaveFileTcp&) = delete;

    const QString Host;
    const int Port;
    int32_t FileId;
    int Kind = 0;  // 0 download, 1 upload

    TBlockingTCPClient& Client() const { return *fClient; }
    TQuorvixClient* Engine() const { return fEngine; }

    // Starts the background connect; a second call while one runs is ignored.
    void Connect();
    void SendLogin(const QString& LoginName);
    void SendRequest(int32_t AFileId);
    // An upload on this link: the sending transmitter, which offers the file.
    std::shared_ptr<TLeaveFileTransmitter> StartUpload(const QString& FileName, const QString& Receivers);
    // Bytes as they came off the connection, in any cut: whole frames go to
    // their handlers, a partial one waits for the rest.
    void Feed(const QByteArray& Bytes);

    // The connection is up and the first frames are sent (an upload starts
    // its transmitter here).
    std::function<void()> OnConnected;
    std::function<void(const QString& Reason)> OnConnectFailed;
    // The connection ended while open; its transfers have failed already.
    std::function<void(const QString& Reason)> OnDropped;

private:
    void DoRead(TBlockingTCPClientRecvThread* RecvThread);
    void DoDisconnected();

    TQuorvixClient* fEngine;
    std::unique_ptr<TBlockingTCPClient> fClient;
    // Shared so that a read under way survives the link being freed by a
    // handler; the destructor stops its dispatching.
    std::shared_ptr<TFrameDispatcher> fDispatcher;
    std::thread fConnectThread;
    // Hand-overs to the main thread run only while this is held.
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
    QString fDropReason;
};
