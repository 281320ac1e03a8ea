/*
 * Runs one offline-file connection. The constructor wires the TCP client's read and disconnect
 * callbacks and routes four command codes to the relayed-chunk and offline-file transmitter
 * handlers. Connect copies what it needs on the main thread and connects on a worker thread, whose
 * OnConnect sends the first frames; the outcome is then posted back to the main thread. Received
 * bytes go from the receive thread through DoRead and Feed into the dispatcher. fAlive is the
 * shared token: each posted task holds only a weak reference to it and does nothing once the
 * destructor has reset it.
 */
#include "QXLeaveFileTcp.h"

#include "engine/core/QuorvixClient.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/transfer/LeaveFileTransmitter.h"
#include "platform/MainThread.h"

#include <QtDebug>

// Prefix of every reason given to OnDropped and to the failed transfers; a protocol error's text
// follows it after a full-width colon.
const QString TQXLeaveFileTcp::DroppedReason = QStringLiteral("与离线文件服务器的连接已断开");

namespace {

// Command code of the first frame on the link, the one carrying the login name.
constexpr uint8_t kLinkLogin = 0x02;

// Sends the encoded frame from its start, Length() bytes in all.
void SendOn(TBlockingTCPClient& client, const TPacketWriter& frame)
{
    client.SendBuffer(frame.Frame().constData(), frame.Length());
}

}  // namespace

TQXLeaveFileTcp::TQXLeaveFileTcp(const QString& AHost, TQuorvixClient* AEngine, int32_t AFileId, int APort)
    : Host(AHost), Port(APort), FileId(AFileId), fEngine(AEngine), fClient(std::make_unique<TBlockingTCPClient>()),
      fDispatcher(std::make_shared<TFrameDispatcher>(TCommandDirection::Down))
{
    fClient->SetServerAddress(Host);
    fClient->SetServerPort(Port);
    // OnRead hands over the receive thread whose buffer DoRead empties.
    fClient->OnRead = [this](TBlockingTCPClient*, TBlockingTCPClientRecvThread* thread, int) { DoRead(thread); };
    fClient->OnDisconnect = [this](TBlockingTCPClient*) { DoDisconnected(); };

    // Captured raw for the offer handler, which runs only while the dispatcher dispatches; the
    // destructor resets the dispatcher before the client is freed.
    TBlockingTCPClient* client = fClient.get();
    // Chunk and acknowledgement frames go to static handlers, which find their transmitter by the
    // id in the frame among all registered transmitters.
    fDispatcher->SetHandler(QxCmd::RelayedChunk, [](TPacketReader& b) { TResponsionStreamTransmitter::ProcessChunk(b); });
    fDispatcher->SetHandler(QxCmd::RelayedChunkAcknowledgement,
                           [](TPacketReader& b) { TResponsionStreamTransmitter::ProcessChunkAck(b); });
    // The receiving side of an offer needs the connection to answer on and the engine to report
    // to.
    fDispatcher->SetHandler(QxCmd::OfflineFileOffer,
                           [this, client](TPacketReader& b) { TLeaveFileTransmitter::ProcessOffer(client, fEngine, b); });
    fDispatcher->SetHandler(QxCmd::OfflineFileAcceptance, [](TPacketReader& b) { TLeaveFileTransmitter::ProcessAccept(b); });
    fDispatcher->OnHandlerError = [](uint8_t, const QString& message) { qWarning().noquote() << message; };
    fDispatcher->OnUnknownCommand = [](uint8_t code, int length) {
        qDebug("offline-file link skipped a frame with the unknown command 0x%02X (%d bytes)", code, length);
    };
    // The reason is stored first so that DoDisconnected can append it. The disconnect is posted
    // instead of called because this runs inside a dispatch.
    fDispatcher->OnProtocolError = [this](const QString& reason) {
        // Out of step: nothing behind this can be read. Close after the
        // receive thread's hand-over has returned.
        fDropReason = reason;
        // If the link is freed before the posted task runs, the lock fails and the client is left
        // alone.
        std::weak_ptr<int> alive = fAlive;
        PostToMainThread([this, alive] {
            if (alive.lock())
                fClient->Disconnect();
        });
    };
}

// Order matters. Resetting fAlive first turns every posted task into a no-op, Reset stops the
// dispatching, and the join waits for a connect under way, so no callback reaches a half-destroyed
// object.
TQXLeaveFileTcp::~TQXLeaveFileTcp()
{
    fAlive.reset();
    fDispatcher->Reset();
    if (fConnectThread.joinable())
        fConnectThread.join();
    // The callbacks are cleared before the transfers and the client are freed, so this close is
    // never reported through DoDisconnected or OnDropped.
    fClient->OnDisconnect = nullptr;
    fClient->OnRead = nullptr;
    fClient->OnConnect = nullptr;
    // A transfer cannot outlive the connection it sends on.
    for (const auto& t : TResponsionStreamTransmitter::LiveOn(fClient.get()))
        t->Free();
    fClient.reset();
}

