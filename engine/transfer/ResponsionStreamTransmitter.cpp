/*
 * Implements a stop-and-wait chunk transfer: the sender sends one chunk and sends the next only
 * when the receiver acknowledges the offset it has reached. Each registered transmitter is in two
 * process-wide registries, one keyed by its own ID and one by the other side's ID once that is
 * known. Incoming chunks and acknowledgements name the other side's ID and are routed through the
 * second registry. Register must come before any traffic, and Free removes both entries.
 * Subclasses supply SendPacket, progress, speed and the final step for received files.
 */
#include "ResponsionStreamTransmitter.h"

#include "engine/net/BlockingTCPClient.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "platform/TickCount.h"

#include <QUuid>
#include <QtDebug>
#include <algorithm>
#include <cmath>

// ---- TTransmitterRegistry ----

void TTransmitterRegistry::Add(int32_t key, const std::shared_ptr<TResponsionStreamTransmitter>& transmitter)
{
    // Duplicate keys are kept; Find returns the first entry with the key.
    fEntries.emplace_back(key, transmitter);
}

std::shared_ptr<TResponsionStreamTransmitter> TTransmitterRegistry::Find(int32_t key) const
{
    for (const auto& e : fEntries)
        if (e.first == key)
            return e.second;
    return nullptr;
}

// Both key and pointer must match, so a removal never takes another transmitter's entry under the
// same key. Only the first match is erased.
void TTransmitterRegistry::Remove(int32_t key, const TResponsionStreamTransmitter* transmitter)
{
    const auto it = std::find_if(fEntries.begin(), fEntries.end(),
                                 [&](const TEntry& e) { return e.first == key && e.second.get() == transmitter; });
    if (it != fEntries.end())
        fEntries.erase(it);
}

// ---- TResponsionStreamTransmitter ----

TTransmitterRegistry& TResponsionStreamTransmitter::TransmitterList()
{
    // A function-local static, created on first use and shared by every transmitter in the
    // process.
    static TTransmitterRegistry list;
    return list;
}

TTransmitterRegistry& TResponsionStreamTransmitter::OppositeList()
{
    static TTransmitterRegistry list;
    return list;
}

TResponsionStreamTransmitter::TResponsionStreamTransmitter(bool AIsReceiver, std::unique_ptr<QFile> AStream,
                                                           int64_t ASize, int32_t AOppositeID)
    : Stream(std::move(AStream)), IsReceiver(AIsReceiver)
{
    // A receiver takes its size from the offer; a sender takes it from its open file, or 0 without
    // one.
    if (IsReceiver) {
        Size = ASize;
        OppositeID = AOppositeID;
    } else {
        Size = Stream ? Stream->size() : 0;
        OppositeID = 0;
    }
}

TResponsionStreamTransmitter::~TResponsionStreamTransmitter() = default;

void TResponsionStreamTransmitter::Register()
{
    const uint32_t now = TickCount();
    // Unique enough across processes: a fresh GUID's first field plus the
    // tick and the registry's size.
    ID = int32_t(uint32_t(TransmitterList().Count()) + QUuid::createUuid().data1 + now);
    CreateTick = LastSpeedTick = SpeedStartTick = LastActiveTick = now;
    Position = SpeedStartPosition = 0;
    // shared_from_this requires that the object is already owned by a shared_ptr, so Register
    // cannot run from a constructor.
    TransmitterList().Add(ID, shared_from_this());
    if (IsReceiver)
        OppositeList().Add(OppositeID, shared_from_this());
    fRegistered = true;
}

// The stream is closed even if the transmitter was never registered; a second call changes nothing
// more.
void TResponsionStreamTransmitter::Free()
{
    Stream.reset();
    if (!fRegistered)
        return;
    fRegistered = false;
    // The registries may hold the last references: keep this object alive
    // until both removals are done.
    const auto self = shared_from_this();
    TransmitterList().Remove(ID, this);
    OppositeList().Remove(OppositeID, this);
}

void TResponsionStreamTransmitter::Fail(const QString& reason)
{
    // Only the first Fail reports. Free runs before OnFailed, so the handler already sees the
    // transmitter unregistered.
    if (!fRegistered)
        return;
    const auto self = shared_from_this();
    Free();
    qWarning().noquote() << QStringLiteral("中转传输 %1 失败：%2").arg(ID).arg(reason);
    if (OnFailed)
        OnFailed(this, reason);
}

std::shared_ptr<TResponsionStreamTransmitter> TResponsionStreamTransmitter::FindByID(int32_t AID)
{
    return TransmitterList().Find(AID);
}

