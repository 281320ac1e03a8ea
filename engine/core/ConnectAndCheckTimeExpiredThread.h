#pragma once
// The connect thread of a login or registration: connects the server
// connection, then bounds the wait for the result. A connect error, a
// connection that goes down and a result that does not come in time are
// reported on the main thread; a finished login or registration ends it
// silently.
#include "engine/core/EngineThread.h"

#include <QString>

class TQuorvixClient;

class TConnectAndCheckTimeExpiredThread : public TEngineThread {
public:
    explicit TConnectAndCheckTimeExpiredThread(TQuorvixClient* engine) : fEngine(engine) {}
    // The failure reported (empty while there is none).
    QString Error;

protected:
    void Execute() override;

private:
    void Report();
    TQuorvixClient* fEngine;
};
