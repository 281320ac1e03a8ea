#include "NetTestSupport.h"

#include "engine/net/BlockingTCPClient.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/net/QuorvixSocket.h"
#include "engine/net/SocketException.h"
#include "platform/MainThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <csignal>
#include <mutex>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace nettest;
using qxtest::WaitFor;

namespace {

// Everything a client reports, with the thread each report came on.
struct Recorder {
    std::mutex lock;
    QByteArray data;
    int connects = 0;
    std::atomic<int> disconnects{0};
    std::atomic<bool> disconnectOffMain{false};
    std::atomic<bool> readOffMain{false};

    void Attach(TBlockingTCPClient& c)
    {
        c.OnConnect = [this](TBlockingTCPClient*) { ++connects; };
        c.OnDisconnect = [this](TBlockingTCPClient*) {
            if (!IsMainThread())
                disconnectOffMain = true;
            ++disconnects;
        };
        c.OnRead = [this](TBlockingTCPClient*, TBlockingTCPClientRecvThread* t, int) {
            if (!IsMainThread())
                readOffMain = true;
            QByteArray chunk(t->BufferedCount, '\0');
            t->ReadData(chunk.data(), 0, chunk.size());
            std::lock_guard<std::mutex> g(lock);
            data += chunk;
        };
    }
    QByteArray Data()
    {
        std::lock_guard<std::mutex> g(lock);
        return data;
    }
};

QString ConnectError(TBlockingTCPClient& c)
{
    try {
        c.Connect();
    } catch (const TSocketException& e) {
        return e.Message();
    }
    return QStringLiteral("(connected)");
}

void Configure(TBlockingTCPClient& c, int port)
{
    c.SetServerAddress(QStringLiteral("127.0.0.1"));
    c.SetServerPort(port);
}

}  // namespace

TEST(BlockingTCPClient, RefusesIncompleteSettings)
{
    TBlockingTCPClient c;
    EXPECT_EQ(ConnectError(c), QStringLiteral("Server address empty"));
    c.SetServerAddress(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ConnectError(c), QStringLiteral("Server port empty"));
    try {
        c.SetServerPort(70000);
        ADD_FAILURE() << "port 70000 accepted";
    } catch (const TSocketException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("端口号必须为0-65535之间的数值"));
    }
    c.SetServerPort(5);
    c.Proxy()->SetProxyType(ptSocks5);
    EXPECT_EQ(ConnectError(c), QStringLiteral("Proxy server address Empty"));
    c.Proxy()->SetAddress(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ConnectError(c), QStringLiteral("Proxy server port Empty"));
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.Socket(), -1);
}

TEST(BlockingTCPClient, RefusedPortFailsAfterItsTriesWithTheErrorCode)
{
    TBlockingTCPClient c;
    Configure(c, qxtest::FreeTcpPort());
    c.Timing.ConnectRetryDelayMs = 5;
    EXPECT_EQ(ConnectError(c), QString::asprintf("connect ErrorCode：%d", ECONNREFUSED));
    EXPECT_FALSE(c.Connected());

    // A name that does not resolve fails the same way, without hanging.
    c.SetServerAddress(QStringLiteral("no-such-host.invalid"));
    EXPECT_TRUE(ConnectError(c).startsWith(QStringLiteral("connect ErrorCode：")));
}

TEST(BlockingTCPClient, ConnectGivesUpAtItsTimeOut)
{
    // A listener that never accepts, with its backlog full: further SYNs are dropped.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(fd, 0);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        fillers.push_back(f);
    }
    TBlockingTCPClient c;
    Configure(c, ntohs(sa.sin_port));
    c.Timing.ConnectTimeoutMs = 400;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ConnectError(c), QString::asprintf("connect ErrorCode：%d", ETIMEDOUT));
    EXPECT_LT(t.elapsed(), 3000);
    for (int f : fillers)
        ::close(f);
    ::close(fd);
}

