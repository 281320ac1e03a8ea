#include "ChatService.h"

#include "LoginService.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/DayTime.h"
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
        if (!fEcho.isEmpty() && addressee.compare(fEcho, Qt::CaseInsensitive) == 0) {
            if (packet.Code == QxCmd::ChatMessage)
                Echo(packet);
            return;
        }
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

void TChatService::SetEchoAccount(const QString& login)
{
    fEcho = login;
    fLogin.SetAnsweredAccount(login);
}

void TChatService::Echo(const TRelayedPacket& packet)
{
    TStandinSession* sender = fLogin.OnlineSession(packet.Sender);
    if (!sender || !sender->IsOpen())
        return;
    uint32_t id = 0;
    QString font, text;
    try {
        TPacketReader r(packet.Rest, packet.Code);
        r.ReadShortText();  // the sender's own claim
        id = r.ReadCardinal();
        r.ReadTime();
        font = r.ReadShortText();
        text = r.ReadLongText();
    } catch (const std::exception&) {
        return;  // a short frame gets no answer
    }
    // Frames without their three header bytes are what the relay hands on.
    auto body = [](const TPacketWriter& w) { return w.Frame().mid(3); };
    TPacketWriter ack(QxCmd::ChatMessageAcknowledgement, 32);
    ack.WriteShortText(packet.Sender, "login").WriteCardinal(id);
    TRelayService::Deliver(*sender, {QxCmd::ChatMessageAcknowledgement, fEcho, body(ack)});
    TPacketWriter reply(QxCmd::ChatMessage, 64 + int(text.size()) * 2);
    reply.WriteShortText(fEcho, "sender").WriteCardinal(++fEchoId).WriteTime(NowDays());
    reply.WriteShortText(font, "font").WriteLongText(text, "text");
    TRelayService::Deliver(*sender, {QxCmd::ChatMessage, fEcho, body(reply)});
}
