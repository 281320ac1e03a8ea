#pragma once
// An engine pointed at a stand-in server on loopback, as every test and
// benchmark that logs in wants it: the server's address and port, a listening
// port picked by the system, no fixed ports 80 and 443, no reconnecting on
// its own.
#include "engine/core/QuorvixClient.h"
#include "tests/support/TestSupport.h"

namespace qxloopback {

// Short waits and quick reconnects, so that login, supervision and
// reconnection run in moments. The two give-up rules stay long: on a loaded
// machine a test process can lose the CPU for a second, and a session given
// up then would lose the test its frames. A test of a give-up rule sets the
// short value it needs itself (SilentServerTiming()).
inline Timing FastTiming()
{
    Timing t;
    t.ConnectTimeout = 15000;
    t.HeartbeatInterval = 150;
    t.ReceiveTimeout = 30000;
    t.SupervisionRoundPause = 30;
    t.SupervisionStepPause = 5;
    t.ReconnectCountdownStep = 40;
    t.ReconnectConnectWaitStep = 10;
    return t;
}

// The give-up rules short, for the tests of the rules themselves: a server
// kept silent is taken for dead in moments.
inline Timing SilentServerTiming()
{
    Timing t = FastTiming();
    t.ConnectTimeout = 2000;
    t.ReceiveTimeout = 800;
    return t;
}

// For engines that talk to each other: direct connections, probes and
// handshakes tried briefly, box and message ids retried at once.
inline Timing ChatTiming()
{
    Timing t;
    t.ConnectTimeout = FastTiming().ConnectTimeout;
    t.SupervisionRoundPause = 10;
    t.SupervisionStepPause = 1;
    t.ProbePause = 5;
    t.UDPHelloPause = 1;
    t.HandshakeWaitStep = 5;
    t.HandshakeWaitSteps = 1000;
    t.PeerConnectTimeout = 2000;
    t.BoxIdRetryDelay = 1;
    t.MessageIDRetryDelay = 1;
    return t;
}

inline void PointAt(TQuorvixClient& client, int port)
{
    client.SetServerAddress(QStringLiteral("127.0.0.1"));
    client.SetServerPort(port);
    client.SetMainListenPort(0);
    client.SetUsePort80(false);
    client.SetUsePort443(false);
    client.SetAutoConnect(false);
}

// Logs the engine in and waits until its friend list is in, reading the
// engine's state rather than taking over an event a window may own.
inline bool LogIn(TQuorvixClient& client, const QString& login, const QString& password, int timeoutMs = 10000)
{
    client.Login(login, password, 1, QString(), false);
    return qxtest::WaitFor([&client] { return client.IsLoggedIn() && client.LoginedUser() != nullptr; }, timeoutMs);
}

}  // namespace qxloopback
