#include "SendStreamThread.h"

#include "BlockReadAhead.h"
#include "FastStreamSendState.h"
#include "StreamDigest.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/TickCount.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <QtEndian>
#include <thread>
#include <unistd.h>

void ScrambleBlock(char* Data, int Length, uint8_t Key)
{
    // The scrambled bytes are those whose index has the parity of Length - 1;
    // eight bytes at a time under a mask of that pattern.
    const int first = (Length - 1) & 1;
    unsigned char pattern[8];
    for (int k = 0; k < 8; ++k)
        pattern[k] = (k & 1) == first ? Key : 0;
    uint64_t mask;
    std::memcpy(&mask, pattern, sizeof mask);
    int i = 0;
    for (; i + 8 <= Length; i += 8) {
        uint64_t v;
        std::memcpy(&v, Data + i, sizeof v);
        v ^= mask;
        std::memcpy(Data + i, &v, sizeof v);
    }
    for (; i < Length; ++i)
        if ((i & 1) == first)
            Data[i] = char(uint8_t(Data[i]) ^ Key);
}

TFastStreamSendState::TFastStreamSendState() = default;
TFastStreamSendState::~TFastStreamSendState() = default;

void TFastStreamSendState::AddCredit()
{
    {
        std::lock_guard<std::mutex> guard(fCreditLock);
        if (fCredit < MaxCredit)
            ++fCredit;
        // Below the wake level the sender keeps waiting: no wake-up is spent.
        if (fCredit < WakeCredit && !Stop)
            return;
    }
    fCreditChanged.notify_one();
}

bool TFastStreamSendState::WaitCredit(int ms)
{
    std::unique_lock<std::mutex> lock(fCreditLock);
    fCreditChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return fCredit >= WakeCredit || Stop.load(); });
    return fCredit > 0;
}

bool TFastStreamSendState::TakeCredit()
{
    std::lock_guard<std::mutex> guard(fCreditLock);
    if (fCredit <= 0)
        return false;
    --fCredit;
    return true;
}

int TFastStreamSendState::Credit() const
{
    std::lock_guard<std::mutex> guard(fCreditLock);
    return fCredit;
}

void TSendStreamThread::Start(std::shared_ptr<TFastStreamSendState> State)
{
    // The thread wakes for a batch's worth of credit, not for every
    // acknowledgement: one block per wake-up would cost a write (or a
    // system call for one datagram) and a wake-up of the receiver per block.
    if (State->Channel && State->Channel->GetLinkMode() != TQuorvixPtoPBox::lmUDP)
        State->WakeCredit = std::clamp(State->MaxCredit / 3, 1, int(MaxBatch));
    else
        State->WakeCredit = std::clamp(State->MaxCredit / 4, 1, int(MaxBatch));
    for (int i = 0; i < State->MaxCredit; ++i)
        State->AddCredit();
    std::thread([thread = TSendStreamThread(std::move(State))]() mutable { thread.Execute(); }).detach();
}

