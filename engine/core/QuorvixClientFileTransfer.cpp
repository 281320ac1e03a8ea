// TQuorvixClient: peer-to-peer file transfer — offering files, the
// file-relay server's address, the request, answer, stop and cancel packets
// and the fast-stream packets that come through the server, and the
// supervision of the engine's transfers.
#include "QuorvixClient.h"

#include "engine/model/ContactModel.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/transfer/fast/PtoPFileLists.h"
#include "engine/transfer/fast/PtoPFileTransmitter.h"

#include <QTimer>

// Creates the transfer lists first so every handler registered here finds them, then starts a
// repeating timer, parented to the client and also kept in the lists, that checks the timeouts of
// this engine's live fast-stream transmitters.
void TQuorvixClient::InstallFileTransferHandlers()
{
    fFileTransfers = std::make_shared<TPtoPFileLists>();
    TFastStreamTransmitter::InstallPeerHandlers();
    fDispatcher.SetHandler(QxCmd::SendFileRequestReply, [this](TPacketReader& b) { ProcessFileServerAddress(b); });
    fDispatcher.SetHandler(QxCmd::PeerToPeerFileOffer,
                           [this](TPacketReader& b) { TPtoPFileTransmitter::ProcessRequest(b, this); });
    fDispatcher.SetHandler(QxCmd::PeerToPeerFileAnswer,
                           [this](TPacketReader& b) { TPtoPFileTransmitter::ProcessAnswer(b, this); });
    fDispatcher.SetHandler(QxCmd::PeerToPeerFileCancel,
                           [this](TPacketReader& b) { TPtoPFileTransmitter::ProcessCancel(b, this); });
    fDispatcher.SetHandler(QxCmd::PeerToPeerFileStop, [this](TPacketReader& b) { TPtoPFileTransmitter::ProcessStop(b, this); });
    fDispatcher.SetHandler(QxCmd::FastStreamBlock, [](TPacketReader& b) { TFastStreamTransmitter::ProcessBlock(b, true); });
    fDispatcher.SetHandler(QxCmd::FastStreamAcknowledgement, [](TPacketReader& b) { TFastStreamTransmitter::ProcessBlockAck(b); });
    fDispatcher.SetHandler(QxCmd::FastStreamOffer, [this](TPacketReader& b) { TFastStreamTransmitter::ProcessOffer(b, this); });
    fDispatcher.SetHandler(QxCmd::FastStreamEnd, [this](TPacketReader& b) { TFastStreamTransmitter::ProcessEnd(b, this); });

    auto* timer = new QTimer(this);
    timer->setInterval(int(fTiming.FastStreamCheckInterval));
    connect(timer, &QTimer::timeout, this, [this] {
        // The live set is read once per tick; each entry is then looked up again in a fresh set,
        // since one transmitter's CheckTimeouts can free another.
        for (TFastStreamTransmitter* t : TFastStreamTransmitter::LiveOf(this)) {
            // A transmitter freed by an earlier one's handler is not touched.
            bool alive = false;
            for (TFastStreamTransmitter* live : TFastStreamTransmitter::LiveOf(this))
                alive = alive || live == t;
            if (alive)
                t->CheckTimeouts();
        }
    });
    timer->start();
    fFileTransfers->CheckTimer = timer;
}

// Dereferences with no check, so it may only be called after InstallFileTransferHandlers has
// created the lists.
TPtoPFileLists& TQuorvixClient::FileTransferLists() { return *fFileTransfers; }

void TQuorvixClient::SendFile(bool ResumeEnabled, const QString& SaveFolder, const QString& LoginName,
                              const QString& FileName, uint8_t Kind)
{
    Q_UNUSED(ResumeEnabled);
    Q_UNUSED(SaveFolder);
    // A blacklisted login is dropped silently: no exception, no server request and no transmitter.
    if (fModel->Blacklist.Contains(LoginName))
        return;
    // The duplicate check comes before the server request, so a refused send puts nothing on the
    // wire.
    if (TPtoPFileTransmitter::HasSameTask(this, LoginName, FileName))
        throw EQuorvixException(QStringLiteral("未能发送文件：") + FileName + QStringLiteral("\r\r") +
                                QStringLiteral("已存在一个相同的文件传输任务"));
    // The address request goes out before the sender exists; ProcessFileServerAddress later
    // matches the reply to it by login.
    RequestFileServer(LoginName);
    const auto t = TPtoPFileTransmitter::CreateSender(this, LoginName, FileName, Kind);
    auto& outgoing = fFileTransfers->Outgoing;
    // Entries whose transmitter has already been freed are purged on each send, so the list grows
    // only with live senders.
    outgoing.erase(std::remove_if(outgoing.begin(), outgoing.end(), [](const auto& e) { return e.second.expired(); }),
                   outgoing.end());
    outgoing.emplace_back(LoginName, t);
    DoSendedSendFileRequest(t);
}

void TQuorvixClient::RequestFileServer(const QString& LoginName)
{
    TPacketWriter w(QxCmd::SendFileRequest);
    w.WriteShortText(LoginName, "login");
    SendFrame(w);
}

void TQuorvixClient::ProcessFileServerAddress(TPacketReader& body)
{
    TFileServerIPPort where;
    where.IP = body.ReadShortText();
    where.Port = body.ReadWord();
    const QString loginA = body.ReadShortText();
    const QString loginB = body.ReadShortText();
    auto& outgoing = fFileTransfers->Outgoing;
    // Walks backwards so erasing index i leaves the unvisited lower entries in place. For example,
    // with [B live, B dead, B live] and loginB B, i=2 connects, i=1 is erased and i=0 connects.
    // Every live sender to that login gets the same address.
    for (int i = int(outgoing.size()) - 1; i >= 0; --i) {
        if (outgoing[i].first != loginB)
            continue;
        if (const auto t = outgoing[i].second.lock())
            t->ConnectTo(where.IP, where.Port);
        else
            outgoing.erase(outgoing.begin() + i);
    }
    // The address is also kept under the lower-cased first login, whatever the outgoing list held.
    TPtoPFileLists::Keep(fFileTransfers->Latest, loginA.toLower(), where);
}

void TQuorvixClient::FreeFastStreams()
{
    // Without InstallFileTransferHandlers there are no lists and nothing to free.
    if (!fFileTransfers)
        return;
    // The owners hold the transmitters: they are ended and told, and let go
    // of the engine, which may go before them.
    // One at a time: a handler of the report may free others. Each one
    // abandoned leaves the engine's set.
    for (auto live = TFastStreamTransmitter::LiveOf(this); !live.empty(); live = TFastStreamTransmitter::LiveOf(this))
        live.front()->Abandon(QStringLiteral("连接已断开"));
    // Runs only once the live set is empty; the check timer held in the lists is left running.
    fFileTransfers->Outgoing.clear();
    fFileTransfers->Latest.clear();
    fFileTransfers->ByTransfer.clear();
}