std::shared_ptr<TResponsionStreamTransmitter> TResponsionStreamTransmitter::FindByOppositeID(int32_t AID)
{
    return OppositeList().Find(AID);
}

// Refreshes LastActiveTick too, so FreeIdle counts idle time from the binding.
void TResponsionStreamTransmitter::BindOpposite(int32_t AOppositeID)
{
    OppositeID = AOppositeID;
    LastActiveTick = TickCount();
    OppositeList().Add(OppositeID, shared_from_this());
}

void TResponsionStreamTransmitter::InvalidCast(int32_t id)
{
    throw EQuorvixException(QStringLiteral("无效的类型转换：传输 %1 不接受此应答").arg(id));
}

void TResponsionStreamTransmitter::StartSending() { SendChunk(0); }

void TResponsionStreamTransmitter::SendFrame(const TPacketWriter& frame) { SendPacket(frame.Frame()); }

// Example: Size 1000 at offset 250 gives 0.25.
double TResponsionStreamTransmitter::Fraction(int64_t offset) const
{
    // An empty file has nothing to divide: it is at its start until complete.
    return Size > 0 ? double(offset) / double(Size) : 0.0;
}

void TResponsionStreamTransmitter::SendChunk(int64_t offset)
{
    if (!Stream) {
        Fail(QStringLiteral("文件已关闭"));
        return;
    }
    // n is the rest of the file, capped at ChunkSize. For an empty file n is 0 and one empty chunk
    // is sent, which a receiver accepts only when Size is 0.
    const int n = int(std::min<int64_t>(Size - offset, ChunkSize));
    // The body's first 14 bytes are the 4-byte sender id, the 8-byte offset and the 2-byte length,
    // followed by n data bytes.
    TPacketWriter frame(QxCmd::RelayedChunk, 14 + n);
    frame.WriteInteger(ID, "sender id").WriteInt64(offset, "offset").WriteSmallInt(int16_t(n), "length");
    QByteArray data(n, Qt::Uninitialized);
    // Seeks only when the stream is not already at the offset.
    if (Stream->pos() != offset && !Stream->seek(offset)) {
        Fail(QStringLiteral("读取文件出错：%1").arg(Stream->errorString()));
        return;
    }
    if (n > 0 && Stream->read(data.data(), n) != n) {
        // The file shrank or became unreadable under us.
        Fail(QStringLiteral("读取文件出错：%1").arg(Stream->errorString()));
        return;
    }
    frame.WriteBytes(data, "data");
    // The next acknowledgement must name exactly this offset.
    fSentEnd = offset + n;
    SendFrame(frame);
}

// Ids with no registered transmitter are dropped silently, and so is a chunk that reaches a
// sender.
void TResponsionStreamTransmitter::ProcessChunk(TPacketReader& body)
{
    const int32_t senderID = body.ReadInteger();
    const int64_t offset = body.ReadInt64();
    const int16_t length = body.ReadSmallInt();
    const auto t = FindByOppositeID(senderID);
    if (!t || !t->IsReceiver)
        return;
    t->HandleChunk(offset, body, length);
}

void TResponsionStreamTransmitter::HandleChunk(int64_t offset, TPacketReader& body, int16_t length)
{
    const auto self = shared_from_this();
    // Stop-and-wait: the chunk must start where the last one ended, lie in
    // the file, carry its bytes, and move on unless the file is empty.
    if (offset != fDone || length < 0 || length > body.Remaining() || offset + length > Size ||
        (length == 0 && Size != 0)) {
        Fail(QStringLiteral("收到文件之外的数据块（位置 %1，长度 %2，文件大小 %3）").arg(offset).arg(length).arg(Size));
        return;
    }
    if (!Stream) {
        Fail(QStringLiteral("文件尚未创建"));
        return;
    }
    // Safe to read: the length was checked against the bytes left in the frame.
    const QByteArray data = body.ReadBytes(length);
    if (!Stream->seek(offset) || Stream->write(data) != length) {
        Fail(QStringLiteral("写入文件出错：%1").arg(Stream->errorString()));
        return;
    }
    fDone = offset + length;
    DoProgress(0, Fraction(offset));
    // DoProgress may have ended the transfer through a handler.
    if (!fRegistered)
        return;  // a handler freed us
    Position = offset;
    const uint32_t now = TickCount();
    if (TickElapsed(LastSpeedTick, now) > SpeedInterval)
        CalculateSpeed();
    if (!fRegistered)
        return;
    // 12 bytes: the 4-byte receiver id and the 8-byte offset the sender must continue from.
    SendFrame(TPacketWriter(QxCmd::RelayedChunkAcknowledgement, 12)
                  .WriteInteger(ID, "receiver id")
                  .WriteInt64(fDone, "next offset"));
    Touch(now);
    // The acknowledgement of the last chunk goes out first, so the sender also reaches Size and
    // completes.
    if (fDone == Size)
        Complete();
}

