#include "SendStreamThread.h"

#include "FastStreamSendState.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/TickCount.h"

#include <QCryptographicHash>
#include <QFile>
#include <thread>

void ScrambleBlock(char* Data, int Length, uint8_t Key)
{
    for (int i = Length - 1; i >= 0; i -= 2)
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
    }
    fCreditChanged.notify_one();
}

bool TFastStreamSendState::WaitCredit(int ms)
{
    std::unique_lock<std::mutex> lock(fCreditLock);
    fCreditChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return fCredit > 0 || Stop.load(); });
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
    for (int i = 0; i < State->MaxCredit; ++i)
        State->AddCredit();
    std::thread([thread = TSendStreamThread(std::move(State))]() mutable { thread.Execute(); }).detach();
}

void TSendStreamThread::Execute()
{
    TFastStreamSendState& s = *fState;
    const auto& blocks = *s.Blocks;
    const uint32_t count = uint32_t(blocks.size());
    uint32_t first = 0;
    try {
        while (!s.Stop && first < count) {
            bool sent = false;
            bool prefixAcked = true;
            const uint32_t now = TickCount();
            for (uint32_t i = first; i < count && !s.Stop; ++i) {
                const TFastStreamBlock& b = blocks[i];
                if (b.Acknowledged) {
                    if (prefixAcked)
                        first = i + 1;
                    continue;
                }
                prefixAcked = false;
                const uint32_t last = b.LastSendTick;
                // A block still in flight waits for its acknowledgement; one
                // out too long is sent again on the credit it was given.
                const bool stale = last != 0 && TickElapsed(last, now) > s.ResendAge;
                if (last != 0 && !stale)
                    continue;
                if (!stale && !s.TakeCredit())
                    break;
                if (stale)
                    ++s.DuplicateSends;
                if (!SendBlock(i))
                    return;
                sent = true;
            }
            if (!sent)
                s.WaitCredit(5);
        }
    } catch (...) {
        // A failed read or send ends the thread; the inactivity rule reports it.
    }
    s.Finished = true;
}

bool TSendStreamThread::SendBlock(uint32_t Index)
{
    TFastStreamSendState& s = *fState;
    const int64_t offset = int64_t(Index) * s.BlockSize;
    const int length = int(std::min<int64_t>(s.BlockSize, s.Size - offset));
    if (length <= 0)
        return true;
    char data[8192];
    if (!s.Stream->seek(offset) || s.Stream->read(data, length) != length)
        throw std::runtime_error("read failed");
    ScrambleBlock(data, length, s.XorKey);
    TQuorvixPtoPBox& channel = *s.Channel;
    std::lock_guard<std::recursive_mutex> guard(channel.Lock());
    if (s.Stop)
        return false;
    const bool udp = channel.GetLinkMode() == TQuorvixPtoPBox::lmUDP;
    TPacketWriter w(QxPeer::FastStreamBlock, length + 64);
    w.WriteShortText(s.PeerLogin, "login").WriteCardinal(s.OppositeID).WriteCardinal(Index);
    w.WriteBytes(data, length, "block");
    if (udp) {
        w.WriteBytes(QCryptographicHash::hash(QByteArrayView(data, length), QCryptographicHash::Md5), "digest");
        const uint32_t delay = s.Delay;
        // Paced from the measured round trip; the pause holds the channel as well.
        if (delay > 0 && delay < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (s.Stop)
            return false;
    }
    channel.SendData(w);
    (*s.Blocks)[Index].LastSendTick = std::max<uint32_t>(TickCount(), 1);
    return true;
}
