/*
 * Adds the offer/accept handshake shared by relayed files and team faces on top of the chunk
 * transfer of TResponsionStreamTransmitter. Send opens the local file, registers a sending
 * transmitter and offers the file's name, size and sender id. Receive parses an offer, chooses a
 * local name, writes into a part file and answers with an acceptance carrying both ids. Accept
 * passes a received acceptance to AcceptOffer. The two subclasses only fix the command codes and
 * forward to these templates. A received file gets its final name in FinishReceived, after its
 * last chunk.
 */
#include "RelayedFileTransmitter.h"

#include "engine/net/BlockingTCPClient.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/settings/UserFolders.h"
#include "engine/transfer/ReceivedFileNames.h"
#include "platform/SafeLeafName.h"

#include <QFileInfo>
#include <QtDebug>

TRelayedFileTransmitter::TRelayedFileTransmitter(uint8_t offerCode, uint8_t acceptCode, TBlockingTCPClient* client,
                                                 bool isReceiver, std::unique_ptr<QFile> stream, int64_t size,
                                                 int32_t oppositeID)
    : TResponsionStreamTransmitter(isReceiver, std::move(stream), size, oppositeID), fOfferCode(offerCode),
      fAcceptCode(acceptCode)
{
    // Set after base construction. SendPacket sends through it, and LiveOn matches transfers to a
    // connection by it.
    Client = client;
}

void TRelayedFileTransmitter::SendPacket(const QByteArray& frame) { Client->SendBuffer(frame.constData(), int(frame.size())); }

// Complete calls this before Free, so OnCompleted still finds the transmitter registered.
void TRelayedFileTransmitter::DoCompleted()
{
    if (OnCompleted)
        OnCompleted(this);
}

// Complete calls this once the part file is closed without error. Returning false makes Complete
// fail the transfer with the reason.
bool TRelayedFileTransmitter::FinishReceived(QString& reason)
{
    // A file of the name may have appeared meanwhile: never replace it.
    if (QFileInfo::exists(fLocalFileName))
        fLocalFileName = ReceivedFileNames::FreeFileName(Folder, QFileInfo(fLocalFileName).fileName());
    // On failure the part file stays where it is under its part name.
    if (!QFile::rename(fPartFileName, fLocalFileName)) {
        reason = QStringLiteral("无法保存文件 %1").arg(fLocalFileName);
        return false;
    }
    return true;
}

template <class T>
std::shared_ptr<T> TRelayedFileTransmitter::Send(TBlockingTCPClient* client, const QString& fileName)
{
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EQuorvixException(QStringLiteral("无法打开文件 %1：%2").arg(fileName, file->errorString()));
    // For a sender the base constructor takes Size from the open file and sets OppositeID to 0, so
    // the 0, 0 passed here are not used.
    auto t = std::make_shared<T>(client, false, std::move(file), 0, 0);
    t->FileName = fileName;
    // Register assigns the ID, so it must run before the offer that carries that ID.
    t->Register();
    try {
        t->SendFrame(TPacketWriter(t->fOfferCode)
                         .WriteShortText(QFileInfo(fileName).fileName(), "file name")
                         .WriteInt64(t->Size, "size")
                         .WriteInteger(t->ID, "sender id"));
    } catch (...) {
        t->Free();
        throw;
    }
    return t;
}

