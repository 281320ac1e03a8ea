// TQuorvixClient: files, head images and team faces relayed through the
// messaging server in acknowledged chunks, and the server side of offline
// files (where to upload, which files wait).
#include "QuorvixClient.h"

#include "engine/model/ContactModel.h"
#include "engine/model/PlausibleLogin.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/settings/ClientSettings.h"
#include "engine/transfer/HeadImageTransmitter.h"
#include "engine/transfer/LeaveFileTransmitter.h"
#include "platform/SafeLeafName.h"
#include "engine/transfer/RelayedFileTransmitter.h"

#include <QtDebug>

// Binds each transfer command to its handler on fDispatcher. The lambdas that capture this reach
// fConnection, fSettings and fModel when a packet arrives, not when they are bound.
void TQuorvixClient::InstallTransferHandlers()
{
    // Chunks and their acknowledgements need no engine state: the static transmitter functions
    // find the transfer themselves, so these lambdas capture nothing.
    fDispatcher.SetHandler(QxCmd::RelayedChunk, [](TPacketReader& b) { TResponsionStreamTransmitter::ProcessChunk(b); });
    fDispatcher.SetHandler(QxCmd::RelayedChunkAcknowledgement,
                           [](TPacketReader& b) { TResponsionStreamTransmitter::ProcessChunkAck(b); });

    // Completion handlers act for receivers only: an upload has nothing to report.
    fDispatcher.SetHandler(QxCmd::FileOffer, [this](TPacketReader& b) {
        // The server pushes only the files we asked for (web-tab icons): any
        // other offer is damaged or stray and leaves no file behind.
        TPacketReader peek = b;
        // The name is read from a copy, so b still starts at the name when ProcessOffer parses the
        // whole offer.
        const QString offered = peek.ReadShortText();
        // Take removes the name, so a file asked for once is accepted once; a second offer of the
        // same name is refused unless it was asked for twice.
        if (!fRequestedDownloads.Take(offered)) {
            qWarning().noquote() << QStringLiteral("忽略了没有请求过的文件：%1").arg(PrintableLogin(offered));
            return;
        }
        TFileTransmitter::ProcessOffer(fConnection.get(), fSettings->Folders().GetDownloadFilesFolder(), b,
                                       [this](TRelayedFileTransmitter* t) {
                                           // The completion callback runs for both ends of a
                                           // transfer; only the receiving end reports, with the
                                           // file's local name.
                                           if (t->IsReceiver)
                                               DoDownloadFile(t->GetLocalFileName());
                                       });
    });
    fDispatcher.SetHandler(QxCmd::FileAcceptance, [](TPacketReader& b) { TFileTransmitter::ProcessAccept(b); });
    fDispatcher.SetHandler(QxCmd::TeamFaceOffer, [this](TPacketReader& b) {
        // Unlike files, team faces are accepted without a prior request and land in the
        // received-faces folder.
        TTeamFaceTransmitter::ProcessOffer(fConnection.get(), fSettings->Folders().GetReceivedFacesFolder(), b,
                                           [this](TRelayedFileTransmitter* t) {
                                               if (t->IsReceiver)
                                                   DoDownloadTeamFace(t->GetLocalFileName());
                                           });
    });
    fDispatcher.SetHandler(QxCmd::TeamFaceAcceptance, [](TPacketReader& b) { TTeamFaceTransmitter::ProcessAccept(b); });
    fDispatcher.SetHandler(QxCmd::HeadImageOffer, [this](TPacketReader& b) {
        THeadImageTransmitter::ProcessOffer(fConnection.get(), fSettings->Folders().GetHeadImagesFolder(), b,
                                            [this](THeadImageTransmitter* t) {
                                                if (!t->IsReceiver)
                                                    return;
                                                // Everyone who shares the owner's picture is told.
                                                const auto owner = GetUser(t->FileName, false);
                                                if (!owner)
                                                    return;
                                                const QString hash = owner->HeadImageHashValue;
                                                // Friends, strangers and blacklist are all scanned,
                                                // and the hash is compared ignoring case, so "AB12"
                                                // matches "ab12"; every match, the owner included,
                                                // gets DoHeadImageReady.
                                                for (auto* list : {&fModel->Friends, &fModel->Strangers, &fModel->Blacklist})
                                                    for (int i = 0; i < list->Count(); ++i)
                                                        if (list->At(i)->HeadImageHashValue.compare(hash, Qt::CaseInsensitive) == 0)
                                                            DoHeadImageReady(list->At(i));
                                            });
    });
    fDispatcher.SetHandler(QxCmd::HeadImageAnswer, [](TPacketReader& b) { THeadImageTransmitter::ProcessAnswer(b); });
    fDispatcher.SetHandler(QxCmd::TeamFaceUploadRequest, [this](TPacketReader& b) { ProcessPleaseUploadTeamFace(b); });

    // Offline-file offers get the engine itself as well as the connection.
    fDispatcher.SetHandler(QxCmd::OfflineFileOffer,
                           [this](TPacketReader& b) { TLeaveFileTransmitter::ProcessOffer(fConnection.get(), this, b); });
    fDispatcher.SetHandler(QxCmd::OfflineFileAcceptance, [](TPacketReader& b) { TLeaveFileTransmitter::ProcessAccept(b); });
    fDispatcher.SetHandler(QxCmd::OfflineFileUploadServer, [this](TPacketReader& b) { ProcessLeaveFileServer(b); });
    fDispatcher.SetHandler(QxCmd::OfflineFileNotice, [this](TPacketReader& b) { ProcessLeaveFileMessage(b); });

    // fConnection is read when an upload starts, so uploads go over the connection current at that
    // moment.
    StartTeamFaceUpload = [this](const QString& AFileName) {
        TTeamFaceTransmitter::Create(fConnection.get(), AFileName);
    };
}