// Called from OnConnect, so it precedes anything the receive thread reads.
void TQXLeaveFileTcp::SendLogin(const QString& LoginName)
{
    SendOn(*fClient, TPacketWriter(kLinkLogin).WriteShortText(LoginName, "login"));
}

// The download request names the file by its id.
void TQXLeaveFileTcp::SendRequest(int32_t AFileId)
{
    SendOn(*fClient, TPacketWriter(QxCmd::OfflineFileDownloadRequest).WriteInteger(AFileId, "file id"));
}

// If an earlier connect thread exists and the client is connected, the call does nothing.
// Otherwise that thread is joined, because assigning to a joinable std::thread terminates the
// program.
void TQXLeaveFileTcp::Connect()
{
    if (fConnectThread.joinable()) {
        if (fClient->Connected())
            return;
        fConnectThread.join();
    }
    // Everything the connect thread needs is taken here, on the main thread.
    const QString login = fEngine ? fEngine->LoginName() : QString();
    if (fEngine)
        fClient->Proxy()->Assign(*fEngine->Proxy());
    // Kind and FileId are copied by value, so the worker thread never reads members the main
    // thread may change.
    const int kind = Kind;
    const int32_t fileId = FileId;
    // Clearing the reason keeps an earlier connection's protocol error out of this connection's
    // drop report.
    fDropReason.clear();
    fDispatcher->Reset();
    // The first frames go out before the receive thread starts, so they
    // always precede anything read.
    fClient->OnConnect = [this, login, kind, fileId](TBlockingTCPClient*) {
        SendLogin(login);
        // For a download (Kind 0) the request follows the login. An upload sends only the login
        // and starts its transmitter from OnConnected.
        if (kind == 0)
            SendRequest(fileId);
    };
    std::weak_ptr<int> alive = fAlive;
    TBlockingTCPClient* client = fClient.get();
    fConnectThread = std::thread([this, alive, client] {
        QString error;
        try {
            // Blocks on this worker thread; a failure arrives as an exception.
            client->Connect(true);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            // An empty error means success below, so an exception with an empty what() still gets
            // a message.
            if (error.isEmpty())
                error = QStringLiteral("连接失败");
        }
        // The rest (the upload transmitter included) belongs to the main
        // thread, where the owner may free this link at any time.
        PostToMainThread([this, alive, error] {
            if (!alive.lock())
                return;
            if (!error.isEmpty()) {
                if (OnConnectFailed)
                    OnConnectFailed(error);
            } else if (OnConnected) {
                OnConnected();
            }
        });
    });
}

std::shared_ptr<TLeaveFileTransmitter> TQXLeaveFileTcp::StartUpload(const QString& FileName, const QString& Receivers)
{
    return TLeaveFileTransmitter::Create(fClient.get(), FileName, Receivers);
}

// Reads exactly the bytes buffered at this moment. With 0 or fewer buffered, nothing is fed.
void TQXLeaveFileTcp::DoRead(TBlockingTCPClientRecvThread* RecvThread)
{
    // The receive thread's buffer is emptied into the dispatcher, which keeps
    // an incomplete frame itself.
    const int count = RecvThread->BufferedCount;
    if (count <= 0)
        return;
    QByteArray bytes(count, Qt::Uninitialized);
    RecvThread->ReadData(bytes.data(), 0, count);
    Feed(bytes);
}

void TQXLeaveFileTcp::Feed(const QByteArray& Bytes)
{
    // A handler may free this link; the dispatcher lives on until it returns.
    const auto dispatcher = fDispatcher;
    dispatcher->Feed(Bytes);
}

void TQXLeaveFileTcp::DoDisconnected()
{
    // Example: after a protocol error "x", the reason is DroppedReason, then "：", then "x". With
    // no stored error it is DroppedReason alone.
    const QString reason = fDropReason.isEmpty() ? DroppedReason : DroppedReason + QStringLiteral("：") + fDropReason;
    // Taken before FailAll, because a transfer's OnFailed may free this link. OnDropped is then
    // called only if the link still exists.
    std::weak_ptr<int> alive = fAlive;
    TResponsionStreamTransmitter::FailAll(fClient.get(), reason);
    if (alive.lock() && OnDropped)
        OnDropped(reason);
}
