#pragma once
// Proxy settings of one connection.
#include <QString>
#include <functional>

enum TProxyType { ptNone = 0, ptSocks5 = 1, ptHttp = 2 };

class TProxy {
public:
    using TNotifyEvent = std::function<void(TProxy* Sender)>;

    TProxy() = default;

    TProxyType ProxyType() const { return FProxyType; }
    const QString& Address() const { return FAddress; }
    int Port() const { return FPort; }
    const QString& Username() const { return FUsername; }
    const QString& Password() const { return FPassword; }
    const QString& Domain() const { return FDomain; }

    // Each setter stores the value and fires OnChange only when it differs
    // (texts compared exactly). SetPort refuses values outside 0..65535 with
    // TSocketException "端口号必须为0-65535之间的数值" and keeps the old port.
    void SetProxyType(TProxyType Value);
    void SetAddress(const QString& Value);
    void SetPort(int Value);
    void SetUsername(const QString& Value);
    void SetPassword(const QString& Value);
    void SetDomain(const QString& Value);

    // Copies the six settings from Source without firing OnChange.
    void Assign(const TProxy& Source);

    TNotifyEvent OnChange;

private:
    void Changed();

    TProxyType FProxyType = ptNone;
    QString FAddress;
    int FPort = 0;
    QString FUsername;
    QString FPassword;
    QString FDomain;
};
