#pragma once
// The fast-stream sender's thread: keeps sending the unacknowledged blocks
// that its credit allows, resends a block only once it has been out longer
// than the resend age, and ends when every block is acknowledged or it is
// told to stop. It owns what it reads (the shared send state), so it runs
// detached.
#include "BlockReadAhead.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

struct TFastStreamSendState;

class TSendStreamThread {
public:
    // Starts the detached thread; Credit starts at State->MaxCredit.
    static void Start(std::shared_ptr<TFastStreamSendState> State);

private:
    explicit TSendStreamThread(std::shared_ptr<TFastStreamSendState> State) : fState(std::move(State)) {}
    void Execute();
public:
    // Blocks sent in one go: one write on a stream link, one system call for
    // as many datagrams on a datagram link. Fewer system calls, same frames.
    static constexpr size_t MaxBatch = 32;
    // The source is read this much at a time ahead of the blocks being sent.
    static constexpr int64_t ReadAhead = 128 * 1024;
    // A pause this long or longer is not a pace (an unset round trip).
    static constexpr uint32_t MaxDelay = 30000;

private:
    // Sends the blocks; false when the thread was told to stop.
    bool SendBlocks(const std::vector<uint32_t>& Indexes);

    std::shared_ptr<TFastStreamSendState> fState;
    QByteArray fPrefix;  // the frame up to the block index
    QByteArray fFrames;
    std::vector<qsizetype> fFrameStarts;
    std::vector<QByteArrayView> fDatagrams;
    std::unique_ptr<TBlockReadAhead> fSource;
};