TEST(BlockingTCPClient, CarriesDataBothWaysAndReportsEachEndOnce)
{
    EchoServer echo("HELLO");
    TBlockingTCPClient c;
    Recorder r;
    r.Attach(c);
    QString local;
    Configure(c, echo.Port());
    c.Connect();
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(r.connects, 1);
    EXPECT_EQ(c.LocalAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(c.LocalPort(), 0);
    ASSERT_TRUE(WaitFor([&] { return r.Data() == "HELLO"; }));
    c.SendBuffer("ping", 4);
    ASSERT_TRUE(WaitFor([&] { return r.Data() == "HELLOping"; }));
    EXPECT_FALSE(r.readOffMain);

    c.SendBuffer("x", 0);  // nothing to send is not a broken link
    EXPECT_TRUE(c.Connected());

    // Connecting again reports the old connection's end before the new start.
    c.Connect();
    EXPECT_EQ(r.disconnects, 1);
    EXPECT_EQ(r.connects, 2);

    c.Disconnect();
    c.Disconnect();
    EXPECT_EQ(r.disconnects, 2);
    EXPECT_FALSE(c.Connected());
    c.SendBuffer("late", 4);  // on a closed client: nothing happens
    // The receive thread noticing the closed socket adds no report.
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(r.disconnects, 2);
    EXPECT_FALSE(r.disconnectOffMain);
}

TEST(BlockingTCPClient, PeerCloseIsReportedOnceOnTheMainThread)
{
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "synchronized" : "on the receive thread");
        ScriptServer server([](int fd) { WriteAll(fd, "bye"); });
        TBlockingTCPClient c;
        Recorder r;
        r.Attach(c);
        c.SynchronizeEvents = sync;
        Configure(c, server.Port());
        c.Connect();
        ASSERT_TRUE(WaitFor([&] { return r.disconnects > 0; }));
        WaitFor([] { return false; }, 100);
        EXPECT_EQ(r.disconnects, 1);
        EXPECT_FALSE(r.disconnectOffMain);
        EXPECT_EQ(r.readOffMain, !sync);
        EXPECT_EQ(r.Data(), "bye");
        EXPECT_FALSE(c.Connected());
    }
}

// A peer that hangs up at once ends the connection on its receive thread
// while the connecting thread is still storing that thread: the end must
// still be joined (never a descriptor closed under a running receive) and
// reported once, every time.
TEST(BlockingTCPClient, ConnectionsThatEndAtOnceAreJoinedAndReportedOnce)
{
    const int fdsBefore = OpenDescriptorCount();
    auto server = std::make_unique<ScriptServer>([](int) {});
    for (int i = 0; i < 200; ++i) {
        auto c = std::make_unique<TBlockingTCPClient>();
        Recorder r;
        r.Attach(*c);
        c->SynchronizeEvents = false;
        Configure(*c, server->Port());
        c->Connect();
        ASSERT_TRUE(WaitFor([&] { return r.disconnects > 0; })) << "connection " << i;
        c.reset();
        ASSERT_EQ(r.disconnects, 1) << "connection " << i;
        ASSERT_FALSE(r.disconnectOffMain);
    }
    server.reset();  // it keeps its side of each connection until it ends
    EXPECT_TRUE(WaitFor([&] { return OpenDescriptorCount() <= fdsBefore; }))
        << OpenDescriptorCount() << " descriptors (" << fdsBefore << " before)";
}

TEST(BlockingTCPClient, LargestFrameArrivesWholeAndAPeerClosingMidFrameEndsCleanly)
{
    // Frames: command byte, 16-bit little-endian length including the header.
    QByteArray frame(32767, 'f');
    frame[0] = 0x21;
    frame[1] = char(0xFF);
    frame[2] = 0x7F;
    ScriptServer server([frame](int fd) {
        WriteAll(fd, frame);
        WriteAll(fd, frame.left(1000));  // then the peer goes away mid-frame
    });
    TBlockingTCPClient c;
    std::vector<QByteArray> frames;
    int disconnects = 0;
    int leftOver = -1;
    c.OnRead = [&](TBlockingTCPClient*, TBlockingTCPClientRecvThread* t, int) {
        while (t->BufferedCount >= 3) {
            unsigned char head[3];
            t->PeekData(head, 0, 3);
            const int len = head[1] | (head[2] << 8);
            if (t->BufferedCount < len)
                break;
            QByteArray f(len, '\0');
            t->ReadData(f.data(), 0, len);
            frames.push_back(f);
        }
        leftOver = t->BufferedCount;
    };
    c.OnDisconnect = [&](TBlockingTCPClient*) { ++disconnects; };
    Configure(c, server.Port());
    c.Connect();
    ASSERT_TRUE(WaitFor([&] { return disconnects > 0; }));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], frame);
    EXPECT_EQ(leftOver, 1000);
    EXPECT_EQ(disconnects, 1);
}

