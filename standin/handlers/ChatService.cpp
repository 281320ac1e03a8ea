#include "ChatService.h"

#include "LoginService.h"
#include "engine/protocol/CommandCodes.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/store/AccountStore.h"

TChatService::TChatService(TStandinServer& server, TLoginService& login, TAccountStore& store)
    : fServer(server), fLogin(login), fStore(store), fRelay(server, login), fOffline(store)
{
    if (fUdp.Bind(0))
        fLogin.UdpPort = fUdp.Port();
    else
        qCWarning(lcStandin) << "UDP port could not be bound; clients negotiate TCP only";
    fRelay.OnAddresseeOffline = [this](const QString& addressee, const TRelayedPacket& packet) {
        // Only chat messages wait, and only for an account that exists.
        if (packet.Code == QxCmd::ChatMessage && fStore.FindAccount(addressee))
            fOffline.Add(addressee, packet);
    };
    // The blacklist answer follows the friend list: from then on the client
    // knows its contacts, and a waiting message finds its sender among them.
    fLogin.WhenContactsLoaded([this](TStandinSession& session) { DeliverOffline(session); });
}

void TChatService::DeliverOffline(TStandinSession& session)
{
    if (session.LoginName.isEmpty() || fLogin.OnlineSession(session.LoginName) != &session)
        return;
    // Each leaves the store only once it is handed to the session, so a
    // connection lost halfway keeps the rest for the next login.
    for (const auto& waiting : fOffline.WaitingFor(session.LoginName)) {
        if (!session.IsOpen())
            return;
        TRelayService::Deliver(session, waiting.Packet);
        fOffline.Remove(waiting.Seq);
    }
}
