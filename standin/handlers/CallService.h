#pragma once
// Signalling of one-to-one voice and video calls: request, response, cancel,
// stop and connected go from one logged-in user to the contact named in the
// packet's first field, which the addressee receives as the sender's login.
// The voice and video data of a call whose channel runs on the relay travel
// with the peer packets (TRelayService). A call packet for a user who is not
// online is dropped: the caller's request then simply goes unanswered.
#include <QHash>
#include <cstdint>
#include <vector>

class TLoginService;
class TPacketReader;
class TStandinServer;
class TStandinSession;

class TCallService {
public:
    TCallService(TStandinServer& server, TLoginService& login);

    static const std::vector<uint8_t>& SignallingCodes();
    // Packets of a command relayed so far (tests wait on it).
    int Relayed(uint8_t code) const { return fRelayed.value(code); }

private:
    void Relay(TStandinSession& from, uint8_t code, TPacketReader& body);

    TStandinServer& fServer;
    TLoginService& fLogin;
    QHash<uint8_t, int> fRelayed;
};
