/*
 * Setters for TProxy store a value and call Changed, which passes this object to OnChange, only
 * when the value differs from the stored one. Assign writes the fields directly, so listeners hear
 * nothing of a copy.
 */
#include "engine/net/Proxy.h"

#include "engine/net/SocketException.h"

void TProxy::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TProxy::SetProxyType(TProxyType Value)
{
    if (Value == FProxyType)
        return;
    FProxyType = Value;
    Changed();
}

void TProxy::SetAddress(const QString& Value)
{
    if (Value == FAddress)
        return;
    FAddress = Value;
    Changed();
}

void TProxy::SetPort(int Value)
{
    if (Value == FPort)
        return;
    // Checked after the equality test, so only a changed port is validated; a rejected port leaves
    // FPort and listeners untouched.
    if (Value < 0 || Value > 65535)
        throw TSocketException(QStringLiteral("端口号必须为0-65535之间的数值"));
    FPort = Value;
    Changed();
}

void TProxy::SetUsername(const QString& Value)
{
    if (Value == FUsername)
        return;
    FUsername = Value;
    Changed();
}

void TProxy::SetPassword(const QString& Value)
{
    if (Value == FPassword)
        return;
    FPassword = Value;
    Changed();
}

void TProxy::SetDomain(const QString& Value)
{
    if (Value == FDomain)
        return;
    FDomain = Value;
    Changed();
}

void TProxy::Assign(const TProxy& Source)
{
    FProxyType = Source.FProxyType;
    FAddress = Source.FAddress;
    FPort = Source.FPort;
    FUsername = Source.FUsername;
    FPassword = Source.FPassword;
    FDomain = Source.FDomain;
}