void TQuorvixClient::UploadHeadImage(const QString& FileName)
{
    // Checked first because the picture is filed under LoginName().
    CheckLoggedIn();
    THeadImageTransmitter::Create(fConnection.get(), LoginName(), FileName);
}

// The answer comes back as OfflineFileUploadServer and is handled by ProcessLeaveFileServer.
void TQuorvixClient::RequestLeaveFileServer() { SendEmpty(QxCmd::OfflineFileUploadServerRequest); }

void TQuorvixClient::SendTeamFaceRequest(const QString& FileName)
{
    // Dereferences fConnection, so a connection must exist.
    TTeamFaceTransmitter::SendTeamFaceRequest(*fConnection, FileName);
}

void TQuorvixClient::FreeIdleTransmitters()
{
    // With the default of 180000 ms, a transmitter on this connection that has been idle for three
    // minutes is freed.
    TResponsionStreamTransmitter::FreeIdle(fConnection.get(), fTiming.IdleTransmitterTimeout);
}

void TQuorvixClient::FreeTransmitters()
{
    for (const auto& t : TResponsionStreamTransmitter::LiveOn(fConnection.get()))
        t->Free();
}

void TQuorvixClient::ProcessLeaveFileServer(TPacketReader& body)
{
    // The address text comes before the 16-bit port; the port widens to int for the event.
    const QString address = body.ReadShortText();
    const uint16_t port = body.ReadWord();
    DoGettedLeaveFileUploadIPPort(address, port);
}

void TQuorvixClient::ProcessLeaveFileMessage(TPacketReader& body)
{
    // The fields must be read in the packet's order: login, name, size, id, address, port.
    const QString login = body.ReadShortText();
    // The name is shown and becomes a local file name: never a path.
    const QString fileName = SafeLeafName(body.ReadShortText());
    const int64_t size = body.ReadInt64();
    const int32_t id = body.ReadInteger();
    const QString address = body.ReadShortText();
    const uint16_t port = body.ReadWord();
    // When AcceptRecord refuses the login or either text, the notice is dropped without raising an
    // event.
    if (!AcceptRecord(login, {fileName, address}, "离线文件"))
        return;
    DoGettedLeaveFileMessage(login, fileName, size, id, address, port);
}

// The rest of the body, whatever its length, is passed on as one text.
void TQuorvixClient::ProcessPleaseUploadTeamFace(TPacketReader& body) { DoPleaseUploadTeamFace(body.ReadTextToEnd()); }