void TResponsionStreamTransmitter::ProcessChunkAck(TPacketReader& body)
{
    const int32_t receiverID = body.ReadInteger();
    const int64_t offset = body.ReadInt64();
    const auto t = FindByOppositeID(receiverID);
    if (!t || t->IsReceiver)
        return;
    t->HandleAck(offset);
}

// Example: after a chunk ending at 500, only an acknowledgement of 500 is accepted, and the next
// chunk starts there.
void TResponsionStreamTransmitter::HandleAck(int64_t offset)
{
    const auto self = shared_from_this();
    if (offset != fSentEnd) {
        Fail(QStringLiteral("确认的位置 %1 与已发送的位置 %2 不符").arg(offset).arg(fSentEnd));
        return;
    }
    fDone = offset;
    if (offset == Size) {
        Complete();
        return;
    }
    // SendChunk may fail and free the transmitter, so the check follows.
    SendChunk(offset);
    if (!fRegistered)
        return;
    DoProgress(0, Fraction(offset));
    if (!fRegistered)
        return;
    Position = offset;
    const uint32_t now = TickCount();
    if (TickElapsed(LastSpeedTick, now) > SpeedInterval)
        CalculateSpeed();
    Touch(now);
}

void TResponsionStreamTransmitter::Touch(uint32_t now) { LastActiveTick = now; }

bool TResponsionStreamTransmitter::FinishReceived(QString&) { return true; }

// The close error is checked before FinishReceived, so a file that was not fully written never
// gets its final name.
void TResponsionStreamTransmitter::Complete()
{
    const auto self = shared_from_this();
    if (Stream) {
        Stream->close();
        const bool ok = Stream->error() == QFileDevice::NoError;
        const QString error = Stream->errorString();
        Stream.reset();
        if (!ok) {
            Fail(QStringLiteral("关闭文件出错：%1").arg(error));
            return;
        }
    }
    if (IsReceiver) {
        QString reason;
        if (!FinishReceived(reason)) {
            Fail(reason);
            return;
        }
    }
    DoCompleted();
    Free();
}

// Average bytes per second since SpeedStartTick. Example: 3000 bytes over 1500 ms gives 2000. Once
// the window reaches SpeedWindow, its start moves to the midpoint in both time and bytes, so older
// traffic weighs less.
void TResponsionStreamTransmitter::CalculateSpeed()
{
    if (!Stream)
        return;
    const uint32_t now = TickCount();
    const uint32_t elapsed = TickElapsed(SpeedStartTick, now);
    LastSpeedTick = now;
    if (elapsed == 0)
        return;
    const double seconds = elapsed / 1000.0;
    // nearbyint rounds halves to the even neighbour in the default mode.
    const int average = int(std::nearbyint(double(Position - SpeedStartPosition) / seconds));
    if (elapsed >= SpeedWindow) {
        SpeedStartTick = now - elapsed / 2;
        SpeedStartPosition = Position - (Position - SpeedStartPosition) / 2;
    }
    DoSpeed(average);
}

// Returns a copy, so callers may free transmitters while they loop. A null client selects every
// registered transmitter.
std::vector<std::shared_ptr<TResponsionStreamTransmitter>>
TResponsionStreamTransmitter::LiveOn(const TBlockingTCPClient* client)
{
    std::vector<std::shared_ptr<TResponsionStreamTransmitter>> out;
    for (const auto& e : TransmitterList().Entries())
        if (!client || e.second->Client == client)
            out.push_back(e.second);
    return out;
}

// Frees idle transfers without calling OnFailed.
void TResponsionStreamTransmitter::FreeIdle(const TBlockingTCPClient* client, uint32_t idleMs)
{
    const uint32_t now = TickCount();
    for (const auto& t : LiveOn(client))
        if (TickElapsed(t->LastActiveTick, now) > idleMs)
            t->Free();
}

// Each transfer on the client fails with the same reason and gets its OnFailed.
void TResponsionStreamTransmitter::FailAll(const TBlockingTCPClient* client, const QString& reason)
{
    for (const auto& t : LiveOn(client))
        t->Fail(reason);
}
