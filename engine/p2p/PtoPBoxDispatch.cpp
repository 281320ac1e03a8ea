// TQuorvixPtoPBox: what travels over the direct links — the handshakes that
// make a connection or a UDP path a link, the three dispatchers, and the chat
// packets the channel builds. Nothing but a handshake is read from a link
// before its handshake completed.
#include "QuorvixPtoPBox.h"

#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/net/BlockingUDPSocket.h"
#include "engine/net/QuorvixSocket.h"
#include "engine/net/RecvThread.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/p2p/TryConnectThread.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "platform/DayTime.h"
#include "platform/MainThread.h"
#include "platform/TickCount.h"

#include <QtDebug>
#include <array>
#include <cstring>

namespace {

std::array<TQuorvixPtoPBox::TPeerPacketHandler, 256>& PeerHandlers()
{
    static std::array<TQuorvixPtoPBox::TPeerPacketHandler, 256> handlers;
    return handlers;
}

bool IsMediaCode(uint8_t code)
{
    switch (code) {
    case QxPeer::FastStreamBlock:
    case QxPeer::FastStreamAck:
    case QxPeer::VoiceData:
    case QxPeer::VideoFragment:
    case QxPeer::VideoAck:
        return true;
    default:
        return false;
    }
}

// Whole frames at the front of a receive buffer, taken out of it; a partial
// frame stays for the next receive. False when a length field cannot be a
// frame's: the stream is out of step.
bool TakeFrames(TSocketRecvThread* conn, QByteArray& frames)
{
    // Lengths are read in place: only the whole frames are copied, once.
    const int count = conn->BufferedCount;
    const char* bytes = conn->Buffer.data();
    int used = 0;
    bool ok = true;
    while (count - used >= TPacketWriter::HeaderLength) {
        const int len = int(int16_t(uint8_t(bytes[used + 1]) | (uint8_t(bytes[used + 2]) << 8)));
        if (len < TPacketWriter::HeaderLength) {
            ok = false;
            break;
        }
        if (len > count - used)
            break;
        used += len;
    }
    frames = QByteArray(bytes, used);
    if (used > 0)
        conn->ReadData(nullptr, 0, used);
    return ok;
}

// Calls fn(code, body reader) for each frame of a run of whole frames.
template <class Fn>
void ForEachFrame(const QByteArray& frames, Fn fn)
{
    int pos = 0;
    while (frames.size() - pos >= TPacketWriter::HeaderLength) {
        const uint8_t code = uint8_t(frames[pos]);
        const int len = int(int16_t(uint8_t(frames[pos + 1]) | (uint8_t(frames[pos + 2]) << 8)));
        // The links cut whole frames; anything else ends the run rather than
        // being read past its end or looped on.
        if (len < TPacketWriter::HeaderLength || len > frames.size() - pos)
            break;
        TPacketReader body(frames.constData() + pos + TPacketWriter::HeaderLength, len - TPacketWriter::HeaderLength,
                           code);
        pos += len;
        fn(code, body);
    }
}

// A direct link carries small frames that are answered one by one (blocks and
// their acknowledgements): Nagle's algorithm would hold each answer until the
// previous one is acknowledged by TCP, so it is off. A stream channel's
// receive thread handles its frames itself and gathers its answers to one
// receive into one write.
template <class Link>
void SetLinkDelivery(Link& link, bool UserBox)
{
    link.SetNoDelay(true);
    if (!UserBox)
        link.SetGatherReplies(true);
}

}  // namespace

void TQuorvixPtoPBox::SetPeerPacketHandler(uint8_t Code, TPeerPacketHandler Handler)
{
    PeerHandlers()[Code] = std::move(Handler);
}

// ---- Chat packets ----

