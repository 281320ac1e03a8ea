#pragma once
// Time-outs of the socket layer. Each client, UDP socket and handshake takes a
// copy, so tests (and the engine's own timing) can shrink them per object.
struct TSocketTiming {
    // Whole direct connect (all tries together), and the connect to a proxy.
    int ConnectTimeoutMs = 15000;
    // Direct connects are tried this often, this far apart, within the time-out.
    int ConnectTries = 10;
    int ConnectRetryDelayMs = 50;
    // Each reply of a proxy (SOCKS5 method, authentication, request; HTTP reply).
    int ProxyReplyTimeoutMs = 15000;
};
