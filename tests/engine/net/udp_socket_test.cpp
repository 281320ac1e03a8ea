/*
 * Tests TBlockingUDPSocket on loopback. Received datagrams are recorded through OnRead into a
 * vector that WaitFor polls. Raw POSIX sockets send datagrams the class itself would not produce.
 * A ScriptedRelay plays a SOCKS5 proxy whose UDP relay is a plain socket of the test. The cases
 * cover round trips with source address and port, empty datagrams, the texts and cleanup of failed
 * Open calls, unresolvable destinations, Close from inside OnRead, relay headers when receiving
 * and when sending batches, and Close racing Open on another thread.
 */
#include "NetTestSupport.h"

#include "engine/net/BlockingUDPSocket.h"
#include "engine/net/SocketException.h"
#include "platform/MainThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace nettest;
using qxtest::WaitFor;

namespace {

// One received datagram: its payload, plus the sender's address text and port as OnRead reported
// them.
struct Datagram {
    QByteArray data;
    QString from;
    int port;
};

void Record(TBlockingUDPSocket& s, std::vector<Datagram>& into)
{
    // Copies count bytes rather than the whole buffer, which can hold more than the current
    // datagram.
    s.OnRead = [&into](TBlockingUDPSocket*, const TBlockingUDPSocketRevcBuf& buf, int count, const QString& from,
                       int port) {
        // Reads must be delivered on the main thread.
        EXPECT_TRUE(IsMainThread());
        into.push_back({QByteArray(buf.data(), count), from, port});
    };
}

// Maps Open's outcome to text. A bind failure gets a "bind: " prefix so it can be told apart from
// other socket errors, which come back bare. Success gives "(open)".
QString OpenError(TBlockingUDPSocket& s, int port)
{
    try {
        s.Open(port);
    } catch (const TBindUDPPortFailException& e) {
        return QStringLiteral("bind: ") + e.Message();
    } catch (const TSocketException& e) {
        return e.Message();
    }
    return QStringLiteral("(open)");
}

}  // namespace

