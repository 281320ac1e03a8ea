/*
 * Carries a fast file transfer between two peers over a peer channel, in blocks that are
 * acknowledged one by one. The receiver opens a channel and waits for it to settle. It then offers
 * a block size and a resume offset over the server connection. Incoming blocks go into a slot
 * buffer that is written to disk in index order, with a running digest and a resume record kept
 * alongside. The sender answers an offer by handing its file, block table and channel to a sending
 * thread, and counts the acknowledgements. Handlers on link threads reach a transmitter by id
 * through a locked registry of cores, under the core's lock.
 */
#include "FastStreamTransmitter.h"

#include "FastStreamSendState.h"
#include "PtoPFileLists.h"
#include "SendStreamThread.h"
#include "StreamDigest.h"
#include "engine/core/QuorvixClient.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/MainThread.h"
#include "platform/TickCount.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

// What the registry holds: the transmitter's own lock and a pointer that the
// destructor clears under it, so a handler on another thread either finishes
// before the transmitter goes or finds it gone.
struct TFastStreamCore {
    // Taken by the handlers that reach the owner through the registry and by the owner's own state
    // changes. Being recursive, it can be taken again by a thread that already holds it.
    std::recursive_mutex Lock;
    // Set by the constructor and cleared by the destructor under Lock; null means the transmitter
    // is gone.
    TFastStreamTransmitter* Owner = nullptr;
};

namespace {

// The resume record is one little-endian 64-bit count of data bytes already on disk.
constexpr int kResumeStateLength = 8;
// Failure text used both for a link that went quiet and for a write with no open data file.
const QString kDisconnected = QStringLiteral("连接已断开");

// Guards FastStreamList only. A core's Lock is taken after this one is let go, never while it is
// held.
std::mutex& ListLock()
{
    static std::mutex lock;
    return lock;
}

// FastStreamList: decimal ids are the wire's; a number key is the same set.
QHash<uint32_t, std::shared_ptr<TFastStreamCore>>& FastStreamList()
{
    // Built on first use; every access in this file holds ListLock.
    static QHash<uint32_t, std::shared_ptr<TFastStreamCore>> list;
    return list;
}

// Returns a shared_ptr copy, so the core outlives its removal from the list while a handler still
// uses it. An unknown id gives a null pointer.
std::shared_ptr<TFastStreamCore> FindCore(uint32_t id)
{
    std::lock_guard<std::mutex> guard(ListLock());
    return FastStreamList().value(id);
}

// Runs fn with the live transmitter of the id under its lock; what fn returns
// runs after the lock is let go (freeing a channel must not hold it).
template <class Fn>
void WithTransmitter(uint32_t id, Fn fn)
{
    const auto core = FindCore(id);
    if (!core)
        return;
    // after is filled under the lock and run once it is let go; a function returning nullptr
    // leaves it empty.
    std::function<void()> after;
    {
        std::lock_guard<std::recursive_mutex> guard(core->Lock);
        // The destructor has already cleared Owner, so fn is not called.
        if (!core->Owner)
            return;
        after = fn(*core->Owner);
    }
    if (after)
        after();
}

}  // namespace

// ---- Creation and destruction ----

TFastStreamTransmitter::TFastStreamTransmitter(const QString& APeerLogin, TQuorvixClient* AEngine, bool AIsReceiver,
                                               std::unique_ptr<QFile> Stream, int64_t ASize, uint32_t AOppositeID,
                                               std::unique_ptr<QFile> StateStream)
    : IsReceiver(AIsReceiver), PeerLogin(APeerLogin), Engine(AEngine), fCore(std::make_shared<TFastStreamCore>()),
      fStream(std::move(Stream)), fStateStream(std::move(StateStream))
{
    // Owner is set before the core enters the list, so a lookup never finds a core without its
    // transmitter.
    fCore->Owner = this;
    {
        std::lock_guard<std::mutex> guard(ListLock());
        // The tick count made unique among the live transmitters.
        uint32_t id = TickCount();
        // Zero is skipped because ProcessEnd reads id 0 as a digest notice. Example: a tick of 0
        // becomes 1, or 2 if 1 is taken.
        while (id == 0 || FastStreamList().contains(id))
            ++id;
        ID = id;
        FastStreamList().insert(ID, fCore);
    }
    // bounded(255) yields 0 to 254, so the key is 1 to 255 and never zero.
    XorKey = uint8_t(QRandomGenerator::global()->bounded(255) + 1);
    if (!IsReceiver) {
        // A sender takes its size from the open file, 0 without one. ASize and AOppositeID are not
        // used for a sender.
        Size = fStream ? fStream->size() : 0;
        return;
    }
    // A negative announced size is taken as 0.
    Size = std::max<int64_t>(ASize, 0);
    OppositeID = AOppositeID;
    // An older, longer file under the name would keep its tail.
    if (fStream && fStream->size() > Size)
        fStream->resize(Size);
    if (fStateStream) {
        QByteArray state;
        // Only a record of exactly eight bytes that reads back whole is trusted. Anything else is
        // reset to eight bytes holding 0.
        if (fStateStream->size() == kResumeStateLength && fStateStream->seek(0))
            state = fStateStream->read(kResumeStateLength);
        if (state.size() == kResumeStateLength) {
            ResumeOffset = qFromLittleEndian<qint64>(state.constData());
            // An offset outside 0..Size restarts the transfer at 0.
            if (ResumeOffset < 0 || ResumeOffset > Size)
                ResumeOffset = 0;
        } else {
            fStateStream->resize(kResumeStateLength);
            WriteResumeState(0);
        }
        // Bytes the data file no longer holds cannot be resumed.
        if (fStream && ResumeOffset > fStream->size())
            ResumeOffset = 0;
    }
    // This is the raw resume offset; BuildBlockTable later lowers it to whole blocks.
    fTransferred = ResumeOffset;
}

