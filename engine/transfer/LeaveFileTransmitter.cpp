/*
 * Uploads a file to an offline-file server for a list of receivers, and downloads files the server
 * offers. An upload is opened and offered in Create, and it proceeds once ProcessAccept hands the
 * server's acceptance to AcceptOffer. A download is registered by ProcessOffer without a file and
 * the engine is told of it. The owner then sets FileName to a local path, and AcceptFile opens
 * that path and sends the acceptance. The Do methods forward base-class events to the optional
 * callbacks, passing Tag on to completion and progress.
 */
#include "LeaveFileTransmitter.h"

#include "engine/core/QuorvixClient.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "platform/SafeLeafName.h"
#include "platform/TickCount.h"

#include <QFileInfo>

TLeaveFileTransmitter::TLeaveFileTransmitter(TBlockingTCPClient* client, bool isReceiver, std::unique_ptr<QFile> stream,
                                             int64_t size, int32_t oppositeID)
    : TResponsionStreamTransmitter(isReceiver, std::move(stream), size, oppositeID)
{
    Client = client;
}

void TLeaveFileTransmitter::SendPacket(const QByteArray& frame)
{
    Client->SendBuffer(frame.constData(), int(frame.size()));
}

void TLeaveFileTransmitter::DoCompleted()
{
    if (OnCompleted)
        OnCompleted(this, Tag);
}

void TLeaveFileTransmitter::DoProgress(int Value, double Fraction)
{
    if (OnProgressChanged)
        OnProgressChanged(this, Tag, Value, Fraction);
}

void TLeaveFileTransmitter::DoSpeed(int Speed)
{
    if (OnSpeedChanged)
        OnSpeedChanged(this, Speed);
}

std::shared_ptr<TLeaveFileTransmitter> TLeaveFileTransmitter::Create(TBlockingTCPClient* Client,
                                                                     const QString& FileName,
                                                                     const QString& Receivers)
{
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EQuorvixException(QStringLiteral("无法打开文件 %1：%2").arg(FileName, file->errorString()));
    auto t = std::make_shared<TLeaveFileTransmitter>(Client, false, std::move(file), 0, 0);
    t->FileName = FileName;
    t->Receivers = Receivers;
    t->Register();
    try {
        // Only the base name goes into the offer; the full local path stays in FileName.
        t->SendFrame(TPacketWriter(QxCmd::OfflineFileOffer)
                         .WriteShortText(QFileInfo(FileName).fileName(), "file name")
                         .WriteInt64(t->Size, "size")
                         .WriteInteger(t->ID, "sender id")
                         .WriteLongText(Receivers, "receivers"));
    } catch (...) {
        // A name or receiver list that does not fit leaves no transmitter.
        t->Free();
        throw;
    }
    return t;
}

std::shared_ptr<TLeaveFileTransmitter> TLeaveFileTransmitter::ProcessOffer(TBlockingTCPClient* Client,
                                                                           TQuorvixClient* Engine, TPacketReader& body)
{
    // The fields are read in the order the server sends them: sender login, file name, size,
    // sender ID, server file ID.
    const QString login = body.ReadShortText();
    const QString offered = body.ReadShortText();
    const int64_t size = body.ReadInt64();
    const int32_t senderID = body.ReadInteger();
    const int32_t fileID = body.ReadInteger();
    if (size < 0)
        throw EQuorvixException(QStringLiteral("离线文件的大小无效：%1").arg(size));
    // There is no stream yet; the file is opened only by AcceptFile, after the owner has chosen
    // where to store it.
    auto t = std::make_shared<TLeaveFileTransmitter>(Client, true, nullptr, size, senderID);
    // The offered name is reduced by SafeLeafName before it is kept.
    t->FileName = SafeLeafName(offered);
    t->Register();
    // Without an engine the receiver is still registered, but nobody is told of it.
    if (Engine)
        Engine->DoGettedLeaveFileRequest(login, t, fileID);
    return t;
}

void TLeaveFileTransmitter::ProcessAccept(TPacketReader& body)
{
    const int32_t senderID = body.ReadInteger();
    const int32_t receiverID = body.ReadInteger();
    AcceptOffer<TLeaveFileTransmitter>(senderID, receiverID);
}

void TLeaveFileTransmitter::AcceptFile()
{
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EQuorvixException(QStringLiteral("无法创建文件 %1：%2").arg(FileName, file->errorString()));
    // The new stream replaces the null one. LastActiveTick restarts so that idle time is counted
    // from the acceptance, not from the offer.
    Stream = std::move(file);
    LastActiveTick = TickCount();
    // The acceptance echoes the server's sender ID (OppositeID) before this receiver's own ID.
    SendFrame(TPacketWriter(QxCmd::OfflineFileAcceptance).WriteInteger(OppositeID, "sender id").WriteInteger(ID, "receiver id"));
}

QString TLeaveFileTransmitter::GetLocalFileName() const
{
    const QFileInfo info(FileName);
    // Only the size is compared: a file of the same size stays, and one of another size is deleted
    // so the name is free.
    if (info.exists() && info.size() != Size)
        QFile::remove(FileName);
    return FileName;
}