void TQuorvixPtoPBox::SendChatMessage(const QString& Font, const QString& Text)
{
    if (!Client || PeerLogin.isEmpty() || fDestroying)
        return;
    if (Client->Model().Blacklist.Contains(PeerLogin))
        return;
    auto message = std::make_shared<TQuorvixMessage>(Client->LoginName(), PeerLogin, Font, Text);
    // A burst of messages in one millisecond gets ids at once instead of waiting.
    message->MessageID = Client->NewChatMessageID();
    message->SendTime = NowDays();
    Client->PendingMessages.Add(QString::number(message->MessageID), message);
    Client->DoSendedMessage(message);
    SendChatFrame(message->Font, message->Text, message->SendTime, message->MessageID);
}

void TQuorvixPtoPBox::SendChatFrame(const QString& Font, const QString& Text, double Time, uint32_t MessageId)
{
    if (!Client)
        return;
    std::lock_guard<std::recursive_mutex> guard(fLock);
    TPacketWriter w(QxPeer::ChatMessage, 64 + int(Text.size()) * 2);
    w.WriteShortText(PeerLogin, "receiver").WriteShortText(Client->LoginName(), "sender");
    w.WriteCardinal(MessageId).WriteTime(Time);
    w.WriteShortText(Font, "font").WriteLongText(Text, "text");
    SendData(w);
}

void TQuorvixPtoPBox::SendChatAck(const QString& Login, uint32_t MessageId)
{
    if (MessageId == 0)
        return;
    TPacketWriter w(QxPeer::ChatAck);
    w.WriteShortText(Login, "login").WriteShortText(Login, "login").WriteCardinal(MessageId);
    SendData(w);
}

void TQuorvixPtoPBox::SendInputting(bool Typing)
{
    if (!Client)
        return;
    TPacketWriter w(QxPeer::Inputting);
    w.WriteShortText(PeerLogin, "receiver").WriteShortText(Client->LoginName(), "sender").WriteFlag(Typing);
    SendData(w);
}

void TQuorvixPtoPBox::SendShakeWindow()
{
    if (!Client)
        return;
    TPacketWriter w(QxPeer::ShakeWindow);
    w.WriteShortText(PeerLogin, "receiver").WriteShortText(Client->LoginName(), "sender");
    SendData(w);
}

// ---- Dispatch shared by the three links ----

bool TQuorvixPtoPBox::DispatchLinkFrame(uint8_t Code, TPacketReader& Body, bool ViaUDP)
{
    TQuorvixClient* client = Client;
    if (!client || fDestroying)
        return true;
    switch (Code) {
    case QxPeer::ChatMessage:
        TQuorvixClient::ProcessChatMessage(Body, client, false);
        return true;
    case QxPeer::ChatAck:
        TQuorvixClient::ProcessChatMessageAck(Body, client, PeerLogin);
        return true;
    case QxPeer::Inputting:
        TQuorvixClient::ProcessInputting(Body, client);
        return true;
    case QxPeer::ShakeWindow:
        TQuorvixClient::ProcessShakeWindow(Body, client);
        return true;
    case QxPeer::Probe:
        PeerProbeToken = Body.ReadShortText();
        return true;
    default:
        if (IsMediaCode(Code)) {
            if (const auto& handler = PeerHandlers()[Code])
                handler(*this, Body, ViaUDP);
            return true;
        }
        return false;
    }
}

void TQuorvixPtoPBox::ProcessKeepAlive(TPacketReader& Body, bool ViaUDP, const QString& FromAddress, int FromPort)
{
    Body.ReadCardinal();  // our id
    const uint32_t sender = Body.ReadCardinal();
    // On the relay, a keep-alive that came by UDP tells us the peer's path works.
    if (RemoteBoxId == sender && fLinkMode == lmRelay && ViaUDP)
        SendUDPHello(FromAddress, FromPort);
}

// ---- Outgoing TCP ----