// Clears Owner first, so handlers on other threads stop reaching this object. A handler already
// holding the core lock finishes before that happens. Only then is the id unregistered and
// everything released.
TFastStreamTransmitter::~TFastStreamTransmitter()
{
    {
        std::lock_guard<std::recursive_mutex> guard(fCore->Lock);
        fCore->Owner = nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(ListLock());
        // The id becomes free again for the tick-derived id of a new transmitter.
        FastStreamList().remove(ID);
    }
    ReleaseAll();
}

// Collects raw owner pointers whose Engine is the given client, in hash order. Owner is read under
// ListLock only.
std::vector<TFastStreamTransmitter*> TFastStreamTransmitter::LiveOf(const TQuorvixClient* Client)
{
    std::vector<TFastStreamTransmitter*> live;
    std::lock_guard<std::mutex> guard(ListLock());
    for (const auto& core : FastStreamList())
        if (core->Owner && core->Owner->Engine == Client)
            live.push_back(core->Owner);
    return live;
}

TFastStreamTransmitter* TFastStreamTransmitter::OwnerOf(const std::shared_ptr<TFastStreamCore>& Core)
{
    // A null core gives nullptr, the same as a destroyed transmitter.
    if (!Core)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(Core->Lock);
    return Core->Owner;
}

// Null for an unknown id or a transmitter already destroyed.
TFastStreamTransmitter* TFastStreamTransmitter::FindOnMain(uint32_t AID) { return OwnerOf(FindCore(AID)); }

void TFastStreamTransmitter::InstallPeerHandlers()
{
    // call_once registers the two peer handlers once per process, however many transmitters call
    // this.
    static std::once_flag once;
    std::call_once(once, [] {
        TQuorvixPtoPBox::SetPeerPacketHandler(QxPeer::FastStreamBlock,
                                              [](TQuorvixPtoPBox&, TPacketReader& b, bool udp) { ProcessBlock(b, !udp); });
        TQuorvixPtoPBox::SetPeerPacketHandler(QxPeer::FastStreamAck,
                                              [](TQuorvixPtoPBox&, TPacketReader& b, bool) { ProcessBlockAck(b); });
    });
}

void TFastStreamTransmitter::OnMain(std::function<void(TFastStreamTransmitter*)> fn, bool Defer)
{
    // On the main thread without Defer, fn runs at once. Otherwise it is posted with only a weak
    // pointer to the core, so a transmitter destroyed before the post runs is skipped.
    if (IsMainThread() && !Defer) {
        fn(this);
        return;
    }
    const std::weak_ptr<TFastStreamCore> weak = fCore;
    PostToMainThread([weak, fn = std::move(fn)] {
        const auto core = weak.lock();
        if (!core)
            return;
        TFastStreamTransmitter* t = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(core->Lock);
            t = core->Owner;
        }
        // Only the main thread frees transmitters: t stays valid here.
        if (t)
            fn(t);
    });
}

// ---- Geometry and state ----

int TFastStreamTransmitter::BlockLength(uint32_t i) const
{
    // Example: Size 10000 and BlockSize 4096 give blocks 0 and 1 of 4096 bytes and block 2 of 1808
    // bytes. Index 3 and beyond give 0.
    const int64_t start = int64_t(i) * BlockSize;
    return int(std::clamp<int64_t>(Size - start, 0, BlockSize));
}

