#pragma once
// Opening a TCP socket through a proxy: SOCKS5 (with user/password
// authentication) and an HTTP CONNECT tunnel (Basic or NTLM). Each routine
// returns a connected socket that the caller owns, or raises TSocketException
// after closing whatever it opened. Replies are read by their length with a
// time-out, so a reply split over several reads is fine and a silent proxy
// cannot hang the caller.
#include "engine/net/SocketTiming.h"
#include <QByteArray>
#include <QString>
#include <cstdint>

enum TSocks5Command { scConnect = 0, scUdpAssociate = 1, scBind = 2 };

// An IPv4 socket address, both parts in host order.
struct TSockAddress {
    uint32_t Address = 0;
    uint16_t Port = 0;
};

struct TProxiedSocket {
    int Socket = -1;
    // Bytes of the target that came in with the proxy's last reply; they
    // belong to the connection and are handed to its reader first.
    QByteArray Pending;
};

// The SOCKS5 reply text for a reply code (9 and above: "未知错误").
QString Socks5ReplyText(int code);

TProxiedSocket Socks5Connect(const QString& TargetHost, int TargetPort, const QString& ProxyAddress,
                             int ProxyPort, const QString& Username, const QString& Password,
                             TSocks5Command Command, TSockAddress& BoundAddress,
                             const TSocketTiming& Timing = TSocketTiming());

TProxiedSocket HttpConnectTunnel(const QString& TargetHost, int TargetPort, const QString& ProxyAddress,
                                 int ProxyPort, const QString& Username, const QString& Password,
                                 const QString& Domain, const TSocketTiming& Timing = TSocketTiming());