void TQuorvixPtoPBox::ProcessTCPClientData(TBlockingTCPClient* Link, const QByteArray& Frames)
{
    ForEachFrame(Frames, [&](uint8_t code, TPacketReader& body) {
        if (fDestroying)
            return;
        try {
            if (code == QxPeer::HandshakeReply) {
                ProcessHandshakeReply(Link, body);
                return;
            }
            // Until its reply has made it our link, the connection carries nothing else.
            if (!OwnsTCPLink(Link))
                return;
            if (code == QxPeer::KeepAlive) {
                ProcessKeepAlive(body, false, QString(), 0);
                return;
            }
            if (!DispatchLinkFrame(code, body, false))
                throw EQuorvixException(QStringLiteral("点对点连接的TCPClient组件收到未知的数据协议类型：%1").arg(code));
        } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("点对点连接的TCPClient组件在处理数据时出错") + ExceptionMessage(e);
        }
    });
}

void TQuorvixPtoPBox::ProcessHandshakeReply(TBlockingTCPClient* Link, TPacketReader& Body)
{
    const uint32_t sender = Body.ReadCardinal();
    const QString e = Body.ReadShortText();
    const QString n = Body.ReadShortText();
    std::shared_ptr<TBlockingTCPClient> link;
    if (fTryThread)
        link = fTryThread->Current();
    if (!link || link.get() != Link)
        return;  // not the connection under way: a stray reply
    // The peer may have reached our listener at the same moment (its
    // handshake is adopted on the main thread): the peer's key, endpoint,
    // id and the mode change together under the lock, so the channel is in
    // one mode with one peer's values. Our own outgoing link wins, as the
    // accepted handshake gives way to it.
    std::shared_ptr<TBlockingTCPClient> old;
    {
        std::lock_guard<std::recursive_mutex> guard(fLock);
        if (fDestroying)
            return;
        old = std::exchange(TCPLink, link);
        fTCPLinkRaw = link.get();
        PeerRSAExponent = e;
        PeerRSAModulus = n;
        PeerLinkAddress = link->ServerAddress();
        PeerLinkPort = link->ServerPort();
        RemoteBoxId = sender;
        fLinkMode = lmOutgoingTCP;
    }
    link->SynchronizeEvents = IsUserBox;
    SetLinkDelivery(*link, IsUserBox);
    LinkChanged();
    CloseUDP();
    if (old && old != link)
        RetireLink(std::move(old));
}

void TQuorvixPtoPBox::TCPLinkDisconnected(TBlockingTCPClient* Link)
{
    if (OwnsTCPLink(Link) && fLinkMode == lmOutgoingTCP && !fDestroying)
        SetLinkMode(lmRelay);
}

// ---- Accepted TCP ----

void TQuorvixPtoPBox::AttachListener(TQuorvixClient* Client, TBlockingTCPServer& Listener)
{
    Listener.OnRead = [Client](TBlockingTCPServer*, TRecvThread* conn, int) {
        QByteArray frames;
        const bool inStep = TakeFrames(conn, frames);
        ForEachFrame(frames, [&](uint8_t code, TPacketReader& body) {
            try {
                ProcessAcceptedFrame(Client, conn, code, body);
            } catch (const std::exception& e) {
                qWarning().noquote() << QStringLiteral("点对点连接的TCPServer组件在处理数据时出错") + ExceptionMessage(e);
            }
        });
        if (!inStep)
            conn->Disconnect();
    };
    Listener.OnConnect = nullptr;  // nothing to do until the handshake
    Listener.OnDisconnect = [Client](TBlockingTCPServer*, TRecvThread* conn) { AcceptedLinkClosed(Client, conn); };
}