void TFastStreamTransmitter::BuildBlockTable()
{
    // Ceiling division, so 10000 bytes in 4096-byte blocks is 3 blocks. BlockSize must be nonzero,
    // which both callers ensure.
    BlockCount = uint32_t(Size / BlockSize + (Size % BlockSize ? 1 : 0));
    fBlocks = std::make_shared<std::vector<TFastStreamBlock>>(BlockCount);
    // Only whole blocks inside the resume offset count as held, and only their
    // bytes: a block size other than the earlier session's must not over-count.
    const uint32_t held = uint32_t(std::min<int64_t>(ResumeOffset / BlockSize, BlockCount));
    for (uint32_t i = 0; i < held; ++i) {
        (*fBlocks)[i].Acknowledged = 1;
        (*fBlocks)[i].Written = 1;
    }
    // Example: ResumeOffset 10000 with 4096-byte blocks gives held 2 and covered 8192, so the last
    // 1808 bytes come again.
    const int64_t covered = std::min<int64_t>(int64_t(held) * BlockSize, Size);
    fTransferred = covered;
    fSpeedStartPosition = covered;
    fReceivedBlocks = held;
    fNextUnwrittenBlock = held;
    fWrittenBytes = covered;
    // fRecordedBytes keeps the raw offset. When it differs from the whole-block count, a later
    // timed or final flush rewrites the record.
    fRecordedBytes = ResumeOffset;
    fRecordTick = TickCount();
    if (IsReceiver) {
        // The receiver's digest restarts and takes in the bytes already on disk, so it covers the
        // file in order. A short or unreadable file throws here, and SendOffer turns that into a
        // failure.
        if (fDigest)
            fDigest->Reset();
        else
            fDigest = std::make_unique<TStreamDigest>();
        HashContiguous(0, covered);
    }
}

void TFastStreamTransmitter::HashContiguous(int64_t from, int64_t to)
{
    // Feeds [from, to) of the data file to the digest with pread, in reads of at most 1 MiB. A
    // read of zero bytes means the file ends before to, and it throws.
    if (!fStream || !fDigest || to <= from)
        return;
    QByteArray chunk(int(std::min<int64_t>(to - from, 1 << 20)), Qt::Uninitialized);
    while (from < to) {
        const ssize_t n = ::pread(fStream->handle(), chunk.data(), size_t(std::min<int64_t>(to - from, chunk.size())), from);
        if (n <= 0)
            throw std::runtime_error(n < 0 ? std::strerror(errno) : "the file is shorter than its written length");
        fDigest->Add(chunk.constData(), n);
        from += n;
    }
}

void TFastStreamTransmitter::WriteResumeState(int64_t Value)
{
    // Without a record file nothing happens. Otherwise the eight bytes at offset 0 are overwritten
    // and flushed, and any failure throws with the file's error text.
    if (!fStateStream)
        return;
    char bytes[kResumeStateLength];
    qToLittleEndian<qint64>(Value, bytes);
    if (!fStateStream->seek(0) || fStateStream->write(bytes, kResumeStateLength) != kResumeStateLength ||
        !fStateStream->flush())
        throw std::runtime_error(fStateStream->errorString().toStdString());
}

// True while a send state exists whose thread has neither finished nor been told to stop.
bool TFastStreamTransmitter::Sending() const { return fSend && !fSend->Finished && !fSend->Stop; }

uint32_t TFastStreamTransmitter::DuplicateSends() const { return fSend ? fSend->DuplicateSends.load() : 0; }

// ---- Links ----

TBlockingTCPClient* TFastStreamTransmitter::GetLink() { return Engine ? &Engine->ServerConnection() : nullptr; }

void TFastStreamTransmitter::SendFrameOnLink(const QByteArray& Frame)
{
    // Frames go out on the engine's server connection; with no engine they are dropped.
    if (TBlockingTCPClient* link = GetLink())
        link->SendBuffer(Frame.constData(), int(Frame.size()));
}

// ---- Receiving ----

void TFastStreamTransmitter::StartReceiving()
{
    // Starts only once: a stopped transmitter, or one that already has a channel, is left alone.
    if (!Engine || fStopped || fChannel)
        return;
    // An empty file needs no channel; the end is sent and the transfer completes at once.
    if (Size == 0) {
        fAllReceived = fCompleted = true;
        SendEndFrame();
        ReceiveCompleted();
        return;
    }
    // ReleaseAll clears this flag, which ends the timer chain below for a transmitter released
    // meanwhile.
    fWaitingForLink = true;
    fChannel = TQuorvixPtoPBox::Create(PeerLogin, Engine, true, false, GetLink());
    WaitForLink(Engine->Times().FastStreamLinkWaitSteps);
}

void TFastStreamTransmitter::WaitForLink(int stepsLeft)
{
    // A timer, not a sleep: the main thread keeps serving while the channel negotiates.
    const std::weak_ptr<TFastStreamCore> weak = fCore;
    // direct is sampled at each step, so a channel that leaves relay mode gets the offer at the
    // next tick instead of waiting out the steps.
    const bool direct = fChannel && fChannel->GetLinkMode() != TQuorvixPtoPBox::lmRelay;
    const int step = int(Engine->Times().FastStreamLinkWaitStep);
    // Example: a step of 300 ms waits 300 ms between checks, and the last wait, or the one after a
    // direct link appears, is 500 ms. The timer belongs to Engine, so it does not fire once the
    // engine is gone.
    QTimer::singleShot(stepsLeft > 0 && !direct ? step : step * 5 / 3, Engine, [weak, stepsLeft, direct] {
        const auto core = weak.lock();
        TFastStreamTransmitter* t = core ? core->Owner : nullptr;
        // A transmitter that was released, has already offered, or has lost its engine ends the
        // chain here.
        if (!t || !t->fWaitingForLink || !t->fChannel || !t->Engine)
            return;
        if (stepsLeft > 0 && !direct) {
            t->WaitForLink(stepsLeft - 1);
            return;
        }
        t->SendOffer();
    });
}