void TSendStreamThread::Execute()
{
    TFastStreamSendState& s = *fState;
    const auto& blocks = *s.Blocks;
    const uint32_t count = uint32_t(blocks.size());
    // Blocks before first are all acknowledged; blocks from next on were never sent.
    uint32_t first = 0;
    uint32_t next = 0;
    // Blocks in flight are looked over for lost ones now and then, not on
    // every credit: a long window would otherwise be rescanned per block.
    const uint32_t rescanEvery = std::max<uint32_t>(1, s.ResendAge / 4);
    uint32_t lastRescan = TickCount();
    std::vector<uint32_t> batch;
    batch.reserve(MaxBatch);
    try {
        while (!s.Stop && first < count) {
            // A paced datagram link sends a block per pause, as it did before
            // the round trip was known; unpaced, blocks go in batches.
            const uint32_t delay = s.Delay;
            const bool paced = delay > 0 && delay < MaxDelay && s.Channel->GetLinkMode() == TQuorvixPtoPBox::lmUDP;
            const size_t batchLimit = paced ? 1 : MaxBatch;
            bool sent = false;
            auto flush = [&] {
                if (batch.empty())
                    return true;
                sent = true;
                const bool ok = SendBlocks(batch);
                batch.clear();
                return ok;
            };
            const uint32_t now = TickCount();
            if (TickElapsed(lastRescan, now) >= rescanEvery) {
                lastRescan = now;
                for (uint32_t i = first; i < next && !s.Stop; ++i) {
                    const TFastStreamBlock& b = blocks[i];
                    const uint32_t last = b.LastSendTick;
                    // One out too long is sent again on the credit it was given.
                    if (b.Acknowledged || last == 0 || TickElapsed(last, now) <= s.ResendAge)
                        continue;
                    ++s.DuplicateSends;
                    batch.push_back(i);
                    if (batch.size() == batchLimit && !flush())
                        return;
                }
            }
            while (next < count && !s.Stop) {
                if (blocks[next].Acknowledged) {  // held from an earlier session
                    ++next;
                    continue;
                }
                if (!s.TakeCredit())
                    break;
                batch.push_back(next++);
                if (batch.size() == batchLimit && !flush())
                    return;
            }
            if (!flush())
                return;
            while (first < count && blocks[first].Acknowledged)
                ++first;
            if (!sent) {
                if (next < count)
                    s.WaitCredit(5);
                else  // all sent: only acknowledgements or a rescan can change anything
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    } catch (...) {
        // A failed read or send ends the thread; the inactivity rule reports it.
    }
    s.Finished = true;
}

bool TSendStreamThread::SendBlocks(const std::vector<uint32_t>& Indexes)
{
    TFastStreamSendState& s = *fState;
    if (fPrefix.isEmpty()) {
        // Everything before the block index is the same in every frame.
        TPacketWriter w(QxPeer::FastStreamBlock);
        w.WriteShortText(s.PeerLogin, "login").WriteCardinal(s.OppositeID);
        fPrefix = w.Frame();
    }
    TQuorvixPtoPBox& channel = *s.Channel;
    const uint32_t delay = s.Delay;
    if (delay > 0 && delay < MaxDelay && channel.GetLinkMode() == TQuorvixPtoPBox::lmUDP) {
        // Paced from the measured round trip, without holding the channel, so
        // a stop does not wait for the pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(uint64_t(delay) * Indexes.size()));
    }
    std::lock_guard<std::recursive_mutex> guard(channel.Lock());
    if (s.Stop)
        return false;
    // The link cannot change while the channel is held: the frames fit the link they go on.
    const bool udp = channel.GetLinkMode() == TQuorvixPtoPBox::lmUDP;
    fFrames.clear();
    fFrameStarts.clear();
    for (const uint32_t index : Indexes) {
        const int64_t offset = int64_t(index) * s.BlockSize;
        const int length = int(std::min<int64_t>(s.BlockSize, s.Size - offset));
        if (length <= 0)
            continue;
        const qsizetype start = fFrames.size();
        fFrameStarts.push_back(start);
        fFrames.append(fPrefix);
        char number[4];
        qToLittleEndian<quint32>(index, number);
        fFrames.append(number, 4);
        if (!fSource)
            fSource = std::make_unique<TBlockReadAhead>(s.Stream->handle(), s.Size, ReadAhead);
        fFrames.append(fSource->Bytes(offset, length), length);
        char* data = fFrames.data() + fFrames.size() - length;
        ScrambleBlock(data, length, s.XorKey);
        if (udp) {
            char digest[16];
            TStreamDigest::OfBlock(data, length, digest);
            fFrames.append(digest, 16);
        }
        qToLittleEndian<quint16>(quint16(fFrames.size() - start), fFrames.data() + start + 1);
    }
    if (fFrameStarts.empty())
        return true;
    if (udp) {
        // One frame per datagram, the batch in one system call.
        fDatagrams.clear();
        for (size_t i = 0; i < fFrameStarts.size(); ++i) {
            const qsizetype end = i + 1 < fFrameStarts.size() ? fFrameStarts[i + 1] : fFrames.size();
            fDatagrams.emplace_back(fFrames.constData() + fFrameStarts[i], end - fFrameStarts[i]);
        }
        channel.SendFrames(fDatagrams.data(), int(fDatagrams.size()));
    } else {
        channel.SendData(fFrames.constData(), int(fFrames.size()));
    }
    const uint32_t sentTick = std::max<uint32_t>(TickCount(), 1);
    for (const uint32_t index : Indexes)
        (*s.Blocks)[index].LastSendTick = sentTick;
    return true;
}
