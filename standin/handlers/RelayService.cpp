/*
 * Relays peer commands between logged-in users. Each relayed code gets a handler that checks the
 * sender is the live session of its login and reads the addressee. It then forwards the remaining
 * bytes behind the sender's login through Deliver. Faults set per command by SetFault can drop,
 * delay or duplicate a delivery. fSeen and fDelivered count the frames taken and handed on.
 */
#include "RelayService.h"

#include "LoginService.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"

#include <QPointer>
#include <QTimer>

TRelayService::TRelayService(TStandinServer& server, TLoginService& login) : fServer(server), fLogin(login)
{
    for (uint8_t code : RelayedCodes())
        fServer.SetHandler(code, [this, code](TStandinSession& s, TPacketReader& b) { Relay(s, code, b); });
}

const std::vector<uint8_t>& TRelayService::RelayedCodes()
{
    static const std::vector<uint8_t> codes = {
        QxPeer::ConnectRequest, QxPeer::UDPOffer, QxPeer::PunchRequest, QxPeer::UDPConfirm,
        QxPeer::ChatMessage, QxPeer::ChatAck, QxPeer::FaceRequest, QxPeer::Inputting, QxPeer::ShakeWindow,
        // streams, voice and video on a channel that runs on the relay
        QxPeer::FastStreamBlock, QxPeer::FastStreamAck, QxPeer::VoiceData, QxPeer::VideoFragment, QxPeer::VideoAck,
    };
    return codes;
}

void TRelayService::SetFault(uint8_t code, TRelayFault fault, int delayMs) { fFaults.insert(code, Fault{fault, delayMs}); }

void TRelayService::ClearFaults() { fFaults.clear(); }

void TRelayService::Deliver(TStandinSession& to, const TRelayedPacket& packet)
{
    TPacketWriter w(packet.Code, int(packet.Rest.size()) + 32);
    w.WriteShortText(packet.Sender, "login").WriteBytes(packet.Rest, "body");
    to.Send(w);
}

void TRelayService::Relay(TStandinSession& from, uint8_t code, TPacketReader& body)
{
    // Only a logged-in user can send through the server, and always as himself.
    if (from.LoginName.isEmpty() || fLogin.OnlineSession(from.LoginName) != &from)
        return;
    // Counted before the addressee is looked up, so Seen includes frames that are never delivered.
    ++fSeen[code];
    const QString addressee = body.ReadShortText();
    TRelayedPacket packet{code, from.LoginName, body.ReadBytesToEnd()};
    TStandinSession* to = fLogin.OnlineSession(addressee);
    // Offline addressees bypass the faults: the packet goes to OnAddresseeOffline when it is set,
    // and otherwise nothing is sent.
    if (!to || !to->IsOpen()) {
        if (OnAddresseeOffline)
            OnAddresseeOffline(addressee, packet);
        return;
    }
    // A code without a fault reads a default Fault, whose kind is None.
    const Fault fault = fFaults.value(code);
    switch (fault.Kind) {
    case TRelayFault::Drop:
        return;
    case TRelayFault::Delay: {
        QPointer<TStandinSession> target(to);
        // The packet is copied into the timer and the target held by QPointer; delivery and its
        // count happen only if the session still exists and is open when the delay ends.
        QTimer::singleShot(fault.DelayMs, &fServer, [this, target, packet] {
            if (target && target->IsOpen()) {
                Deliver(*target, packet);
                ++fDelivered[packet.Code];
            }
        });
        return;
    }
    case TRelayFault::Duplicate:
        // Duplicate delivers here and falls through to the delivery below, so the addressee gets
        // the frame twice and Delivered rises by 2.
        Deliver(*to, packet);
        ++fDelivered[code];
        break;
    case TRelayFault::None:
        break;
    }
    Deliver(*to, packet);
    ++fDelivered[code];
}
