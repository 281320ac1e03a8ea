// TQuorvixClient: one-to-one chat — receiving messages, acknowledgements,
// typing notices and nudges from the server or a peer link, face requests,
// custom messages, the retries of unacknowledged messages, and the engine's
// side of the peer-to-peer channels.
#include "QuorvixClient.h"

#include "engine/model/ContactModel.h"
#include "engine/model/PlausibleLogin.h"
#include "engine/model/QuorvixUser.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "platform/TickCount.h"

#include <QtDebug>

namespace {

constexpr int kFaceMD5Length = 32;

// The record of a login in the engine's lists, without making one.
std::shared_ptr<TQuorvixUser> FindUserRecord(TContactModel& model, const QString& login)
{
    for (const TKeyedList<TQuorvixUser>* list : {&model.Friends, &model.Blacklist, &model.Strangers, &model.OtherUsers})
        if (auto user = list->Find(login))
            return user;
    return nullptr;
}

// A live channel of the engine to the login, or null.
std::shared_ptr<TQuorvixPtoPBox> ExistingChannel(TQuorvixClient& client, const QString& login)
{
    if (const auto user = FindUserRecord(client.Model(), login))
        if (user->PtoPBox && !user->PtoPBox->Destroying())
            return user->PtoPBox;
    for (const auto& entry : client.PtoPBoxes)
        if (entry.Object->PeerLogin.compare(login, Qt::CaseInsensitive) == 0 && !entry.Object->Destroying())
            return entry.Object;
    return nullptr;
}

}  // namespace

void TQuorvixClient::InstallChatHandlers()
{
    fDispatcher.SetHandler(QxCmd::ChatMessage, [this](TPacketReader& b) { ProcessChatMessage(b, this, true); });
    fDispatcher.SetHandler(QxCmd::ChatMessageAcknowledgement, [this](TPacketReader& b) { ProcessChatMessageAck(b, this, QString()); });
    fDispatcher.SetHandler(QxCmd::TypingNotice, [this](TPacketReader& b) { ProcessInputting(b, this); });
    fDispatcher.SetHandler(QxCmd::ShakeWindow, [this](TPacketReader& b) { ProcessShakeWindow(b, this); });
    fDispatcher.SetHandler(QxCmd::FaceRequest, [this](TPacketReader& b) {
        const QString login = b.ReadShortText();
        const QString md5 = QString::fromLatin1(b.ReadBytes(kFaceMD5Length));
        DoPleaseSendFaceToMe(login, md5);
    });
    fDispatcher.SetHandler(QxCmd::CustomMessage, [this](TPacketReader& b) { DoReceivedCustomMessage(b.ReadLongText()); });
    fDispatcher.SetHandler(QxCmd::PeerLinkNegotiation31, [this](TPacketReader& b) { TQuorvixPtoPBox::ProcessConnectRequest(b, this); });
    fDispatcher.SetHandler(QxCmd::PeerLinkNegotiation34, [this](TPacketReader& b) { TQuorvixPtoPBox::ProcessUDPOffer(b, this); });
    fDispatcher.SetHandler(QxCmd::PeerLinkNegotiation37, [this](TPacketReader& b) { TQuorvixPtoPBox::ProcessPunchRequest(b, this); });
    fDispatcher.SetHandler(QxCmd::PeerLinkNegotiation38, [this](TPacketReader& b) { TQuorvixPtoPBox::ProcessUDPConfirm(b, this); });
}

uint32_t TQuorvixClient::NewChatMessageID()
{
    uint32_t id = TickCount();
    // Unsigned difference, so the order survives the tick count's wrap.
    if (fLastChatMessageID != 0 && int32_t(id - fLastChatMessageID) <= 0)
        id = fLastChatMessageID + 1;
    while (id == 0 || PendingMessages.Contains(QString::number(id)))
        ++id;
    fLastChatMessageID = id;
    return id;
}

