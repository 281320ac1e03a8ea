#pragma once
// The supervision of an established session: once a round it sends the
// heartbeat when we have been silent, declares the connection dead when the
// server has been, switches the automatic busy/leave states and gives up
// messages that stayed unacknowledged. Each step runs on the main thread.
#include "engine/core/EngineThread.h"

#include <QPoint>
#include <atomic>
#include <cstdint>

class TQuorvixClient;

class TCheckStatesThread : public TEngineThread {
public:
    explicit TCheckStatesThread(TQuorvixClient* engine);

    uint32_t LastActivityTick;  // main thread only
    QPoint LastCursorPos;       // main thread only
    // Refreshed by every frame from the server and by the heartbeat reply.
    std::atomic<uint32_t> LastReceiveTick;
    int Rounds() const { return fRounds; }

protected:
    void Execute() override;

private:
    TQuorvixClient* fEngine;
    std::atomic<int> fRounds{0};
};
