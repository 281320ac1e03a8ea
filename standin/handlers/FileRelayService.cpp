/*
 * Registers the handler that answers a request for the file-relay server and hands six peer file
 * and stream commands to the relay service. The handler answers only the live session of a
 * logged-in user. The reply carries the configured address and port plus both logins, and the same
 * frame also goes to the named peer.
 */
#include "FileRelayService.h"

#include "LoginService.h"
#include "RelayService.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"

TFileRelayService::TFileRelayService(TStandinServer& server, TLoginService& login, TRelayService& relay,
                                     const QString& address, uint16_t port)
    : fLogin(login), fAddress(address), fPort(port)
{
    server.SetHandler(QxCmd::SendFileRequest, [this](TStandinSession& s, TPacketReader& b) {
        if (s.LoginName.isEmpty() || fLogin.OnlineSession(s.LoginName) != &s)
            return;
        ++fRequests;
        const QString peer = b.ReadShortText();
        TPacketWriter w(QxCmd::SendFileRequestReply);
        w.WriteShortText(fAddress, "address").WriteWord(fPort, "port");
        w.WriteShortText(s.LoginName, "login A").WriteShortText(peer, "login B");
        // Both hear it before the request that follows on this connection.
        s.Send(w);
        // The peer copy is skipped when the peer is offline, is the asker itself or has a closed
        // session; the asker's own copy went out regardless.
        if (TStandinSession* to = fLogin.OnlineSession(peer); to && to != &s && to->IsOpen())
            to->Send(w);
    });
    for (uint8_t code : {QxCmd::PeerToPeerFileOffer, QxCmd::PeerToPeerFileAnswer, QxCmd::PeerToPeerFileCancel,
                         QxCmd::PeerToPeerFileStop, QxCmd::FastStreamOffer, QxCmd::FastStreamEnd})
        server.SetHandler(code, [&relay, code](TStandinSession& s, TPacketReader& b) { relay.Relay(s, code, b); });
}