void TFastStreamTransmitter::SendOffer()
{
    const uint8_t mode = fChannel->GetLinkMode();
    {
        std::lock_guard<std::recursive_mutex> guard(fCore->Lock);
        // TCP links get TCPBlockSize; relay and UDP links get RelayBlockSize.
        BlockSize = mode == TQuorvixPtoPBox::lmAcceptedTCP || mode == TQuorvixPtoPBox::lmOutgoingTCP ? TCPBlockSize
                                                                                                     : RelayBlockSize;
        try {
            // A resumed file that cannot be hashed fails the transfer before any offer goes out.
            BuildBlockTable();
        } catch (const std::exception& e) {
            fWaitingForLink = false;
            Fail(QString::fromLocal8Bit(e.what()));
            return;
        }
        // The slot buffer is sized here, and HandleBlock ignores blocks until it exists.
        fBuffer.resize(BufferSlots);
        fBufferedCount = 0;
        fWaitingForLink = false;
        // AwaitingStart together with AwaitTick lets CheckTimeouts bound the wait for the first
        // block.
        AwaitingStart = true;
        AwaitTick = TickCount();
    }
    TPacketWriter w(QxCmd::FastStreamOffer);
    // The offer carries the receiver's channel id, so the sender can find or open the matching
    // box. It also carries fWrittenBytes, the whole-block resume offset.
    w.WriteShortText(PeerLogin, "login").WriteCardinal(OppositeID).WriteCardinal(fChannel->BoxId);
    w.WriteWord(BlockSize, "block size").WriteInt64(fWrittenBytes, "resume offset");
    SendFrameOnLink(w.Frame());
    // Everything may be there already (a resumed transfer that had it all).
    if (fReceivedBlocks == BlockCount) {
        fAllReceived = true;
        std::lock_guard<std::recursive_mutex> guard(fCore->Lock);
        MaybeComplete();
    }
}

void TFastStreamTransmitter::ProcessBlock(TPacketReader& Body, bool Trusted)
{
    try {
        Body.SkipShortText();  // not looked at
        const uint32_t id = Body.ReadCardinal();
        // The block is handled under the transmitter's lock on whichever thread received it.
        // Senders and stopped receivers ignore it.
        WithTransmitter(id, [&](TFastStreamTransmitter& t) -> std::function<void()> {
            if (t.IsReceiver && !t.fStopped)
                t.HandleBlock(Body, Trusted);
            return nullptr;
        });
    } catch (const std::exception&) {
        // A broken block packet is dropped; the sender sends it again.
    }
}

void TFastStreamTransmitter::HandleBlock(TPacketReader& Body, bool Trusted)
{
    // Blocks are dropped unacknowledged before SendOffer has built the table and buffer, and after
    // everything has arrived.
    if (!fBlocks || fBuffer.empty() || fAllReceived)
        return;
    const uint32_t index = Body.ReadCardinal();
    if (index >= BlockCount)
        return;
    const int d = BlockLength(index);
    // The data length comes from the geometry: a shorter packet is refused, never read past.
    if (Body.Remaining() < d + (Trusted ? 0 : DigestLength))
        return;
    const char* data = Body.Data() + Body.Position();
    // An untrusted block carries DigestLength digest bytes right after its data. A mismatch drops
    // it unacknowledged, so the sender sends it again.
    if (!Trusted) {
        char digest[DigestLength];
        TStreamDigest::OfBlock(data, d, digest);
        if (std::memcmp(digest, data + d, DigestLength) != 0)
            return;
    }
    if (fAckFrame.isEmpty()) {
        // Every acknowledgement is the same but for the index at its end.
        TPacketWriter ack(QxPeer::FastStreamAck);
        ack.WriteShortText(PeerLogin, "login").WriteCardinal(OppositeID).WriteCardinal(0);
        fAckFrame = ack.Frame();
    }
    // The index is patched little-endian into the last four bytes, so one frame serves every
    // acknowledgement.
    qToLittleEndian<quint32>(index, fAckFrame.data() + fAckFrame.size() - 4);
    // Each block is acknowledged before the duplicate check. A repeat whose first acknowledgement
    // was lost still stops the sender from resending it.
    if (fChannel)
        fChannel->SendData(fAckFrame.constData(), int(fAckFrame.size()));
    TFastStreamBlock& block = (*fBlocks)[index];
    if (block.Acknowledged)
        return;  // a duplicate: acknowledged again, kept once
    block.Acknowledged = 1;
    // fBufferedCount stays below BufferSlots here. A full buffer is flushed below, and Flush
    // resets the count to 0 whether it succeeds or fails.
    TSlot& slot = fBuffer[fBufferedCount++];
    slot.Index = index;
    slot.Length = d;
    std::memcpy(slot.Data, data, d);
    ++fReceivedBlocks;
    fTransferred += d;
    const uint32_t now = TickCount();
    // The first stored block ends the start wait and anchors the speed window.
    if (fStartTick == 0) {
        fStartTick = now;
        fLastSpeedTick = fSpeedStartTick = now;
        AwaitingStart = false;
    }
    fLastActiveTick = now;
    const bool all = fReceivedBlocks == BlockCount;
    // When the flush fails, Fail has already been scheduled on the main thread, and this block
    // goes no further.
    if ((fBufferedCount == BufferSlots || all) && !Flush())
        return;
    if (all) {
        fAllReceived = true;
        // AwaitTick restarts, so CheckTimeouts bounds the wait for the sender's digest.
        AwaitTick = now;
        MaybeComplete();
        return;
    }
    if (Engine && TickElapsed(fLastSpeedTick, now) > Engine->Times().FastStreamSpeedInterval)
        CalculateSpeed(now);
}

