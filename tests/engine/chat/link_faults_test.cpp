// The direct links refuse what they must not carry: frames before the
// handshake, datagrams from strangers, empty datagrams; the connect thread
// never outlives its channel's use and never goes around the user's proxy.
#include "ChatFixture.h"

#include "engine/net/Proxy.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/DayTime.h"

#include "platform/MainThread.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <thread>

namespace {

QByteArray ChatFrame(const QString& receiver, const QString& sender, uint32_t id, const QString& text)
{
    TPacketWriter w(QxPeer::ChatMessage);
    w.WriteShortText(receiver, "receiver").WriteShortText(sender, "sender");
    w.WriteCardinal(id).WriteTime(NowDays()).WriteShortText(QString(), "font").WriteLongText(text, "text");
    return w.Frame();
}

// Hands a connect request from the peer (as the server delivers it) to the
// engine: try each of the ports on 127.0.0.1.
void DeliverConnectRequest(TQuorvixClient& c, const QString& from, uint32_t boxId, const QVector<uint16_t>& ports,
                           bool userBox = true)
{
    TPacketWriter w(QxPeer::ConnectRequest);
    w.WriteShortText(from, "login").WriteCardinal(boxId).WriteFlag(true).WriteShortText(QStringLiteral("127.0.0.1"), "a");
    w.WriteByte(uint8_t(ports.size()));
    for (uint16_t port : ports)
        w.WriteWord(port);
    w.WriteFlag(userBox);
    const QByteArray body = w.Frame().mid(TPacketWriter::HeaderLength);
    TPacketReader r(body, w.Code());
    TQuorvixPtoPBox::ProcessConnectRequest(r, &c);
}

void DeliverConnectRequest(TQuorvixClient& c, const QString& from, uint32_t boxId, uint16_t port)
{
    DeliverConnectRequest(c, from, boxId, QVector<uint16_t>{port});
}

}  // namespace