// ---- Receiving ----

void TQuorvixClient::ProcessChatMessage(TPacketReader& Body, TQuorvixClient* Client, bool FromServer)
{
    QString receiver = Body.ReadShortText();
    QString sender = Body.ReadShortText();
    // The server puts the real sender's login in the first field of what it
    // relays; the second is the sender's own claim. Trust the server, so a
    // client cannot speak in another user's name.
    // The receiver is then this user.
    if (FromServer && !receiver.isEmpty()) {
        sender = receiver;
        receiver = Client->Model().LoginedUserName();
    }
    const uint32_t wireId = Body.ReadCardinal();
    const double time = Body.ReadTime();
    const QString font = Body.ReadShortText();
    const QString text = Body.ReadLongText();
    // A damaged frame must not open a window, reach the history or leave a
    // stranger; unacknowledged, it comes again whole.
    if (!AcceptRecord(sender, {font, text}, "聊天消息"))
        return;
    TContactModel& model = Client->Model();
    const bool blacklisted = model.Blacklist.Contains(sender);
    // What a blacklisted sender sends is neither shown nor kept.
    if (!blacklisted) {
        // Times that print alike do not make two messages one: the sender's
        // id is part of the key.
        const QString key = sender + QLatin1Char('\n') + QString::number(time, 'g', 15) + QLatin1Char('\n') +
                            QString::number(wireId);
        if (!Client->ReceivedMessages.Contains(key)) {
            auto message = std::make_shared<TQuorvixMessage>(sender, receiver, font, text);
            message->MessageID = TickCount();
            message->SendTime = time;
            Client->ReceivedMessages.Add(key, message);
            // Bounded: a flood ages the oldest keys out instead of growing
            // without end, a quarter at a time so that a steady stream does
            // not shift the whole registry for every message.
            const int limit = std::max(1, Client->fTiming.ReceivedMessagesLimit);
            if (Client->ReceivedMessages.Count() > limit)
                Client->ReceivedMessages.DeleteFirst(Client->ReceivedMessages.Count() - std::max(1, limit * 3 / 4));
            Client->DoReceivedMessage(message);
            // Not kept: unacknowledged, and a second delivery is a new arrival.
            if (message->Unkept) {
                Client->ReceivedMessages.Remove(key);
                return;
            }
        }
    }
    // Acknowledged every time, duplicates included. A contact gets its
    // channel; an unknown or blacklisted login gets no record and no channel
    // (a flood of them must not grow the engine), only an answer through the
    // link it already has or the server.
    std::shared_ptr<TQuorvixPtoPBox> box;
    if (!blacklisted && (model.Friends.Contains(sender) || model.Strangers.Contains(sender))) {
        if (const auto user = model.GetUser(sender, false))
            box = user->GetPtoPBox();
    } else {
        box = ExistingChannel(*Client, sender);
    }
    if (box && !box->PeerLogin.isEmpty()) {
        box->SendChatAck(sender, wireId);
    } else if (wireId != 0 && Client->Connected()) {
        TPacketWriter w(QxPeer::ChatAck);
        w.WriteShortText(sender, "login").WriteShortText(sender, "login").WriteCardinal(wireId);
        try {
            Client->SendFrame(w);
        } catch (const std::exception&) {
        }
    }
}

void TQuorvixClient::ProcessChatMessageAck(TPacketReader& Body, TQuorvixClient* Client, const QString& LinkPeer)
{
    const QString first = Body.ReadShortText();
    const QString login = Body.ReadShortText();
    const uint32_t id = Body.ReadCardinal();
    // Ids are tick counts, easy to guess: a third user must not make a
    // message look delivered.
    const QString& from = LinkPeer.isEmpty() ? first : LinkPeer;
    const QString key = QString::number(id);
    const auto pending = Client->PendingMessages.Find(key);
    if (pending && pending->FromLoginName.compare(login, Qt::CaseInsensitive) == 0 &&
        pending->ToLoginName.compare(from, Qt::CaseInsensitive) == 0)
        Client->PendingMessages.Remove(key);
}

