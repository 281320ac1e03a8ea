#include "AutoConnectThread.h"

#include "engine/core/QuorvixClient.h"
#include "platform/TickCount.h"

void TAutoConnectThread::ReportCountdown()
{
    if (Terminated() || fEngine->HasConnectThread())
        return;
    fEngine->DoReConnectExecute(fEngine->AutoConnectInterval() - ElapsedSeconds);
}

void TAutoConnectThread::Execute()
{
    ElapsedSeconds = 0;
    Tries = 0;
    try {
        const Timing& times = fEngine->Times();
        for (;;) {
            // What the loop needs of the engine, read on the main thread.
            bool replaced = false, back = false, connecting = false;
            int interval = 0, maxTries = 0;
            auto look = [&] {
                replaced = fEngine->AutoConnectThreadRef().get() != this;
                // Connected with the login still waiting for its result is
                // an attempt under way (perhaps to a server that stays
                // silent), not the session back.
                back = fEngine->Connected() && fEngine->LoggedIn() && !fEngine->LoginOrRegistrationPending();
                connecting = fEngine->HasConnectThread();
                interval = fEngine->AutoConnectInterval();
                maxTries = fEngine->AutoConnectTimes();
            };
            if (!Synchronize(look))
                return;
            if (Tries >= maxTries || replaced || back)
                break;
            if (connecting) {
                const uint32_t waitStart = TickCount();
                while (connecting) {
                    ElapsedSeconds = 0;
                    if (!Sleep(times.ReconnectConnectWaitStep))
                        return;
                    if (TickElapsed(waitStart, TickCount()) > times.ReconnectConnectAbandon) {
                        // A connect thread that hangs is given up.
                        Synchronize([this] { fEngine->AbandonConnectThread(); });
                        break;
                    }
                    if (!Synchronize([&] { connecting = fEngine->HasConnectThread(); }))
                        return;
                }
            }
            if (ElapsedSeconds >= interval) {
                ElapsedSeconds = 0;
                ++Tries;
                if (!Synchronize([this] {
                        if (!fEngine->HasConnectThread())
                            fEngine->ReLogin();
                    }))
                    return;
            }
            if (!Synchronize([this] { ReportCountdown(); }))
                return;
            ++ElapsedSeconds;
            if (!Sleep(times.ReconnectCountdownStep))
                return;
        }
    } catch (...) {
        // A refused ReLogin (or any failure) ends the reconnection: the
        // session is over unless the connection is back.
        Synchronize([this] { fEngine->AutoConnectGaveUp(); });
    }
}