bool TFastStreamTransmitter::Flush(bool Final)
{
    try {
        // In index order: runs of neighbouring blocks go to disk in one write,
        // and the digest takes the newly contiguous bytes from memory.
        TSlot* order[BufferSlots];
        // Each stored block goes through ScrambleBlock with XorKey before it is written.
        for (int i = 0; i < fBufferedCount; ++i) {
            order[i] = &fBuffer[i];
            ScrambleBlock(order[i]->Data, order[i]->Length, XorKey);
        }
        std::sort(order, order + fBufferedCount, [](const TSlot* a, const TSlot* b) { return a->Index < b->Index; });
        // Without a data file the descriptor is -1, and the first write throws the disconnect
        // text.
        const int fd = fStream ? fStream->handle() : -1;
        for (int i = 0; i < fBufferedCount;) {
            iovec parts[BufferSlots];
            int n = 0;
            int64_t bytes = 0;
            const int64_t offset = int64_t(order[i]->Index) * BlockSize;
            // A run grows while the next sorted index is one more than the last. Indices 4, 5, 6
            // and 9 give one write of three blocks at 4 × BlockSize and a separate write for 9.
            do {
                parts[n].iov_base = order[i + n]->Data;
                parts[n].iov_len = size_t(order[i + n]->Length);
                bytes += order[i + n]->Length;
                ++n;
            } while (i + n < fBufferedCount && order[i + n]->Index == order[i + n - 1]->Index + 1);
            const int run = n;
            iovec* rest = parts;
            for (int64_t done = 0; done < bytes;) {
                const ssize_t k = fd < 0 ? -1 : ::pwritev(fd, rest, n, offset + done);
                if (k <= 0)
                    throw std::runtime_error(fd < 0 ? kDisconnected.toStdString() : std::strerror(errno));
                done += k;
                // A short write: skip what went and go on with the rest.
                for (ssize_t left = k; left > 0 && n > 0;) {
                    const size_t take = std::min<size_t>(size_t(left), rest->iov_len);
                    rest->iov_base = static_cast<char*>(rest->iov_base) + take;
                    rest->iov_len -= take;
                    left -= ssize_t(take);
                    // Parts that are fully written drop off the front, so the next pwritev can
                    // start mid-part.
                    if (rest->iov_len == 0) {
                        ++rest;
                        --n;
                    }
                }
            }
            // Blocks are marked Written only after their whole run is on disk.
            for (int k = 0; k < run; ++k)
                (*fBlocks)[order[i + k]->Index].Written = 1;
            i += run;
        }
        // The digest advances only over the unbroken prefix of written blocks. Example: if blocks
        // 0 and 2 were written earlier and 1 comes now, 1 is hashed from memory and 2 is read back
        // from disk. order is sorted, so next only moves forward.
        int next = 0;
        while (fNextUnwrittenBlock < BlockCount && (*fBlocks)[fNextUnwrittenBlock].Written) {
            const int length = BlockLength(fNextUnwrittenBlock);
            while (next < fBufferedCount && order[next]->Index < fNextUnwrittenBlock)
                ++next;
            if (next < fBufferedCount && order[next]->Index == fNextUnwrittenBlock)
                fDigest->Add(order[next]->Data, length);
            else
                HashContiguous(fWrittenBytes, fWrittenBytes + length);  // written by an earlier flush
            fWrittenBytes += length;
            ++fNextUnwrittenBlock;
        }
        fBufferedCount = 0;
        // The record never runs ahead of the disk; it is rewritten only now and
        // then, and brought up to date when the transfer ends.
        const uint32_t now = TickCount();
        if (fWrittenBytes != fRecordedBytes &&
            (Final || fWrittenBytes - fRecordedBytes >= ResumeRecordBytes ||
             TickElapsed(fRecordTick, now) >= ResumeRecordInterval)) {
            WriteResumeState(fWrittenBytes);
            fRecordedBytes = fWrittenBytes;
            fRecordTick = now;
        }
        return true;
    } catch (const std::exception& e) {
        // The buffered blocks are lost but stay marked acknowledged. Fail is posted even on the
        // main thread, so it never runs inside the handler that called Flush.
        fBufferedCount = 0;
        const QString text = QString::fromLocal8Bit(e.what());
        OnMain([text](TFastStreamTransmitter* t) { t->Fail(text); }, true);
        return false;
    }
}