TEST(BlockingUDPSocket, RoundTripsDatagramsWithTheirSource)
{
    TBlockingUDPSocket a, b;
    std::vector<Datagram> atA, atB;
    Record(a, atA);
    Record(b, atB);
    int opens = 0;
    // Only a has OnOpen, so a count of 1 shows a's Open ran it once and b's Open did not touch it.
    a.OnOpen = [&](TBlockingUDPSocket*) { ++opens; };
    a.Open(0);
    b.Open(0);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(a.Active());
    ASSERT_GT(a.LocalPort(), 0);
    a.SendTo("one", 3, QStringLiteral("localhost"), b.LocalPort());
    ASSERT_TRUE(WaitFor([&] { return atB.size() == 1; }));
    EXPECT_EQ(atB[0].data, QByteArray("one"));
    EXPECT_EQ(atB[0].from, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(atB[0].port, a.LocalPort());

    // After Connect, Send needs no destination and returns the number of bytes sent, 3 here.
    b.Connect(QStringLiteral("127.0.0.1"), a.LocalPort());
    EXPECT_TRUE(b.Connected());
    EXPECT_EQ(b.Send("two", 3), 3);
    ASSERT_TRUE(WaitFor([&] { return atA.size() == 1; }));
    EXPECT_EQ(atA[0].data, QByteArray("two"));
}

TEST(BlockingUDPSocket, EmptyDatagramsDoNotCloseTheSocket)
{
    TBlockingUDPSocket s;
    std::vector<Datagram> got;
    Record(s, got);
    int closes = 0;
    s.OnClose = [&](TBlockingUDPSocket*) { ++closes; };
    s.Open(0);
    // A raw socket sends a zero-length datagram and then a 5-byte one to the socket under test.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(quint16(s.LocalPort()));
    ::sendto(fd, "", 0, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::sendto(fd, "after", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // Only "after" is recorded: the empty datagram produces no OnRead and does not close the
    // socket.
    ASSERT_TRUE(WaitFor([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].data, QByteArray("after"));
    EXPECT_TRUE(s.Active());
    EXPECT_EQ(closes, 0);
    ::close(fd);
    // An explicit Close runs OnClose once and clears Active.
    s.Close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(s.Active());
}

TEST(BlockingUDPSocket, OpenFailuresGiveTheirTextsAndFreeThePort)
{
    TBlockingUDPSocket holder;
    holder.Open(0);
    TBlockingUDPSocket s;
    // Binding a port another socket holds fails, with EADDRINUSE as the code in the text.
    EXPECT_EQ(OpenError(s, holder.LocalPort()),
              QString::asprintf("bind: 绑定本地UDP端口 %d 失败，错误代码：%d", holder.LocalPort(), EADDRINUSE));
    // 70000 is above 65535 and is refused before any bind.
    EXPECT_EQ(OpenError(s, 70000), QStringLiteral("端口号必须为0-65535之间的数值"));
    EXPECT_FALSE(s.Active());

    // All three proxy failures below use this one port, so the last Open can show that none of
    // them kept it.
    const int port = FreeUdpPort();
    // The checks come in order: HTTP proxying is refused for UDP, then SOCKS5 needs an address,
    // then a port, each with its own message.
    s.Proxy()->SetProxyType(ptHttp);
    EXPECT_EQ(OpenError(s, port), QStringLiteral("当前版本不支持UDP协议的HTTP代理"));
    s.Proxy()->SetProxyType(ptSocks5);
    EXPECT_EQ(OpenError(s, port), QStringLiteral("必须先设置代理服务器地址"));
    s.Proxy()->SetAddress(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(OpenError(s, port), QStringLiteral("必须先设置代理服务器端口"));
    EXPECT_FALSE(s.Active());
    // After all the failures no descriptor is held.
    EXPECT_EQ(s.Socket(), -1);
    // Nothing of the failed attempts holds the port.
    TBlockingUDPSocket again;
    EXPECT_EQ(OpenError(again, port), QStringLiteral("(open)"));
}

TEST(BlockingUDPSocket, UnresolvableDestinationIsRefused)
{
    TBlockingUDPSocket s;
    s.Open(0);
    try {
        // The .invalid top-level domain never resolves, so SendTo must throw instead of sending.
        s.SendTo("x", 1, QStringLiteral("no-such-host.invalid"), 9);
        // Reached only if SendTo returned normally.
        ADD_FAILURE() << "sent";
    } catch (const TSocketException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("无效的远程主机地址!"));
    }
}

TEST(BlockingUDPSocket, CloseFromInsideOnReadDoesNotDeadlock)
{
    TBlockingUDPSocket s, peer;
    // Closes the socket from inside its own read callback; the test needs that call to return and
    // leave the socket inactive.
    s.OnRead = [](TBlockingUDPSocket* self, const TBlockingUDPSocketRevcBuf&, int, const QString&, int) {
        self->Close();
    };
    s.Open(0);
    peer.Open(0);
    peer.SendTo("x", 1, QStringLiteral("127.0.0.1"), s.LocalPort());
    ASSERT_TRUE(WaitFor([&] { return !s.Active(); }));
}

// A plain UDP socket of the test's as the SOCKS5 relay, and a scripted SOCKS5
// server that hands its address out in the UDP ASSOCIATE reply.
struct ScriptedRelay {
    // Binds the relay socket first so its port is known, then starts the script server. relayPort
    // is copied into the script rather than read through this object.
    ScriptedRelay()
    {
        Socket = BoundLoopbackUdp(&Port);
        const int relayPort = Port;
        Proxy = std::make_unique<ScriptServer>([relayPort](int fd) {
            ReadExactly(fd, 4);  // greeting: no authentication or user/password
            WriteAll(fd, QByteArray("\x05\x00", 2));
            // 10 bytes: version, command, reserved and address type, then 4 address bytes and 2
            // port bytes.
            ReadExactly(fd, 10);  // UDP ASSOCIATE for an IPv4 address
            QByteArray reply("\x05\x00\x00\x01\x7f\x00\x00\x01", 8);
            reply += char(relayPort >> 8);
            reply += char(relayPort & 0xFF);
            WriteAll(fd, reply);
            ReadExactly(fd, 1, 30000);  // the association lasts while this link is open
        });
    }
    // Closes only the relay socket; the unique_ptr ends the script server.
    ~ScriptedRelay() { ::close(Socket); }
    // Points s's proxy settings at the script server. It must be called before s.Open, which makes
    // the association.
    void Use(TBlockingUDPSocket& s) const
    {
        s.Proxy()->SetProxyType(ptSocks5);
        s.Proxy()->SetAddress(QStringLiteral("127.0.0.1"));
        s.Proxy()->SetPort(Proxy->Port());
    }
    // Socket and Port are the relay named in the association reply; Proxy is the scripted TCP
    // side.
    int Socket = -1;
    int Port = 0;
    std::unique_ptr<ScriptServer> Proxy;
};

TEST(BlockingUDPSocket, RelayHeaderWithoutPayloadIsDroppedNotFatal)
{
    ScriptedRelay relayed;
    const int relay = relayed.Socket;
    const int relayPort = relayed.Port;

    TBlockingUDPSocket s;
    std::vector<Datagram> got;
    Record(s, got);
    int closes = 0;
    s.OnClose = [&](TBlockingUDPSocket*) { ++closes; };
    relayed.Use(s);
    s.Open(0);
    // The relay address Open learned from the reply must be the test's own relay socket.
    ASSERT_EQ(s.RelayAddress().Port, relayPort);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(quint16(s.LocalPort()));
    const QByteArray header("\x00\x00\x00\x01\x7f\x00\x00\x01\x12\x34", 10);
    const QByteArray full = header + "after";
    ::sendto(relay, header.constData(), header.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::sendto(relay, full.constData(), full.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // The header-only datagram has no payload and is dropped. The full one arrives with the header
    // removed, and its source comes from the header rather than from the relay socket.
    ASSERT_TRUE(WaitFor([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0].data, QByteArray("after"));
    EXPECT_EQ(got[0].from, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(got[0].port, 0x1234);
    EXPECT_TRUE(s.Active());
    EXPECT_EQ(closes, 0);
    s.Close();
    EXPECT_EQ(closes, 1);
}

// Through the relay every datagram of a batch carries the relay's header for
// its destination before its own bytes.
TEST(BlockingUDPSocket, BatchesThroughTheRelayCarryTheHeaderEach)
{
    ScriptedRelay relayed;
    TBlockingUDPSocket s;
    relayed.Use(s);
    // With coalescing on, the three payloads go out as one batch, yet each must still become its
    // own datagram with its own header.
    s.CoalesceDatagrams = true;
    s.Open(0);
    const QByteArrayView run[] = {"first", "second", "third!"};
    // SendBatch returns the number of datagrams sent.
    EXPECT_EQ(s.SendBatch(run, 3, QStringLiteral("127.0.0.1"), 0x1234), 3);
    const QByteArray header("\x00\x00\x00\x01\x7f\x00\x00\x01\x12\x34", 10);
    for (const QByteArrayView& sent : run) {
        // Each datagram is read on its own, waiting up to 5 s, and must be the 10-byte header
        // followed by exactly one payload, in order.
        pollfd p{relayed.Socket, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        char buf[64];
        const ssize_t n = ::recv(relayed.Socket, buf, sizeof buf, 0);
        EXPECT_EQ(QByteArray(buf, int(n)), header + sent.toByteArray());
    }
}

// A channel may close its socket on one thread while another is still
// opening it; whichever lets go last destroys it. No order of the two may
// leave the receive thread running in an object that is being destroyed
// (the program then ended with std::terminate).
TEST(BlockingUDPSocket, ClosedWhileAnotherThreadOpensIt)
{
    // 300 rounds vary how Close and Open interleave; a bad order shows up as a crash rather than a
    // failed assertion.
    for (int round = 0; round < 300; ++round) {
        // The socket is shared so the opener thread keeps it alive; whichever side drops its
        // reference last destroys it.
        auto socket = std::make_shared<TBlockingUDPSocket>();
        socket->SynchronizeEvents = false;
        std::atomic<bool> done{false};
        std::thread opener([socket, &done] {
            try {
                socket->Open(0);
            } catch (const std::exception&) {
                // closed under it: a failed open is fine here
            }
            done = true;
        });
        // Close is called again and again until the opener finishes, so it lands at every stage of
        // Open.
        while (!done)
            socket->Close();
        opener.join();
        // A last Close after join catches an Open that succeeded after the loop's final Close.
        socket->Close();
        socket.reset();
    }
}
