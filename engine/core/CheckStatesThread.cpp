/*
 * Runs the supervision rounds of a session on a worker thread. Each round sleeps, then asks on the
 * main thread whether this is still the engine's supervision thread and the session is still
 * connected and logged in; otherwise the thread ends. The steps then run one at a time on the main
 * thread, with a pause between them. Every tenth round also checks pending messages and frees idle
 * transmitters.
 */
#include "CheckStatesThread.h"

#include "engine/core/QuorvixClient.h"
#include "platform/TickCount.h"

TCheckStatesThread::TCheckStatesThread(TQuorvixClient* engine) : fEngine(engine)
{
    // Both ticks start when the thread is created, so the first heartbeat check measures silence
    // from then rather than from zero.
    LastActivityTick = TickCount();
    LastReceiveTick = TickCount();
}

void TCheckStatesThread::Execute()
{
    const Timing& times = fEngine->Times();
    int round = 0;
    while (!Terminated()) {
        if (!Sleep(times.SupervisionRoundPause))
            return;
        bool goOn = false;
        if (!Synchronize([&] {
                goOn = fEngine->CheckStatesThreadRef().get() == this && fEngine->Connected() &&
                       fEngine->LoggedIn();
            }))
            return;
        if (!goOn)
            return;
        // round runs 1..59 then 0. checkPending holds at 10, 20, 30, 40, 50 and 0, which is every
        // tenth round.
        round = (round + 1) % 60;
        const bool checkPending = round % 10 == 0;
        const std::function<void()> steps[] = {
            [this] { fEngine->CheckHeartbeat(*this); },
            [this] { fEngine->CheckAutoState(*this); },
            [this] { fEngine->KeepPeerChannelsAlive(); },
            checkPending ? std::function<void()>([this] { fEngine->CheckPendingMessages(); })
                         : std::function<void()>(),
            checkPending ? std::function<void()>([this] { fEngine->FreeIdleTransmitters(); }) : std::function<void()>(),
        };
        for (const auto& step : steps) {
            // An empty function marks a step skipped this round.
            if (!step)
                continue;
            try {
                if (!Synchronize(step))
                    return;
            } catch (...) {
                // A failing step loses only itself for this round.
            }
            if (Terminated() || !Sleep(times.SupervisionStepPause))
                return;
        }
        ++fRounds;
    }
}