TEST_F(ChatTest, AcceptedConnectionCarriesNothingBeforeItsHandshake)
{
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    int shown = 0;
    a.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>&) { ++shown; };
    ASSERT_FALSE(a.Listeners.IsEmpty());
    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), quint16(a.Listeners.At(0)->Port()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
    // A chat message, then a handshake for a channel that does not exist:
    // the message is dropped and the handshake closes the connection.
    TPacketWriter hs(QxPeer::TCPHandshake);
    hs.WriteShortText(QStringLiteral("bob"), "login").WriteCardinal(12345).WriteCardinal(1);
    hs.WriteShortText(QStringLiteral("10001"), "e").WriteShortText(QStringLiteral("ab"), "n");
    raw.write(ChatFrame(QStringLiteral("alice"), QStringLiteral("bob"), 5, QStringLiteral("sneaky")) + hs.Frame());
    ASSERT_TRUE(qxtest::WaitFor([&] { return raw.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(shown, 0);
}

// On a UDP link only the peer's endpoint speaks, and an empty datagram is nothing.
TEST_F(ChatTest, UDPLinkIgnoresStrangersAndEmptyDatagrams)
{
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    CloseListeners(a, false);
    int shown = 0;
    a.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>&) { ++shown; };
    const auto box = a.GetUser(QStringLiteral("bob"), false)->GetPtoPBox();
    // As a confirmed UDP link would leave it.
    box->PeerLinkAddress = QStringLiteral("127.0.0.1");
    box->PeerLinkPort = 40001;
    box->SetLinkMode(TQuorvixPtoPBox::lmUDP);
    const QByteArray frame = ChatFrame(QStringLiteral("alice"), QStringLiteral("bob"), 9, QStringLiteral("hi"));
    box->ProcessUDPData(frame.constData(), 0, QStringLiteral("127.0.0.1"), 40001);
    box->ProcessUDPData(frame.constData(), int(frame.size()), QStringLiteral("127.0.0.1"), 40002);
    box->ProcessUDPData(frame.constData(), int(frame.size()), QStringLiteral("127.0.0.2"), 40001);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(box->GetLinkMode(), TQuorvixPtoPBox::lmUDP);
    box->ProcessUDPData(frame.constData(), int(frame.size()), QStringLiteral("127.0.0.1"), 40001);
    EXPECT_EQ(shown, 1);
    // Before the link is confirmed even the peer's endpoint carries no chat.
    box->SetLinkMode(TQuorvixPtoPBox::lmRelay);
    const QByteArray other = ChatFrame(QStringLiteral("alice"), QStringLiteral("bob"), 10, QStringLiteral("early"));
    box->ProcessUDPData(other.constData(), int(other.size()), QStringLiteral("127.0.0.1"), 40001);
    EXPECT_EQ(shown, 1);
}

// The peer takes the UDP link on our confirm of its hello, so its first frames
// can come before its own confirm reaches us through the server: they are taken
// from the socket that hello came from, and from no other endpoint.
TEST_F(ChatTest, UDPFramesFromTheConfirmedHelloArriveBeforeTheLinkIsOurs)
{
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    CloseListeners(a, false);
    int shown = 0;
    a.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>&) { ++shown; };
    const auto box = a.GetUser(QStringLiteral("bob"), false)->GetPtoPBox();
    // Bob's offer named two sockets of his.
    box->PeerObservedAddress = QStringLiteral("127.0.0.1");
    box->PeerObservedPort = 40001;
    box->PeerAddresses = QStringLiteral("127.0.0.1");
    box->PeerUDPPort = 40002;
    auto deliver = [&](const QByteArray& datagram, int port) {
        box->ProcessUDPData(datagram.constData(), int(datagram.size()), QStringLiteral("127.0.0.1"), port);
    };
    deliver(ChatFrame(QStringLiteral("alice"), QStringLiteral("bob"), 1, QStringLiteral("before")), 40001);
    EXPECT_EQ(shown, 0);
    TPacketWriter hello(QxPeer::UDPHello);
    hello.WriteShortText(QStringLiteral("bob"), "login").WriteCardinal(box->BoxId).WriteCardinal(4242);
    hello.WriteBytes("\x7f\x00\x00\x01", 4, "address").WriteWord(50000, "port");
    deliver(hello.Frame().left(1) + hello.Frame().mid(TPacketWriter::HeaderLength), 40001);
    EXPECT_TRUE(box->UDPConfirmSent);
    deliver(ChatFrame(QStringLiteral("alice"), QStringLiteral("bob"), 2, QStringLiteral("other socket")), 40002);
    EXPECT_EQ(shown, 0);
    deliver(ChatFrame(QStringLiteral("alice"), QStringLiteral("bob"), 3, QStringLiteral("first")), 40001);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(box->GetLinkMode(), TQuorvixPtoPBox::lmRelay);
}

// Destroying a channel while its connect thread waits for a handshake reply
// ends that attempt at once; the thread lets go of the channel.
TEST_F(ChatTest, DestroyEndsTheConnectAttempt)
{
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    QTcpServer silent;  // accepts and never answers the handshake
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    DeliverConnectRequest(a, QStringLiteral("bob"), 777, silent.serverPort());
    ASSERT_TRUE(qxtest::WaitFor([&] { return silent.hasPendingConnections(); }));
    QTcpSocket* conn = silent.nextPendingConnection();
    ASSERT_TRUE(qxtest::WaitFor([&] { return conn->bytesAvailable() > 0; }));
    EXPECT_EQ(uint8_t(conn->peek(1)[0]), QxPeer::TCPHandshake);
    std::weak_ptr<TQuorvixPtoPBox> weak = TQuorvixPtoPBox::FindBox(&a, 777, QStringLiteral("bob"));
    ASSERT_FALSE(weak.expired());
    weak.lock()->Destroy();
    a.GetUser(QStringLiteral("bob"), false)->PtoPBox.reset();
    // The wait would last seconds; the end comes at once.
    ASSERT_TRUE(qxtest::WaitFor([&] { return conn->state() == QAbstractSocket::UnconnectedState; }, 2000));
    ASSERT_TRUE(qxtest::WaitFor([&] { return weak.expired(); }, 2000));
}

// A connect through the user's proxy that fails is not tried again directly.
TEST_F(ChatTest, FailedProxyConnectIsNotRetriedDirectly)
{
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    QTcpServer proxy;  // takes the connection and closes it: the proxy fails
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost, 0));
    int proxyConnections = 0;
    QObject::connect(&proxy, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = proxy.nextPendingConnection()) {
            ++proxyConnections;
            s->close();
            s->deleteLater();
        }
    });
    QTcpServer peer, sentinel;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(sentinel.listen(QHostAddress::LocalHost, 0));
    a.Proxy()->SetProxyType(ptSocks5);
    a.Proxy()->SetAddress(QStringLiteral("127.0.0.1"));
    a.Proxy()->SetPort(proxy.serverPort());
    TPacketWriter w(QxPeer::ConnectRequest);
    w.WriteShortText(QStringLiteral("bob"), "login").WriteCardinal(888).WriteFlag(true);
    w.WriteShortText(QStringLiteral("127.0.0.1"), "a").WriteByte(2).WriteWord(peer.serverPort());
    w.WriteWord(sentinel.serverPort()).WriteFlag(true);
    const QByteArray body = w.Frame().mid(TPacketWriter::HeaderLength);
    TPacketReader r(body, w.Code());
    TQuorvixPtoPBox::ProcessConnectRequest(r, &a);
    // The second port is tried only after the first one's attempt is over.
    ASSERT_TRUE(qxtest::WaitFor([&] { return proxyConnections >= 2; }));
    EXPECT_FALSE(peer.hasPendingConnections());
    EXPECT_FALSE(sentinel.hasPendingConnections());
}

