#pragma once
// The stand-in server's room voice ports: a hub is opened on demand when a
// member is given a voice port and closed when the port is taken back. Ports
// stay below 32768 (the clients read them as such); each is bound before it
// is handed out, trying other ports in the range when one is taken, so
// several servers on one machine never hand out the same port.
#include "VoiceHub.h"

#include <QHostAddress>
#include <cstdint>
#include <map>
#include <memory>

class TVoiceHubs {
public:
    explicit TVoiceHubs(QHostAddress address = QHostAddress::LocalHost) : fAddress(std::move(address)) {}

    // A new hub on a free port in [first, last]; 0 when none could be bound.
    uint16_t Open(uint16_t first, uint16_t last);
    void Close(uint16_t port);
    TVoiceHub* Hub(uint16_t port) const;
    int Count() const { return int(fHubs.size()); }

private:
    QHostAddress fAddress;
    std::map<uint16_t, std::unique_ptr<TVoiceHub>> fHubs;
    uint32_t fRandom = 0;
};
