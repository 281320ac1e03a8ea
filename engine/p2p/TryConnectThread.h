#pragma once
// One attempt of a channel to reach its peer by TCP: tries each candidate
// address and port with a fresh connection, sends the handshake and waits for
// the reply; the channel adopts the first connection that completes. It holds
// the channel shared, so the channel outlives it, and it copies everything it
// sends, so it never reads the engine.
#include "engine/core/EngineThread.h"
#include "engine/net/Proxy.h"

#include <QString>
#include <QVector>
#include <memory>
#include <mutex>

class TBlockingTCPClient;
class TQuorvixPtoPBox;

class TTryConnectThread : public TEngineThread {
public:
    explicit TTryConnectThread(const std::shared_ptr<TQuorvixPtoPBox>& box);

    QString Addresses;         // "," separated
    QVector<uint16_t> Ports;
    // Ends a connection under way: the wait for its reply stops at once.
    void DropCurrent();
    // The connection under way (the one whose reply the channel adopts).
    std::shared_ptr<TBlockingTCPClient> Current();

protected:
    void Execute() override;

private:
    bool TryOne(const QString& address, uint16_t port);
    std::shared_ptr<TQuorvixPtoPBox> fBox;
    QByteArray fHandshakeLogin;
    QString fOwnLogin, fExponent, fModulus;
    TProxyType fProxyType = ptNone;
    QString fProxyAddress, fProxyUser, fProxyPassword, fProxyDomain;
    int fProxyPort = 0;
    uint32_t fWaitStep = 10;
    int fWaitSteps = 600;
    int fConnectTimeout = 15000;
    std::mutex fCurrentLock;
    std::shared_ptr<TBlockingTCPClient> fCurrent;
};
