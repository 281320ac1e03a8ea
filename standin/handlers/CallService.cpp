/*
 * Registers one server handler per call-signalling code. Each handler forwards its packet through
 * TRelayService to the addressee's online session, with the addressee field replaced by the
 * sender's login, and counts each forwarded packet per code.
 */
#include "CallService.h"

#include "LoginService.h"
#include "RelayService.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"

TCallService::TCallService(TStandinServer& server, TLoginService& login) : fServer(server), fLogin(login)
{
    for (uint8_t code : SignallingCodes())
        fServer.SetHandler(code, [this, code](TStandinSession& s, TPacketReader& b) { Relay(s, code, b); });
}

const std::vector<uint8_t>& TCallService::SignallingCodes()
{
    static const std::vector<uint8_t> codes = {
        QxCmd::VoiceRequest, QxCmd::VoiceResponse, QxCmd::VoiceRequestCancelled, QxCmd::VoiceStopped,
        QxCmd::VoiceConnected, QxCmd::VideoRequest, QxCmd::VideoResponse, QxCmd::VideoRequestCancelled,
        QxCmd::VideoStopped, QxCmd::VideoConnected,
    };
    return codes;
}

void TCallService::Relay(TStandinSession& from, uint8_t code, TPacketReader& body)
{
    // Only a logged-in user calls, and always as himself.
    if (from.LoginName.isEmpty() || fLogin.OnlineSession(from.LoginName) != &from)
        return;
    // The first field names the addressee and the rest of the body is passed on unchanged. A
    // packet for an absent or closed addressee is dropped and is not counted.
    const QString addressee = body.ReadShortText();
    TStandinSession* to = fLogin.OnlineSession(addressee);
    if (!to || !to->IsOpen())
        return;
    TRelayService::Deliver(*to, TRelayedPacket{code, from.LoginName, body.ReadBytesToEnd()});
    ++fRelayed[code];
}
