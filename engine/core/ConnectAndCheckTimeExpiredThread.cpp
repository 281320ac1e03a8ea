/*
 * Connects from this worker thread, then polls the engine's connection and pending-result state
 * directly every ConnectPollInterval until ConnectTimeout. A connect exception, a dropped
 * connection and a timeout each reach ReportConnectFailure through Synchronize. A stop request or
 * an arrived result ends the thread without a report.
 */
#include "ConnectAndCheckTimeExpiredThread.h"

#include "engine/core/QuorvixClient.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/protocol/QuorvixException.h"
#include "platform/TickCount.h"

void TConnectAndCheckTimeExpiredThread::Execute()
{
    try {
        fEngine->ConnectServer();
        // The login sends several small requests in a row: without this each
        // waits for the server's delayed acknowledgement of the one before.
        fEngine->ServerConnection().SetNoDelay(true);
    } catch (const std::exception& e) {
        Error = ExceptionMessage(e);
        Report();
        return;
    }
    const Timing& times = fEngine->Times();
    const uint32_t start = TickCount();
    bool timedOut = false;
    while (fEngine->Connected()) {
        // The timeout counts from after the connect, so time spent connecting is not charged to
        // it.
        if (TickElapsed(start, TickCount()) >= times.ConnectTimeout) {
            timedOut = true;
            break;
        }
        if (Terminated())
            return;
        if (!fEngine->LoginOrRegistrationPending())
            return;  // the result came
        Sleep(times.ConnectPollInterval);
    }
    // A thread told to stop reports nothing, even when it timed out.
    if (Terminated())
        return;
    // The connection is closed on the main thread, and only if it is still up, since the drop case
    // reaches here already disconnected.
    Synchronize([this] {
        if (fEngine->Connected())
            fEngine->DisconnectServer();
    });
    Error = timedOut ? QStringLiteral("等待服务器响应超时") : QStringLiteral("连接已断开");
    Report();
}

void TConnectAndCheckTimeExpiredThread::Report()
{
    // Error is set before this call, and ReportConnectFailure receives it inside an
    // EQuorvixException together with this thread.
    Synchronize([this] { fEngine->ReportConnectFailure(this, EQuorvixException(Error)); });
}
