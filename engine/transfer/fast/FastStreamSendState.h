#pragma once
// What a fast-stream sender shares with its sending thread: the block table,
// the source, the channel and the send credit. The thread holds it by a
// shared pointer, so a transmitter that stops need not wait for the thread.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class QFile;
class TQuorvixPtoPBox;

struct TFastStreamBlock {
    std::atomic<uint8_t> Acknowledged{0};  // sender: acknowledged; receiver: received
    std::atomic<uint8_t> Written{0};       // receiver: on disk
    std::atomic<uint32_t> LastSendTick{0}; // sender: 0 = never sent
};

using TFastStreamBlocks = std::vector<TFastStreamBlock>;

struct TFastStreamSendState {
    TFastStreamSendState();
    ~TFastStreamSendState();

    std::unique_ptr<QFile> Stream;
    std::shared_ptr<TQuorvixPtoPBox> Channel;
    std::shared_ptr<TFastStreamBlocks> Blocks;
    QString PeerLogin;
    uint32_t OppositeID = 0;
    uint16_t BlockSize = 0;
    int64_t Size = 0;
    uint8_t XorKey = 1;
    uint32_t ResendAge = 5000;

    // Credit: sendings allowed before more acknowledgements come; never above MaxCredit.
    void AddCredit();
    // Waits up to ms for WakeCredit credit or a stop; true when there is any credit.
    bool WaitCredit(int ms);
    bool TakeCredit();
    int Credit() const;

    std::atomic<uint32_t> Delay{100};
    std::atomic<bool> Stop{false};
    std::atomic<bool> Finished{false};
    std::atomic<uint32_t> DuplicateSends{0};
    int MaxCredit = 5;
    // The credit that wakes a waiting sender (set before the thread starts).
    std::atomic<int> WakeCredit{1};

private:
    mutable std::mutex fCreditLock;
    std::condition_variable fCreditChanged;
    int fCredit = 0;
};

// XORs the bytes at d - 1, d - 3, ... down to 0 or 1 with the key; the same
// call undoes it.
void ScrambleBlock(char* Data, int Length, uint8_t Key);