void TQuorvixPtoPBox::ProcessAcceptedFrame(TQuorvixClient* Client, TRecvThread* Conn, uint8_t Code, TPacketReader& Body)
{
    auto* box = static_cast<TQuorvixPtoPBox*>(Conn->Box);
    if (Code == QxPeer::TCPHandshake) {
        if (!box)
            ProcessTCPHandshake(Client, Conn, Body);
        return;
    }
    const bool known = Code == QxPeer::KeepAlive || Code == QxPeer::ChatMessage || Code == QxPeer::ChatAck ||
                       Code == QxPeer::Inputting || Code == QxPeer::ShakeWindow || Code == QxPeer::Probe ||
                       IsMediaCode(Code);
    if (!known)
        throw EQuorvixException(QStringLiteral("点对点连接的TCPServer组件收到未知的数据协议类型：%1").arg(Code));
    // Nothing is read from a connection before its handshake bound it.
    if (!box || box->Destroying())
        return;
    if (Code == QxPeer::KeepAlive)
        box->ProcessKeepAlive(Body, false, QString(), 0);
    else
        box->DispatchLinkFrame(Code, Body, false);
}

void TQuorvixPtoPBox::ProcessTCPHandshake(TQuorvixClient* Client, TRecvThread* Conn, TPacketReader& Body)
{
    const QString login = Body.ReadShortText();
    const uint32_t target = Body.ReadCardinal();
    const uint32_t sender = Body.ReadCardinal();
    const QString e = Body.ReadShortText();
    const QString n = Body.ReadShortText();
    const auto box = FindById(Client, target);
    if (!box || box->Destroying() || box->PeerLogin.isEmpty() ||
        box->PeerLogin.compare(login, Qt::CaseInsensitive) != 0) {
        Conn->Disconnect();
        return;
    }
    bool refused = false;
    {
        // Checked again under the lock: the reply on our own outgoing link
        // may be adopted on its receive thread right now, and it wins.
        std::lock_guard<std::recursive_mutex> guard(box->fLock);
        refused = box->fLinkMode == lmOutgoingTCP || box->Destroying();
        if (!refused) {
            if (box->AcceptedLink && box->AcceptedLink != Conn)
                box->AcceptedLink->Box = nullptr;  // the newer connection takes over
            box->AcceptedLink = Conn;
            Conn->Box = box.get();
            Conn->SynchronizeEvents = box->IsUserBox;
            box->PeerRSAExponent = e;
            box->PeerRSAModulus = n;
            box->PeerLinkAddress = Conn->GetPeerAddress();
            box->PeerLinkPort = Conn->GetPeerPort();
            box->RemoteBoxId = sender;
            box->fLinkMode = lmAcceptedTCP;
        }
    }
    if (refused) {
        Conn->Disconnect();
        return;
    }
    SetLinkDelivery(*Conn, box->IsUserBox);
    box->LinkChanged();
    box->CloseUDP();
    TPacketWriter w(QxPeer::HandshakeReply);
    w.WriteCardinal(box->BoxId).WriteShortText(Client->RSAPublicExponent(), "exponent");
    w.WriteShortText(Client->RSAModulus(), "modulus");
    Conn->SendBuffer(w.Frame().constData(), w.Length());
}

void TQuorvixPtoPBox::AcceptedLinkClosed(TQuorvixClient* Client, TRecvThread* Conn)
{
    for (const auto& entry : Client->PtoPBoxes) {
        const auto& box = entry.Object;
        if (box->AcceptedLink != Conn)
            continue;
        box->AcceptedLink = nullptr;
        if (box->GetLinkMode() == lmAcceptedTCP && !box->Destroying())
            box->SetLinkMode(lmRelay);
        break;
    }
    Conn->Box = nullptr;
}

// ---- UDP ----

