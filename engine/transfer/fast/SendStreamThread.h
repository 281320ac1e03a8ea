#pragma once
// The fast-stream sender's thread: keeps sending the unacknowledged blocks
// that its credit allows, resends a block only once it has been out longer
// than the resend age, and ends when every block is acknowledged or it is
// told to stop. It owns what it reads (the shared send state), so it runs
// detached.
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
    // Blocks sent in one write on a stream link: fewer system calls, same frames.
    static constexpr size_t MaxBatch = 16;

    // Sends the blocks in one write; false when the thread was told to stop.
    bool SendBlocks(const std::vector<uint32_t>& Indexes);

    std::shared_ptr<TFastStreamSendState> fState;
    QByteArray fPrefix;  // the frame up to the block index
    QByteArray fFrames;
};