void TFastStreamTransmitter::MaybeComplete()
{
    // Nothing to do until every block is in, and only once; a stopped transmitter never completes.
    if (!fAllReceived || fCompleted || fStopped)
        return;
    if (fExpectedDigest.isEmpty() && WholeFileDigest)
        return;  // the sender's digest is on its way; CheckTimeouts bounds the wait
    // fCompleted is set before the digest check, so a mismatch fails only once and a later digest
    // is not checked again.
    fCompleted = true;
    // A digest that came although none was promised is checked all the same.
    if (!fExpectedDigest.isEmpty() && (!fDigest || fDigest->Result() != fExpectedDigest)) {
        // The data cannot be trusted: the next attempt starts over.
        try {
            WriteResumeState(0);
        } catch (const std::exception&) {
        }
        // With the record stream dropped, the final flush in ReleaseAll cannot write a nonzero
        // offset back.
        fStateStream.reset();
        OnMain([](TFastStreamTransmitter* t) { t->Fail(QStringLiteral("文件校验失败，接收的文件与原文件不同")); },
               true);
        return;
    }
    SendEndFrame();
    // Completion is posted rather than run inline, because it releases the channel and files while
    // this call may sit inside a handler that holds the core lock.
    OnMain([](TFastStreamTransmitter* t) { t->ReceiveCompleted(); }, true);
}

void TFastStreamTransmitter::SendEndFrame()
{
    TPacketWriter w(QxCmd::FastStreamEnd);
    w.WriteShortText(PeerLogin, "login").WriteCardinal(OppositeID);
    try {
        SendFrameOnLink(w.Frame());
    } catch (const std::exception&) {
        // Without the end the sender stops by its inactivity rule.
    }
}

// The receiver's normal end is StopAndFree, which raises no error event.
void TFastStreamTransmitter::ReceiveCompleted() { StopAndFree(); }

// ---- Sending ----

void TFastStreamTransmitter::ProcessOffer(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    const uint32_t id = Body.ReadCardinal();
    const uint32_t boxId = Body.ReadCardinal();
    const uint16_t blockSize = Body.ReadWord();
    int64_t offset = Body.ReadInt64();
    WithTransmitter(id, [&](TFastStreamTransmitter& t) -> std::function<void()> {
        // Only a sender that still holds its file, has no send state yet and matches the offering
        // login, in any case, accepts. A second offer finds fSend set and is ignored.
        if (t.IsReceiver || t.fSend || t.fStopped || !t.fStream || t.PeerLogin.compare(login, Qt::CaseInsensitive) != 0)
            return nullptr;
        // Receivers offer 480 or 4096; nothing larger fits the tables.
        if (blockSize == 0 || blockSize > TCPBlockSize)
            return nullptr;
        // An offset outside the file restarts the transfer at 0.
        if (offset < 0 || offset > t.Size)
            offset = 0;
        auto channel = TQuorvixPtoPBox::FindBox(Client, boxId, t.PeerLogin);
        if (!channel && boxId != 0) {
            // The receiver's channel never asked for a direct link (no
            // listeners): ours answers it on the relay.
            channel = TQuorvixPtoPBox::Create(t.PeerLogin, Client, false, false, t.GetLink());
            // RemoteBoxId ties the new channel to the receiver's box.
            channel->RemoteBoxId = boxId;
        }
        if (!channel)
            return nullptr;  // no block can go; the time-out reports it
        t.BlockSize = blockSize;
        t.ResumeOffset = offset;
        // The table is built from the receiver's block size and resume offset, so both sides count
        // the same held blocks.
        t.BuildBlockTable();
        t.StartSending(std::move(channel));
        return nullptr;
    });
}

void TFastStreamTransmitter::StartSending(std::shared_ptr<TQuorvixPtoPBox> channel)
{
    fChannel = channel;
    auto state = std::make_shared<TFastStreamSendState>();
    const QString fileName = fStream->fileName();
    // From here fStream is null, and the sending thread reaches the file only through the shared
    // state.
    state->Stream = std::move(fStream);
    state->Channel = channel;
    state->Blocks = fBlocks;
    state->PeerLogin = PeerLogin;
    state->OppositeID = OppositeID;
    state->BlockSize = BlockSize;
    state->Size = Size;
    state->XorKey = XorKey;
    state->ResendAge = Engine ? Engine->Times().FastStreamResendAge : 5000;
    const uint8_t mode = channel->GetLinkMode();
    // Credit per link: TCPCredit on TCP, the engine's UDP window on UDP, and RelayCredit on relay
    // links or without an engine.
    if (mode == TQuorvixPtoPBox::lmAcceptedTCP || mode == TQuorvixPtoPBox::lmOutgoingTCP)
        state->MaxCredit = TCPCredit;
    else if (mode == TQuorvixPtoPBox::lmUDP)
        state->MaxCredit = Engine ? Engine->Times().FastStreamUDPWindow : RelayCredit;
    else
        state->MaxCredit = RelayCredit;
    // fSend is set before the thread starts, so HandleAck can return credit from the first
    // acknowledgement.
    fSend = state;
    const uint32_t now = TickCount();
    fStartTick = fLastSpeedTick = fLastActiveTick = fSpeedStartTick = now;
    AwaitingStart = false;
    TSendStreamThread::Start(state);
    // The whole-file digest is computed alongside the sending thread.
    if (WholeFileDigest)
        StartDigest(fileName);
}