// Each attempt on a peer that hangs up at once ends while its end is being
// reported on the main thread: the attempt lets go of the connection there,
// so the report never runs a handler that is being freed.
TEST_F(ChatTest, AttemptsOnPeersThatHangUpAtOnceEndCleanly)
{
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    QTcpServer hangUp;
    ASSERT_TRUE(hangUp.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    QObject::connect(&hangUp, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = hangUp.nextPendingConnection()) {
            ++accepted;
            s->abort();
            s->deleteLater();
        }
    });
    constexpr int kTries = 40;
    DeliverConnectRequest(a, QStringLiteral("bob"), 999, QVector<uint16_t>(kTries, hangUp.serverPort()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return accepted == kTries; }, 20000)) << accepted << " attempts";
    std::weak_ptr<TQuorvixPtoPBox> weak = TQuorvixPtoPBox::FindBox(&a, 999, QStringLiteral("bob"));
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->GetLinkMode(), TQuorvixPtoPBox::lmRelay);
    weak.lock()->Destroy();
    a.GetUser(QStringLiteral("bob"), false)->PtoPBox.reset();
    EXPECT_TRUE(qxtest::WaitFor([&] { return weak.expired(); }, 5000));
}

// Both peers reach each other at the same moment: the peer's handshake is
// being adopted on the main thread when our attempt's reply comes in on its
// receive thread. The channel must end on one link with that link's key and
// id (our outgoing link wins), never with half of each.
TEST_F(ChatTest, CrossedConnectsLeaveTheChannelOnOneLink)
{
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    ASSERT_FALSE(a.Listeners.IsEmpty());
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    for (uint32_t round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const uint32_t bobBox = 5000 + round;
        DeliverConnectRequest(a, QStringLiteral("bob"), bobBox, QVector<uint16_t>{peer.serverPort()}, false);
        ASSERT_TRUE(qxtest::WaitFor([&] { return peer.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> out(peer.nextPendingConnection());
        ASSERT_TRUE(qxtest::WaitFor([&] {
            return out->bytesAvailable() >= 3 && out->bytesAvailable() >= uint8_t(out->peek(2)[1]);
        }));
        const QByteArray handshake = out->readAll().mid(TPacketWriter::HeaderLength);
        TPacketReader r(handshake, QxPeer::TCPHandshake);
        r.ReadShortText();
        r.ReadCardinal();
        const uint32_t aliceBox = r.ReadCardinal();
        const auto box = TQuorvixPtoPBox::FindById(&a, aliceBox);
        ASSERT_TRUE(box);

        // The reply goes out the moment the peer's handshake has switched the
        // channel, and the main thread waits inside that switch until our
        // attempt's receive thread has taken the reply in.
        TPacketWriter reply(QxPeer::HandshakeReply);
        reply.WriteCardinal(bobBox).WriteShortText(QStringLiteral("10001"), "e").WriteShortText(QStringLiteral("0A0A"), "n");
        bool replied = false, toldOutgoing = false;
        std::atomic<int> offMainThread{0};
        box->OnLinkChange = [&](TQuorvixPtoPBox* b) {
            if (!IsMainThread()) {
                ++offMainThread;  // engine events belong to the main thread
                return;
            }
            toldOutgoing = toldOutgoing || b->GetLinkMode() == TQuorvixPtoPBox::lmOutgoingTCP;
            if (replied || b->GetLinkMode() != TQuorvixPtoPBox::lmAcceptedTCP)
                return;
            replied = true;
            out->write(reply.Frame());
            out->flush();
            QDeadlineTimer deadline(5000);
            while (b->GetLinkMode() != TQuorvixPtoPBox::lmOutgoingTCP && !deadline.hasExpired())
                std::this_thread::yield();
        };
        QTcpSocket in;
        in.connectToHost(QStringLiteral("127.0.0.1"), quint16(a.Listeners.At(0)->Port()));
        ASSERT_TRUE(qxtest::WaitFor([&] { return in.state() == QAbstractSocket::ConnectedState; }));
        TPacketWriter cross(QxPeer::TCPHandshake);
        cross.WriteShortText(QStringLiteral("bob"), "login").WriteCardinal(aliceBox).WriteCardinal(bobBox + 100);
        cross.WriteShortText(QStringLiteral("10001"), "e").WriteShortText(QStringLiteral("0B0B"), "n");
        in.write(cross.Frame());
        in.flush();
        ASSERT_TRUE(qxtest::WaitFor([&] { return replied && in.bytesAvailable() > 0; }));
        EXPECT_EQ(box->GetLinkMode(), TQuorvixPtoPBox::lmOutgoingTCP);
        {
            std::lock_guard<std::recursive_mutex> guard(box->Lock());
            EXPECT_TRUE(box->OwnsTCPLink(box->TCPLink.get()));
        }
        EXPECT_EQ(box->PeerRSAModulus, QStringLiteral("0A0A"));
        EXPECT_EQ(box->RemoteBoxId.load(), bobBox);
        // The switch made on the receive thread is told on the main thread.
        EXPECT_TRUE(qxtest::WaitFor([&] { return toldOutgoing; }));
        EXPECT_EQ(offMainThread.load(), 0);
        box->OnLinkChange = nullptr;
        box->Destroy();
    }
}
