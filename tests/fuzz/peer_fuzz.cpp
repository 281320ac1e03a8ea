// Peer-link packets into a contact's channel of a logged-in engine, the way
// each link hands them in: datagrams on a confirmed UDP link from the peer and
// from a stranger, datagrams while the channel is still on the relay, and
// frames on an outgoing connection whose handshake has not made it the
// channel's link. Nothing a peer sends may crash the engine or leave the
// channel in a mode that does not exist.
#include "FuzzWorld.h"

#include "engine/model/QuorvixUser.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/DayTime.h"

#include <QGuiApplication>

namespace {

enum Path : uint8_t { kUDPPeer, kUDPStranger, kUDPOnRelay, kTCPBeforeHandshake, kPaths };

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
    for (Path p : {kUDPPeer, kUDPStranger, kUDPOnRelay, kTCPBeforeHandshake})
        for (const TPacketWriter* w : {&chat, &ack, &keepAlive, &typing, &reply})
            qxfuzz::WriteSeed(folder, QStringLiteral("seed-%1").arg(n++), Tagged(p, w->Frame()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    new QGuiApplication(qtArgc, qtArgv);
    const QString seeds = qxfuzz::SeedFolder(*argc, *argv);
    if (!seeds.isEmpty()) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    TheWorld = new qxfuzz::World;
    Alice = TheWorld->NewClient().release();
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
    default:
        box->ProcessTCPClientData(Unadopted, bytes);
        break;
    }
    QCoreApplication::processEvents();
    if (box->GetLinkMode() > TQuorvixPtoPBox::lmUDP)
        qxfuzz::Fail("a channel in no known mode");
    return 0;
}
