#pragma once
// Relay of the packets two clients exchange through the server: each names
// its addressee in its first field (a short login), and the server delivers
// it to that user's connection with the field rewritten to the sender's
// login. A packet for a user who is not online goes to OnAddresseeOffline
// (chat messages are kept for the next login) or is dropped. For fault tests
// relayed frames of a command can be dropped, delayed or duplicated.
#include <QHash>
#include <QString>
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

class TLoginService;
class TPacketReader;
class TStandinServer;
class TStandinSession;

enum class TRelayFault { None, Drop, Delay, Duplicate };

// One relayed packet as the addressee receives it.
struct TRelayedPacket {
    uint8_t Code = 0;
    QString Sender;
    QByteArray Rest;  // the body behind the login field
};

class TRelayService {
public:
    TRelayService(TStandinServer& server, TLoginService& login);

    // The commands relayed by their first login field.
    static const std::vector<uint8_t>& RelayedCodes();

    void SetFault(uint8_t code, TRelayFault fault, int delayMs = 0);
    void ClearFaults();
    // Frames of a command taken from clients / handed to an addressee.
    int Seen(uint8_t code) const { return fSeen.value(code); }
    int Delivered(uint8_t code) const { return fDelivered.value(code); }

    // A packet whose addressee is not online.
    std::function<void(const QString& addressee, const TRelayedPacket& packet)> OnAddresseeOffline;

    // Relays one packet from a logged-in session.
    void Relay(TStandinSession& from, uint8_t code, TPacketReader& body);
    // Hands a packet to a session (no faults applied).
    static void Deliver(TStandinSession& to, const TRelayedPacket& packet);

private:
    struct Fault {
        TRelayFault Kind = TRelayFault::None;
        int DelayMs = 0;
    };
    TStandinServer& fServer;
    TLoginService& fLogin;
    QHash<uint8_t, Fault> fFaults;
    QHash<uint8_t, int> fSeen;
    QHash<uint8_t, int> fDelivered;
};