void TQuorvixPtoPBox::ReceiveUDPData(const TBlockingUDPSocket* Socket, const char* Data, int Count,
                                     const QString& FromAddress, int FromPort)
{
    // What comes once the socket is no longer the channel's (it is closing) is dropped.
    if (Count <= 0 || fDestroying || !Client || !OwnsUDPSocket(Socket))
        return;
    if (IsMainThread()) {
        ProcessUDPData(Data, Count, FromAddress, FromPort);
        return;
    }
    // A stream channel's frames on its UDP link are handled on the receive
    // thread, at the rate they come; their handlers guard their own state.
    const uint8_t code = uint8_t(Data[0]);
    if (Count >= TPacketWriter::HeaderLength && IsMediaCode(code) && fLinkMode == lmUDP &&
        IsUDPLinkPeer(FromAddress, FromPort)) {
        try {
            TPacketReader body(Data + TPacketWriter::HeaderLength, Count - TPacketWriter::HeaderLength, code);
            DispatchLinkFrame(code, body, true);
        } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("处理UDP数据时出错：") + ExceptionMessage(e);
        }
        return;
    }
    // The rest negotiates the link: the main thread owns that state.
    const std::weak_ptr<TQuorvixPtoPBox> weak = weak_from_this();
    PostToMainThread([weak, Socket, datagram = QByteArray(Data, Count), FromAddress, FromPort] {
        const auto box = weak.lock();
        if (box && box->OwnsUDPSocket(Socket))
            box->ProcessUDPData(datagram.constData(), int(datagram.size()), FromAddress, FromPort);
    });
}

void TQuorvixPtoPBox::ProcessUDPData(const char* Data, int Count, const QString& FromAddress, int FromPort)
{
    // An empty datagram carries nothing; it must not end the link.
    if (Count <= 0 || fDestroying || !Client)
        return;
    const uint8_t code = uint8_t(Data[0]);
    try {
        if (code == QxPeer::ObservedAddress) {
            // Only the server's UDP port tells us our public address.
            QString server;
            if (!ResolveHostIP(ServerHost, server))
                server = ServerHost;
            if (FromAddress != server || FromPort != UDPBasePort)
                return;
            TPacketReader body(Data + 1, Count - 1, code);
            const QByteArray addr = body.ReadBytes(4);
            uint32_t a = 0;
            std::memcpy(&a, addr.constData(), 4);
            ObservedAddress = IPv4ToText(a);
            ObservedPort = body.ReadWord();
            SendUDPOffer();
            return;
        }
        if (code == QxPeer::UDPHello) {
            TPacketReader body(Data + 1, Count - 1, code);
            const QString login = body.ReadShortText();
            const uint32_t target = body.ReadCardinal();
            const uint32_t sender = body.ReadCardinal();
            const QByteArray addr = body.ReadBytes(4);
            const int port = body.ReadWord();
            if (target != BoxId || PeerLogin.compare(login, Qt::CaseInsensitive) != 0)
                return;
            uint32_t a = 0;
            std::memcpy(&a, addr.constData(), 4);
            RemoteBoxId = sender;
            // Only the hello that earns our confirm is answered: answering
            // every one makes both sides answer each other's bursts, a storm
            // that fills the socket's small receive buffer and drops the
            // first frames of the link. A peer that missed our answer gets
            // another one for its keep-alive.
            const bool first = !UDPConfirmSent;
            SendUDPConfirm(IPv4ToText(a), port);
            if (first) {
                HelloAddress = FromAddress;
                HelloPort = FromPort;
                if (fLinkMode == lmRelay)
                    SendUDPHello(FromAddress, FromPort);
            }
            return;
        }
        if (Count < TPacketWriter::HeaderLength)
            return;
        // Framed packets: only from the peer's endpoint, and apart from the
        // keep-alive only once the UDP link is ours or from the socket whose
        // hello we confirmed: the peer takes the link on that confirm and its
        // first frames can come before its own confirm reaches us through the server.
        if (!IsPeerEndpoint(FromAddress, FromPort))
            return;
        TPacketReader body(Data + TPacketWriter::HeaderLength, Count - TPacketWriter::HeaderLength, code);
        if (code == QxPeer::KeepAlive) {
            ProcessKeepAlive(body, true, FromAddress, FromPort);
            return;
        }
        if (fLinkMode != lmUDP && !(UDPConfirmSent && FromAddress == HelloAddress && FromPort == HelloPort))
            return;
        DispatchLinkFrame(code, body, true);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("处理UDP数据时出错：") + ExceptionMessage(e);
    }
}