void TQuorvixClient::ProcessInputting(TPacketReader& Body, TQuorvixClient* Client)
{
    Body.ReadShortText();
    const QString sender = Body.ReadShortText();
    const bool typing = Body.ReadByte() == 1;
    if (AcceptLogin(sender, "正在输入") && !Client->Model().Blacklist.Contains(sender))
        Client->DoInputting(sender, typing);
}

void TQuorvixClient::ProcessShakeWindow(TPacketReader& Body, TQuorvixClient* Client)
{
    Body.ReadShortText();
    const QString sender = Body.ReadShortText();
    if (AcceptLogin(sender, "窗口抖动") && !Client->Model().Blacklist.Contains(sender))
        Client->DoShakeWindow(sender);
}

// ---- Requests ----

void TQuorvixClient::RequestFace(const QString& ALoginName, const QString& AFaceMD5Code)
{
    CheckLoggedIn();
    SendPleaseSendFace(ALoginName, AFaceMD5Code);
}

void TQuorvixClient::SendPleaseSendFace(const QString& ALoginName, const QString& AFaceMD5Code)
{
    // Exactly 32 bytes: a shorter text would shift the frame for the server.
    QByteArray md5 = AFaceMD5Code.toLatin1().left(kFaceMD5Length);
    if (md5.size() != kFaceMD5Length)
        throw EQuorvixException(QStringLiteral("表情的MD5码必须为32个字符"));
    TPacketWriter w(QxPeer::FaceRequest);
    w.WriteShortText(ALoginName, "login").WriteBytes(md5, "MD5 code");
    SendFrame(w);
}

// ---- Supervision of channels and pending messages ----

void TQuorvixClient::KeepPeerChannelsAlive()
{
    for (int i = PtoPBoxes.Count() - 1; i >= 0; --i) {
        if (i >= PtoPBoxes.Count())
            continue;
        const auto box = PtoPBoxes.At(i);
        try {
            box->KeepAlive();
        } catch (const std::exception&) {
        }
    }
}

void TQuorvixClient::CheckPendingChatMessages(uint32_t now)
{
    for (int i = PendingMessages.Count() - 1; i >= 0; --i) {
        if (i >= PendingMessages.Count())
            continue;  // a handler shortened the registry
        const auto message = PendingMessages.At(i);
        // An id stepped past the tick count of a burst is younger than now.
        const int32_t signedAge = int32_t(TickElapsed(message->MessageID, now));
        if (signedAge < 0 || uint32_t(signedAge) < fTiming.ResendAge)
            continue;
        const uint32_t age = uint32_t(signedAge);
        std::shared_ptr<TQuorvixPtoPBox> box;
        if (age < fTiming.MessageFailAge)
            if (const auto user = FindUserRecord(*fModel, message->ToLoginName))
                if (user->PtoPBox && !user->PtoPBox->Destroying())
                    box = user->PtoPBox;
        if (!box) {
            PendingMessages.Delete(i);
            DoSendMessageFailed(message);
            continue;
        }
        // Unanswered on a direct link for long: the server's relay is the road that works.
        if (age >= fTiming.RelayResendAge)
            box->ForceRelay();
        box->SendChatFrame(message->Font, message->Text, message->SendTime, message->MessageID);
    }
}

void TQuorvixClient::FreePtoPBoxes()
{
    while (!PtoPBoxes.IsEmpty()) {
        const auto box = PtoPBoxes.At(PtoPBoxes.Count() - 1);
        box->Destroy();
        if (!PtoPBoxes.IsEmpty() && PtoPBoxes.At(PtoPBoxes.Count() - 1) == box)
            PtoPBoxes.Delete(PtoPBoxes.Count() - 1);
    }
}