void TFastStreamTransmitter::StartDigest(const QString& FileName)
{
    // The receiver checks the whole file against this before it reports success.
    fDigestStop = std::make_shared<std::atomic<bool>>(false);
    const std::weak_ptr<TFastStreamCore> weak = fCore;
    std::thread([FileName, stop = fDigestStop, weak] {
        const QByteArray digest = TStreamDigest::OfFile(FileName, stop.get());
        // An empty result sends nothing.
        if (digest.isEmpty())
            return;
        PostToMainThread([weak, digest] {
            const auto core = weak.lock();
            if (core && core->Owner)
                core->Owner->SendDigest(digest);
        });
    }).detach();
}

void TFastStreamTransmitter::SendDigest(const QByteArray& Digest)
{
    if (fStopped || !Engine)
        return;
    // An end packet towards the receiver; a receiver that does not know it ignores it.
    TPacketWriter w(QxCmd::FastStreamEnd);
    // The digest follows the login and the receiver's id; ProcessEnd reads it as DigestLength
    // bytes.
    w.WriteShortText(PeerLogin, "login").WriteCardinal(OppositeID).WriteBytes(Digest, "digest");
    try {
        SendFrameOnLink(w.Frame());
    } catch (const std::exception&) {
    }
}

void TFastStreamTransmitter::ProcessBlockAck(TPacketReader& Body)
{
    try {
        Body.SkipShortText();
        const uint32_t id = Body.ReadCardinal();
        const uint32_t index = Body.ReadCardinal();
        WithTransmitter(id, [&](TFastStreamTransmitter& t) -> std::function<void()> {
            // Only a running sender that is not stopped takes the acknowledgement, under its lock.
            if (!t.IsReceiver && t.fSend && !t.fStopped)
                t.HandleAck(index);
            return nullptr;
        });
    } catch (const std::exception&) {
    }
}

void TFastStreamTransmitter::HandleAck(uint32_t Index)
{
    if (Index >= BlockCount)
        return;
    // Every acknowledgement, a duplicate too, returns one credit to the sending thread.
    fSend->AddCredit();
    TFastStreamBlock& block = (*fBlocks)[Index];
    const uint32_t now = TickCount();
    // exchange returns the old flag, so only the first acknowledgement of a block adds its bytes.
    if (!block.Acknowledged.exchange(1)) {
        const uint32_t sent = block.LastSendTick;
        if (sent != 0)
            fSend->Delay = TickElapsed(sent, now) / 20;
        fTransferred += BlockLength(Index);
    }
    fLastActiveTick = now;
    if (Engine && TickElapsed(fLastSpeedTick, now) > Engine->Times().FastStreamSpeedInterval)
        CalculateSpeed(now);
}

// A notice with receiver id 0 tells the other side that SenderID will follow with a whole-file
// digest. ProcessEnd records it as promised under the login and that id.
TPacketWriter TFastStreamTransmitter::DigestNotice(const QString& PeerLogin, uint32_t SenderID)
{
    TPacketWriter w(QxCmd::FastStreamEnd);
    w.WriteShortText(PeerLogin, "login").WriteCardinal(0).WriteCardinal(SenderID);
    return w;
}

void TFastStreamTransmitter::ProcessEnd(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    const uint32_t id = Body.ReadCardinal();
    // No transmitter has id 0, so this marks a digest notice.
    if (id == 0) {
        if (Client && Body.Remaining() >= 4) {
            TPtoPFileLists& lists = Client->FileTransferLists();
            TPtoPFileLists::Promise(lists.DigestPromised, TPtoPFileLists::TransferKey(login, Body.ReadCardinal()));
        }
        return;
    }
    // A digest is read only when a whole one is present; a shorter remainder counts as none.
    const QByteArray digest = Body.Remaining() >= DigestLength ? Body.ReadBytes(DigestLength) : QByteArray();
    WithTransmitter(id, [&](TFastStreamTransmitter& t) -> std::function<void()> {
        if (t.PeerLogin.compare(login, Qt::CaseInsensitive) != 0 || t.fStopped)
            return nullptr;
        if (t.IsReceiver) {
            // Only the first digest is kept. A receiver still missing blocks stores it, and
            // MaybeComplete goes on waiting for the data.
            if (!digest.isEmpty() && t.fExpectedDigest.isEmpty()) {
                t.fExpectedDigest = digest;
                t.MaybeComplete();
            }
            return nullptr;
        }
        TFastStreamTransmitter* sender = &t;
        // The sender is stopped on the main thread after the lock is let go, since releasing it
        // destroys the channel.
        return [sender] { sender->OnMain([](TFastStreamTransmitter* s) { s->StopAndFree(); }); };
    });
}