TEST(BlockingTCPClient, AReaderThatNeverConsumesEndsTheConnection)
{
    ScriptServer server([](int fd) {
        WriteAll(fd, QByteArray(200000, 'z'));
        ReadExactly(fd, 1, 5000);
    });
    TBlockingTCPClient c;
    int lastBuffered = 0, disconnects = 0;
    c.OnRead = [&](TBlockingTCPClient*, TBlockingTCPClientRecvThread* t, int) { lastBuffered = t->BufferedCount; };
    c.OnDisconnect = [&](TBlockingTCPClient*) { ++disconnects; };
    Configure(c, server.Port());
    c.Connect();
    ASSERT_TRUE(WaitFor([&] { return disconnects == 1; }));
    EXPECT_GE(lastBuffered, 32767);
}

namespace {
void IgnoreSignal(int) {}
}  // namespace

TEST(BlockingTCPClient, InterruptedSendsStillDeliverEveryByteInOrder)
{
    // Signals that interrupt a blocked send make it return a partial count;
    // the rest of the buffer must still follow.
    struct sigaction sa {};
    sa.sa_handler = IgnoreSignal;  // no SA_RESTART
    struct sigaction old {};
    sigaction(SIGUSR1, &sa, &old);

    std::atomic<bool> release{false};
    std::atomic<bool> drained{false};
    QByteArray received;
    const int total = 8 * 1024 * 1024;
    ScriptServer server([&](int fd) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        received = ReadExactly(fd, total, 20000);
        drained = true;
    });
    QByteArray payload(total, '\0');
    for (int i = 0; i < total; ++i)
        payload[i] = char((i * 7 + i / 4096) & 0xFF);
    // Declared before the client: its destructor reports the end.
    int sent = 0, disconnects = 0;
    TBlockingTCPClient c;
    c.OnSend = [&](TBlockingTCPClient*, int n) { sent = n; };
    c.OnDisconnect = [&](TBlockingTCPClient*) { ++disconnects; };
    Configure(c, server.Port());
    c.Connect(false);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        c.SendBuffer(payload.constData(), payload.size());
        done = true;
    });
    const pthread_t handle = sender.native_handle();
    for (int i = 0; i < 20 && !done; ++i) {
        pthread_kill(handle, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    release = true;
    while (!done) {
        pthread_kill(handle, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    sigaction(SIGUSR1, &old, nullptr);
    ASSERT_TRUE(WaitFor([&] { return drained.load(); }, 20000));
    EXPECT_EQ(received, payload);
    EXPECT_EQ(sent, total);
    EXPECT_EQ(disconnects, 0);
}

TEST(BlockingTCPClient, FramesFromSeveralThreadsNeverInterleave)
{
    TBlockingTCPServer server;
    QByteArray got;
    std::mutex lock;
    server.OnRead = [&](TBlockingTCPServer*, TRecvThread* t, int) {
        QByteArray chunk(t->BufferedCount, '\0');
        t->ReadData(chunk.data(), 0, chunk.size());
        got += chunk;
    };
    server.BindAddress = QStringLiteral("127.0.0.1");
    server.Listen(0);
    TBlockingTCPClient c;
    Configure(c, server.Port());
    c.Connect();
    const int threads = 4, frames = 50, size = 20000;
    std::vector<std::thread> senders;
    std::atomic<int> finished{0};
    for (int k = 0; k < threads; ++k) {
        senders.emplace_back([&, k] {
            QByteArray f(size, char('a' + k));
            for (int i = 0; i < frames; ++i)
                c.SendBuffer(f.constData(), f.size());
            ++finished;
        });
    }
    // The server's reads run on this (main) thread: keep it turning while they send.
    const bool all = WaitFor([&] { return finished == threads && got.size() == threads * frames * size; }, 20000);
    for (auto& t : senders)
        t.join();
    ASSERT_TRUE(all);
    for (int i = 0; i < threads * frames; ++i) {
        const QByteArray f = got.mid(i * size, size);
        ASSERT_EQ(f.count(f[0]), size) << "frame " << i << " mixed";
    }
}

TEST(BlockingTCPClient, HandlersMayDisconnectAndFreeTheClientFromOnRead)
{
    EchoServer echo("HI");
    auto* c = new TBlockingTCPClient;
    bool freed = false;
    c->OnRead = [&](TBlockingTCPClient* s, TBlockingTCPClientRecvThread*, int) { s->Disconnect(); };
    c->OnDisconnect = [&](TBlockingTCPClient* s) {
        // Deleting the client frees this handler too: nothing of it is used after.
        freed = true;
        delete s;
    };
    Configure(*c, echo.Port());
    c->Connect();
    ASSERT_TRUE(WaitFor([&] { return freed; }));
}

// The system hands the id of a joined thread to the next thread it starts.
// A connection closed from the main thread (its receive thread joined) must
// not count as running on such a newcomer: the engine reconnects from a
// fresh thread, which then took the old connection for its own, left it
// holding itself and never freed it.
TEST(BlockingTCPClient, AnEndedReceiveThreadIsNoLaterThreadsOwn)
{
    ScriptServer server([](int fd) {
        WriteAll(fd, "x");
        char b;
        while (::recv(fd, &b, 1, 0) > 0) {
        }
    });
    TBlockingTCPClient c;
    std::atomic<TBlockingTCPClientRecvThread*> conn{nullptr};
    c.OnRead = [&](TBlockingTCPClient*, TBlockingTCPClientRecvThread* t, int) {
        conn = t;
    };
    Configure(c, server.Port());
    c.Connect();
    ASSERT_TRUE(WaitFor([&] { return conn.load() != nullptr; }));
    c.Disconnect();
    for (int i = 0; i < 10; ++i) {
        bool own = true;
        std::thread([&] { own = conn.load()->IsCurrentThread(); }).join();
        EXPECT_FALSE(own) << "thread " << i;
    }
    // A new connection made from another thread replaces the old one.
    bool connected = false;
    std::thread([&] {
        c.Connect();
        connected = c.Connected();
    }).join();
    EXPECT_TRUE(connected);
}

TEST(BlockingTCPClient, ThousandConnectionsLeaveNoThreadOrDescriptorBehind)
{
    TBlockingTCPServer server;
    server.BindAddress = QStringLiteral("127.0.0.1");
    int serverDisconnects = 0, serverConnects = 0;
    server.OnDisconnect = [&](TBlockingTCPServer*, TRecvThread*) { ++serverDisconnects; };
    server.OnConnect = [&](TBlockingTCPServer*, TRecvThread*) { ++serverConnects; };
    server.Listen(0);
    // Let the accept thread settle before counting.
    const int threadsBefore = ThreadCount();
    const int fdsBefore = OpenDescriptorCount();
    int clientDisconnects = 0;
    for (int i = 0; i < 1000; ++i) {
        TBlockingTCPClient c;
        c.OnDisconnect = [&](TBlockingTCPClient*) { ++clientDisconnects; };
        Configure(c, server.Port());
        c.Connect();
        // Accepting needs this (main) thread.
        ASSERT_TRUE(WaitFor([&] { return serverConnects == i + 1; }));
        if (i % 2)
            c.Disconnect();  // the other half is closed by the destructor
    }
    EXPECT_EQ(clientDisconnects, 1000);
    ASSERT_TRUE(WaitFor([&] { return serverDisconnects == 1000 && server.Connections().isEmpty(); }, 30000))
        << serverDisconnects << " ends seen, " << server.Connections().size() << " connections left";
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() <= threadsBefore && OpenDescriptorCount() <= fdsBefore; }))
        << ThreadCount() << " threads (" << threadsBefore << " before), " << OpenDescriptorCount()
        << " descriptors (" << fdsBefore << " before)";
}

