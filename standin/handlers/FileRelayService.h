#pragma once
// The messaging server's side of peer-to-peer file transfer: 0x65 asks for
// a file-relay server and 0x66 tells both users where it is; the request,
// answer, cancel and stop packets and the fast-stream offer and end that go
// through the server are relayed like chat (TRelayService).
#include <QString>
#include <cstdint>
#include <functional>

class TLoginService;
class TRelayService;
class TStandinServer;

class TFileRelayService {
public:
    // address/port: the file-relay server handed out.
    TFileRelayService(TStandinServer& server, TLoginService& login, TRelayService& relay, const QString& address,
                      uint16_t port);

    int AddressRequests() const { return fRequests; }

private:
    TLoginService& fLogin;
    QString fAddress;
    uint16_t fPort;
    int fRequests = 0;
};
