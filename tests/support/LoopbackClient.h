#pragma once
// An engine pointed at a stand-in server on loopback, as every test and
// benchmark that logs in wants it: the server's address and port, a listening
// port picked by the system, no fixed ports 80 and 443, no reconnecting on
// its own.
#include "engine/core/QuorvixClient.h"

namespace qxloopback {

inline void PointAt(TQuorvixClient& client, int port)
{
    client.SetServerAddress(QStringLiteral("127.0.0.1"));
    client.SetServerPort(port);
    client.SetMainListenPort(0);
    client.SetUsePort80(false);
    client.SetUsePort443(false);
    client.SetAutoConnect(false);
}

}  // namespace qxloopback