TEST(QuorvixSocket, LocalAddressesAreTheInterfacesWithLoopbackLast)
{
    // What the interfaces carry, asked one by one through ioctl rather than
    // through getifaddrs; the host name plays no part.
    QStringList expected;
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct if_nameindex* names = if_nameindex();
    ASSERT_NE(names, nullptr);
    for (struct if_nameindex* n = names; n->if_index != 0; ++n) {
        ifreq req{};
        std::strncpy(req.ifr_name, n->if_name, IFNAMSIZ - 1);
        if (ioctl(probe, SIOCGIFFLAGS, &req) != 0 || !(req.ifr_flags & IFF_UP))
            continue;
        if (ioctl(probe, SIOCGIFADDR, &req) != 0)
            continue;
        expected << IPv4ToText(reinterpret_cast<sockaddr_in*>(&req.ifr_addr)->sin_addr.s_addr);
    }
    if_freenameindex(names);
    ::close(probe);

    QString text;
    GetLocalIPList(text);
    const QStringList list = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    EXPECT_TRUE(list.contains(QStringLiteral("127.0.0.1"))) << text.toStdString();
    // An interface may carry more addresses than the first that ioctl shows.
    for (const QString& address : expected)
        EXPECT_TRUE(list.contains(address)) << address.toStdString() << " missing from " << text.toStdString();
    bool loopbackSeen = false;
    for (const QString& address : list) {
        const bool loopback = address.startsWith(QStringLiteral("127."));
        EXPECT_FALSE(loopbackSeen && !loopback) << "loopback before " << address.toStdString();
        loopbackSeen = loopbackSeen || loopback;
    }
}
