#pragma once
// The server connection's proxy as ClientConfig.XML keeps it. The engine
// copies it into its connection's proxy before connecting.
#include <QString>

struct TProxySettings {
    int Type = 0;  // 0 none, 1 SOCKS5, 2 HTTP
    QString Address;
    int Port = 0;
    QString UserName;
    QString Password;  // plain; enciphered in the file
    QString Domain;

    bool operator==(const TProxySettings&) const = default;
};