// ---- Supervision, speed and the end ----

void TFastStreamTransmitter::CheckTimeouts()
{
    if (fStopped || !Engine)
        return;
    // The same limit bounds the start, the wait for the digest and any silence once blocks move.
    const uint32_t limit = Engine->Times().FastStreamIdleTimeout;
    QString failure;
    {
        // Blocks and acknowledgements on a direct link move these on the
        // link's receive thread; the failure itself is reported outside the lock.
        std::lock_guard<std::recursive_mutex> guard(fCore->Lock);
        const uint32_t now = TickCount();
        const uint32_t active = fLastActiveTick;
        // The checks go in order. First, the start is awaited past the limit. Second, every block
        // is in but no digest came within the limit. Third, no traffic for the limit after the
        // first block.
        if (AwaitingStart && TickElapsed(AwaitTick, now) > limit)
            failure = IsReceiver ? QStringLiteral("连接超时：对方没有发送文件数据") : QStringLiteral("连接超时：对方没有开始接收文件");
        else if (IsReceiver && fAllReceived && !fCompleted && TickElapsed(AwaitTick, now) > limit)
            failure = QStringLiteral("连接超时：没有收到文件的校验值");
        else if (fStartTick != 0 && active != 0 && !fCompleted && TickElapsed(active, now) > limit)
            failure = kDisconnected;
    }
    // Fail runs outside the lock because it releases the transmitter.
    if (!failure.isEmpty())
        Fail(failure);
}

void TFastStreamTransmitter::CalculateSpeed(uint32_t now)
{
    const uint32_t window = TickElapsed(fSpeedStartTick, now);
    fLastSpeedTick = now;
    // Zero elapsed time gives no reading.
    if (window == 0)
        return;
    const int64_t moved = fTransferred - fSpeedStartPosition;
    const double average = double(moved) * 1000.0 / window;
    // Past 5000 ms the window keeps its later half. After 6000 ms and 3 MB moved, it restarts 3000
    // ms back with 1.5 MB counted.
    if (window >= 5000) {
        fSpeedStartTick = now - window / 2;
        fSpeedStartPosition = fTransferred - moved / 2;
    }
    // The reported figure is the window average times 1.1, rounded: 100000 bytes/s reports 110000.
    const int speed = int(std::nearbyint(average * 1.1));
    // Runs inline on the main thread; from a link thread it is posted.
    OnMain([speed](TFastStreamTransmitter* t) {
        if (t->OnSpeedChanged)
            t->OnSpeedChanged(t, speed);
    });
}

void TFastStreamTransmitter::StopSending()
{
    // Without a send state there is no thread to stop.
    if (!fSend)
        return;
    fSend->Stop = true;
    fSend->AddCredit();  // wakes a thread waiting for credit
    if (fSend->Channel) {
        // The thread looks at the stop flag under the channel's lock: once we
        // had it, no further block goes out.
        std::lock_guard<std::recursive_mutex> guard(fSend->Channel->Lock());
    }
}

void TFastStreamTransmitter::ReleaseAll()
{
    // Stops the sending and digest threads first, so neither starts new work while the rest is
    // released.
    StopSending();
    if (fDigestStop)
        *fDigestStop = true;
    fWaitingForLink = false;
    std::shared_ptr<TQuorvixPtoPBox> channel;
    std::unique_ptr<QFile> stream, state;
    {
        std::lock_guard<std::recursive_mutex> guard(fCore->Lock);
        // fStopped is set under the lock, so a handler that takes it next sees the transmitter
        // stopped.
        fStopped = true;
        // A receiver flushes its buffered blocks with Final, bringing the resume record up to date
        // before the files close.
        if (IsReceiver && fStream && fBlocks)
            Flush(true);
        // The channel and files move into locals and close after the lock is let go, at the end of
        // this call.
        channel = std::move(fChannel);
        stream = std::move(fStream);
        state = std::move(fStateStream);
    }
    // Destroy runs outside the core lock, and its exceptions are swallowed. Without an engine,
    // only the reference is dropped.
    if (channel && Engine) {
        try {
            channel->Destroy();
        } catch (...) {
        }
    }
}

void TFastStreamTransmitter::StopAndFree() { ReleaseAll(); }

void TFastStreamTransmitter::Fail(const QString& Text)
{
    if (fStopped)
        return;  // already ended: a late failure has nothing to stop
    // Not StopAndFree: a subclass reports completion there.
    ReleaseAll();
    // OnError is raised once the transmitter is already stopped and released.
    if (OnError)
        OnError(this, Text);
}

void TFastStreamTransmitter::Abandon(const QString& Text)
{
    // Unlike Fail, this also releases a transmitter that was already stopped, and it clears
    // Engine. Later timers, time-out checks and sends then do nothing. The error is raised only if
    // the transfer was still live.
    const bool wasLive = !fStopped;
    ReleaseAll();
    Engine = nullptr;
    if (wasLive && OnError)
        OnError(this, Text);
}