template <class T>
std::shared_ptr<T> TRelayedFileTransmitter::Receive(TBlockingTCPClient* client, const QString& folder,
                                                    TPacketReader& body,
                                                    std::function<void(TRelayedFileTransmitter*)> completed)
{
    const QString offered = body.ReadShortText();
    const int64_t size = body.ReadInt64();
    const int32_t senderID = body.ReadInteger();
    // An empty leaf name leaves nothing usable, and a negative size cannot be received; both
    // offers are dropped without an answer.
    const QString name = SafeLeafName(offered);
    if (name.isEmpty() || size < 0) {
        qWarning().noquote() << QStringLiteral("忽略了无法使用的文件提供：%1（%2 字节）").arg(offered).arg(size);
        return nullptr;
    }
    QString local = TUserFolders::ResolvePath(folder, name);
    // Example: "a.txt" already there with the offered size returns null and sends no acceptance.
    // With another size, the new file becomes "a(1).txt" or the next free name.
    if (QFileInfo::exists(local)) {
        // The same name and size: received before. Anything else there stays
        // untouched and the new file gets a name of its own.
        if (QFileInfo(local).size() == size)
            return nullptr;
        local = ReceivedFileNames::FreeFileName(folder, name);
    }
    // The chunks go to the file name plus PartSuffix; FinishReceived renames it at the end.
    const QString part = local + ReceivedFileNames::PartSuffix;
    auto file = std::make_unique<QFile>(part);
    // Truncate empties a part file left from an earlier attempt.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EQuorvixException(QStringLiteral("无法创建文件 %1：%2").arg(part, file->errorString()));
    // For a receiver, Size comes from the offer and OppositeID is the sender's id, so chunks
    // naming that sender find this transmitter.
    auto t = std::make_shared<T>(client, true, std::move(file), size, senderID);
    t->FileName = name;
    t->Folder = folder;
    t->fLocalFileName = local;
    t->fPartFileName = part;
    t->OnCompleted = std::move(completed);
    // Registered before the acceptance goes out, so a chunk that follows right away finds it.
    t->Register();
    // Sender id first, then receiver id; Accept reads them in this order.
    t->SendFrame(TPacketWriter(t->fAcceptCode).WriteInteger(senderID, "sender id").WriteInteger(t->ID, "receiver id"));
    return t;
}

template <class T>
void TRelayedFileTransmitter::Accept(TPacketReader& body)
{
    const int32_t senderID = body.ReadInteger();
    const int32_t receiverID = body.ReadInteger();
    AcceptOffer<T>(senderID, receiverID);
}

// ---- TFileTransmitter ----

TFileTransmitter::TFileTransmitter(TBlockingTCPClient* client, bool isReceiver, std::unique_ptr<QFile> stream,
                                   int64_t size, int32_t oppositeID)
    : TRelayedFileTransmitter(QxCmd::FileOffer, QxCmd::FileAcceptance, client, isReceiver, std::move(stream), size,
                              oppositeID)
{
}

std::shared_ptr<TFileTransmitter> TFileTransmitter::Create(TBlockingTCPClient* Client, const QString& FileName)
{
    return Send<TFileTransmitter>(Client, FileName);
}

std::shared_ptr<TFileTransmitter> TFileTransmitter::ProcessOffer(TBlockingTCPClient* Client, const QString& Folder,
                                                                 TPacketReader& body,
                                                                 std::function<void(TRelayedFileTransmitter*)> CompletedHandler)
{
    return Receive<TFileTransmitter>(Client, Folder, body, std::move(CompletedHandler));
}

void TFileTransmitter::ProcessAccept(TPacketReader& body) { Accept<TFileTransmitter>(body); }

// ---- TTeamFaceTransmitter ----

TTeamFaceTransmitter::TTeamFaceTransmitter(TBlockingTCPClient* client, bool isReceiver, std::unique_ptr<QFile> stream,
                                           int64_t size, int32_t oppositeID)
    : TRelayedFileTransmitter(QxCmd::TeamFaceOffer, QxCmd::TeamFaceAcceptance, client, isReceiver, std::move(stream),
                              size, oppositeID)
{
}

std::shared_ptr<TTeamFaceTransmitter> TTeamFaceTransmitter::Create(TBlockingTCPClient* Client, const QString& FileName)
{
    return Send<TTeamFaceTransmitter>(Client, FileName);
}

std::shared_ptr<TTeamFaceTransmitter>
TTeamFaceTransmitter::ProcessOffer(TBlockingTCPClient* Client, const QString& Folder, TPacketReader& body,
                                   std::function<void(TRelayedFileTransmitter*)> CompletedHandler)
{
    return Receive<TTeamFaceTransmitter>(Client, Folder, body, std::move(CompletedHandler));
}

void TTeamFaceTransmitter::ProcessAccept(TPacketReader& body) { Accept<TTeamFaceTransmitter>(body); }

void TTeamFaceTransmitter::SendTeamFaceRequest(TBlockingTCPClient& Client, const QString& FileName)
{
    // The whole name travels: the frame's length field counts it in full, so
    // a long name is never cut into a request for another face.
    const TPacketWriter frame = TPacketWriter(QxCmd::TeamFaceRequest).WriteTextToEnd(FileName, "face file name");
    Client.SendBuffer(frame.Frame().constData(), frame.Length());
}
