// Peer-link packets into a contact's channel of a logged-in engine, the way
// each link hands them in: datagrams on a confirmed UDP link from the peer and
// from a stranger, datagrams while the channel is still on the relay, frames
// on an outgoing connection whose handshake has not made it the channel's
// link, and bytes on a connection to the engine's listener, before any
// handshake and after one bound it to the channel. Nothing a peer sends may
// crash the engine, leave the channel in a mode that does not exist or keep
// a connection the peer has closed.
#include "FuzzWorld.h"

#include "engine/model/QuorvixUser.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/DayTime.h"

#include <QGuiApplication>
#include <QTcpSocket>

namespace {

enum Path : uint8_t { kUDPPeer, kUDPStranger, kUDPOnRelay, kTCPBeforeHandshake, kAccepted, kAcceptedBound, kPaths };

qxfuzz::World* TheWorld = nullptr;
TQuorvixClient* Alice = nullptr;
TBlockingTCPClient* Unadopted = nullptr;
const QString kPeerAddress = QStringLiteral("127.0.0.1");
constexpr int kPeerPort = 40001;

QByteArray Tagged(Path p, const QByteArray& frame) { return QByteArray(1, char(p)) + frame; }

// Seeds: the frames a peer sends on a direct link, from the frame writer.
void WriteSeeds(const QString& folder)
{
    TPacketWriter chat(QxPeer::ChatMessage);
    chat.WriteShortText(QStringLiteral("alice"), "receiver").WriteShortText(QStringLiteral("bob"), "sender");
    chat.WriteCardinal(9).WriteTime(NowDays()).WriteShortText(QString(), "font").WriteLongText(QStringLiteral("你好"), "text");
    TPacketWriter ack(QxPeer::ChatAck);
    ack.WriteShortText(QStringLiteral("bob"), "login").WriteCardinal(9);
    TPacketWriter keepAlive(QxPeer::KeepAlive);
    keepAlive.WriteCardinal(1).WriteCardinal(2);
    TPacketWriter typing(QxPeer::Inputting);
    typing.WriteShortText(QStringLiteral("bob"), "login").WriteFlag(true);
    TPacketWriter reply(QxPeer::HandshakeReply);
    reply.WriteCardinal(5).WriteShortText(QStringLiteral("10001"), "e").WriteShortText(QStringLiteral("0A0A"), "n");
    int n = 0;
    for (Path p : {kUDPPeer, kUDPStranger, kUDPOnRelay, kTCPBeforeHandshake, kAccepted, kAcceptedBound})
        for (const TPacketWriter* w : {&chat, &ack, &keepAlive, &typing, &reply})
            qxfuzz::WriteSeed(folder, QStringLiteral("seed-%1").arg(n++), Tagged(p, w->Frame()));
}

TBlockingTCPServer& Listener()
{
    if (Alice->Listeners.IsEmpty())
        qxfuzz::Fail("alice does not listen");
    return *Alice->Listeners.At(0);
}

// The handshake a peer sends first on a connection it opened to us.
QByteArray Handshake(uint32_t boxId)
{
    TPacketWriter w(QxPeer::TCPHandshake);
    w.WriteShortText(QStringLiteral("bob"), "login").WriteCardinal(boxId).WriteCardinal(5);
    w.WriteShortText(QStringLiteral("10001"), "e").WriteShortText(QStringLiteral("0A0A"), "n");
    return w.Frame();
}

// A connection to the listener that sends the bytes (after a handshake that
// binds it to the channel when bound) and closes: the engine must read them
// and then let the connection go.
void SendOnAccepted(TQuorvixPtoPBox& box, const QByteArray& bytes, bool bound)
{
    TBlockingTCPServer& listener = Listener();
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(listener.Port()));
    if (!s.waitForConnected(5000))
        qxfuzz::Fail("the listener does not accept");
    if (!WaitUntil([&] { return !listener.Connections().isEmpty(); }, 5000))
        qxfuzz::Fail("an accepted connection is not reported");
    if (bound) {
        s.write(Handshake(box.BoxId));
        s.waitForBytesWritten(5000);
        if (!WaitUntil([&] { return box.GetLinkMode() == TQuorvixPtoPBox::lmAcceptedTCP; }, 5000))
            qxfuzz::Fail("a valid handshake does not bind the connection");
    }
    s.write(bytes);
    s.waitForBytesWritten(5000);
    s.disconnectFromHost();
    if (!WaitUntil([&] { return listener.Connections().isEmpty(); }, 5000))
        qxfuzz::Fail("a connection the peer closed is kept");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qxfuzz::StartQt<QGuiApplication>(*argv);
    qxfuzz::WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    TheWorld = new qxfuzz::World;
    Alice = qxfuzz::World::KeepUntilExit(TheWorld->NewClient());
    if (!qxfuzz::World::LogIn(*Alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in");
    Unadopted = new TBlockingTCPClient;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Path path = Path(data[0] % kPaths);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (!Alice->IsLoggedIn() && !qxfuzz::World::LogIn(*Alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in again");
    const auto box = Alice->GetUser(QStringLiteral("bob"), false)->GetPtoPBox();
    if (!box)
        qxfuzz::Fail("no channel to bob");
    // As a confirmed UDP link leaves it, or still on the relay.
    box->PeerLinkAddress = kPeerAddress;
    box->PeerLinkPort = kPeerPort;
    box->SetLinkMode(path == kUDPPeer || path == kUDPStranger ? TQuorvixPtoPBox::lmUDP : TQuorvixPtoPBox::lmRelay);
    switch (path) {
    case kUDPPeer:
    case kUDPOnRelay:
        box->ProcessUDPData(bytes.constData(), int(bytes.size()), kPeerAddress, kPeerPort);
        break;
    case kUDPStranger:
        box->ProcessUDPData(bytes.constData(), int(bytes.size()), kPeerAddress, kPeerPort + 1);
        break;
    case kAccepted:
    case kAcceptedBound:
        SendOnAccepted(*box, bytes, path == kAcceptedBound);
        break;
    default:
        box->ProcessTCPClientData(Unadopted, bytes);
        break;
    }
    QCoreApplication::processEvents();
    if (box->GetLinkMode() > TQuorvixPtoPBox::lmUDP)
        qxfuzz::Fail("a channel in no known mode");
    return 0;
}
