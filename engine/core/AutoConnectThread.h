#pragma once
// Logs in again after the server connection was lost during a session: counts
// AutoConnectInterval seconds down (reported through OnReConnectExecute),
// then calls ReLogin, at most AutoConnectTimes times.
#include "engine/core/EngineThread.h"

#include <atomic>

class TQuorvixClient;

class TAutoConnectThread : public TEngineThread {
public:
    explicit TAutoConnectThread(TQuorvixClient* engine) : fEngine(engine) {}
    std::atomic<int> ElapsedSeconds{0};
    std::atomic<int> Tries{0};
    // Main thread: raises OnReConnectExecute with the seconds left, unless
    // this thread was told to terminate or a connect thread runs.
    void ReportCountdown();

protected:
    void Execute() override;

private:
    TQuorvixClient* fEngine;
};
