#pragma once
// The stand-in server's side of one-to-one chat: relays what clients send
// each other (TRelayService), keeps chat messages for a user who is offline
// in the account store's database and delivers them once that user has
// logged in and loaded the friend list, and runs the UDP port that tells
// clients their public endpoint (announced at login).
#include "standin/handlers/RelayService.h"
#include "standin/store/OfflineMessageStore.h"
#include "standin/udp/UdpEchoService.h"

class TAccountStore;
class TLoginService;
class TStandinServer;

class TChatService {
public:
    TChatService(TStandinServer& server, TLoginService& login, TAccountStore& store);

    TRelayService& Relay() { return fRelay; }
    TOfflineMessageStore& OfflineMessages() { return fOffline; }
    TUdpEchoService& UdpEcho() { return fUdp; }

    // A demo account the server answers for: each chat message to it is
    // acknowledged and its text sent back from that account; others see it online.
    void SetEchoAccount(const QString& login);
    const QString& EchoAccount() const { return fEcho; }

private:
    void DeliverOffline(TStandinSession& session);
    void Echo(const TRelayedPacket& packet);
    QString fEcho;
    uint32_t fEchoId = 0;
    TStandinServer& fServer;
    TLoginService& fLogin;
    TAccountStore& fStore;
    TRelayService fRelay;
    TOfflineMessageStore fOffline;
    TUdpEchoService fUdp;
};
