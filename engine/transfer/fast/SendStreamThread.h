#pragma once
// The fast-stream sender's thread: keeps sending the unacknowledged blocks
// that its credit allows, resends a block only once it has been out longer
// than the resend age, and ends when every block is acknowledged or it is
// told to stop. It owns what it reads (the shared send state), so it runs
// detached.
#include <memory>

struct TFastStreamSendState;

class TSendStreamThread {
public:
    // Starts the detached thread; Credit starts at State->MaxCredit.
    static void Start(std::shared_ptr<TFastStreamSendState> State);

private:
    explicit TSendStreamThread(std::shared_ptr<TFastStreamSendState> State) : fState(std::move(State)) {}
    void Execute();
    // False when the thread was told to stop.
    bool SendBlock(uint32_t Index);

    std::shared_ptr<TFastStreamSendState> fState;
};
