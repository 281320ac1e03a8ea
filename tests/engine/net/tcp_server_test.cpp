/*
 * Exercises TBlockingTCPServer against plain POSIX sockets on loopback. Each server listens on
 * port 0 so the system picks a free port, and the callbacks bump counters that the lambdas capture
 * by reference. WaitFor lets the server's reports run on this thread before those counters are
 * checked. The tests cover a failed bind that leaves the object reusable, echoing with exactly one
 * disconnect report per connection, Close dropping peers without OnDisconnect, Close called from
 * inside OnRead, and an accept loop with no descriptors that must neither spin nor lose the queued
 * connection.
 */
#include "NetTestSupport.h"

#include "engine/net/BlockingTCPClient.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/net/SocketException.h"
#include "platform/MainThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <ctime>
#include <unistd.h>

using namespace nettest;
using qxtest::WaitFor;

namespace {

int ConnectTo(int fd, int port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(quint16(port));
    return ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

// Gives a fresh connected TCP descriptor or -1. On a failed connect the new socket is closed here
// so it does not leak. If ::socket itself fails, -1 reaches ConnectTo, whose connect then fails as
// well.
int RawConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ConnectTo(fd, port) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// CPU time of every thread but this one (the test's own waiting is left out).
double OtherThreadsCpuSeconds()
{
    // Process CPU time counts all threads, so subtracting this thread's time leaves the server's
    // threads. Seconds and nanoseconds are subtracted apart and then added: 3.1 s minus 1.9 s
    // gives (3 - 1) + (0.1e9 - 0.9e9) / 1e9 = 2 - 0.8 = 1.2.
    timespec all{}, mine{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &all);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mine);
    return (all.tv_sec - mine.tv_sec) + (all.tv_nsec - mine.tv_nsec) / 1e9;
}

// Turns Listen's outcome into text so a loop can compare it: the TSocketException message on
// failure, or the marker "(listening)" on success. Any other exception leaves the test.
QString ListenError(TBlockingTCPServer& s, int port)
{
    try {
        s.Listen(port);
    } catch (const TSocketException& e) {
        return e.Message();
    }
    return QStringLiteral("(listening)");
}

}  // namespace

TEST(BlockingTCPServer, PortTakenRaisesAndLeavesNothingBound)
{
    TBlockingTCPServer first;
    // Port 0 asks the system for any free port, and Port() then reports the one actually bound.
    first.Listen(0);
    const int port = first.Port();
    ASSERT_GT(port, 0);
    TBlockingTCPServer second;
    // A second attempt shows the first failure left no half-made socket that would change the
    // result or the message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString error = ListenError(second, port);
        // Only the prefix is compared, the bind-failure text with the port, because the system
        // error code after it varies.
        EXPECT_TRUE(error.startsWith(QString::asprintf("绑定TCP端口 %d 失败，错误代码：", port))) << error.toStdString();
        EXPECT_FALSE(second.Listening());
        EXPECT_EQ(second.Socket(), -1);
    }
    // The failed server can listen elsewhere at once.
    EXPECT_EQ(ListenError(second, 0), QStringLiteral("(listening)"));
}

TEST(BlockingTCPServer, ServesConnectionsAndReportsEachEndOnce)
{
    TBlockingTCPServer server;
    int listens = 0, connects = 0, disconnects = 0;
    QByteArray got;
    TRecvThread* conn = nullptr;
    server.OnListen = [&](TBlockingTCPServer*) { ++listens; };
    server.OnConnect = [&](TBlockingTCPServer*, TRecvThread* t) {
        // Connect and disconnect must be reported on the main thread, not on the connection's
        // receive thread.
        EXPECT_TRUE(IsMainThread());
        conn = t;
        ++connects;
    };
    server.OnDisconnect = [&](TBlockingTCPServer*, TRecvThread* t) {
        EXPECT_TRUE(IsMainThread());
        EXPECT_EQ(t, conn);
        ++disconnects;
    };
    server.OnRead = [&](TBlockingTCPServer*, TRecvThread* t, int count) {
        EXPECT_EQ(count, t->LastReceived);
        // The whole buffered amount is read from offset 0 and sent straight back, so the client
        // gets an echo of what it wrote.
        QByteArray chunk(t->BufferedCount, '\0');
        t->ReadData(chunk.data(), 0, chunk.size());
        got += chunk;
        t->SendBuffer(chunk.constData(), chunk.size());
    };
    server.Listen(0);
    // OnListen has already run by the time Listen returns.
    EXPECT_EQ(listens, 1);
    EXPECT_TRUE(server.Listening());

    const int fd = RawConnect(server.Port());
    ASSERT_GE(fd, 0);
    // The client's own local port, learned with getsockname, is what the server must report as its
    // peer's port.
    sockaddr_in local{};
    socklen_t len = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
    ASSERT_TRUE(WaitFor([&] { return connects == 1; }));
    EXPECT_EQ(conn->GetPeerAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(conn->GetPeerPort(), ntohs(local.sin_port));
    WriteAll(fd, "hello");
    // The echo runs in OnRead on this thread: let it run before reading.
    ASSERT_TRUE(WaitFor([&] { return got == "hello"; }));
    EXPECT_EQ(ReadExactly(fd, 5), QByteArray("hello"));

    // The owner's own Disconnect reports at once; the thread's end adds nothing.
    conn->Disconnect();
    EXPECT_EQ(disconnects, 1);
    // After Disconnect, no byte arrives from the server within the 2000 ms limit.
    EXPECT_EQ(ReadExactly(fd, 1, 2000), QByteArray());
    // Waiting until the list is empty gives the connection's thread time to end; the count must
    // still be 1 afterwards.
    ASSERT_TRUE(WaitFor([&] { return server.Connections().isEmpty(); }));
    EXPECT_EQ(disconnects, 1);
    ::close(fd);

    // A peer that goes away is reported once, too.
    const int fd2 = RawConnect(server.Port());
    ASSERT_TRUE(WaitFor([&] { return connects == 2; }));
    ::close(fd2);
    // Here the client closes first; this must raise the count to 2 and also remove the connection
    // from the list.
    ASSERT_TRUE(WaitFor([&] { return disconnects == 2 && server.Connections().isEmpty(); }));
}

TEST(BlockingTCPServer, CloseDropsConnectionsWithoutDisconnectReports)
{
    // Declared before the server: its destructor reports its close.
    int connects = 0, disconnects = 0, closes = 0;
    TBlockingTCPServer server;
    server.OnConnect = [&](TBlockingTCPServer*, TRecvThread*) { ++connects; };
    server.OnDisconnect = [&](TBlockingTCPServer*, TRecvThread*) { ++disconnects; };
    server.OnClose = [&](TBlockingTCPServer*) { ++closes; };
    server.Listen(0);
    const int port = server.Port();
    const int a = RawConnect(port), b = RawConnect(port);
    ASSERT_TRUE(WaitFor([&] { return connects == 2; }));
    // Close runs OnClose, resets Port to 0 and empties the connection list before it returns.
    server.Close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(server.Port(), 0);
    EXPECT_FALSE(server.Listening());
    EXPECT_TRUE(server.Connections().isEmpty());
    EXPECT_EQ(ReadExactly(a, 1, 2000), QByteArray());
    EXPECT_EQ(ReadExactly(b, 1, 2000), QByteArray());
    // With a predicate that is never true, WaitFor just waits 50 ms, giving a late OnDisconnect
    // time to show up.
    WaitFor([] { return false; }, 50);
    EXPECT_EQ(disconnects, 0);
    // A second Close on a closed server reports nothing: closes stays 1.
    server.Close();
    EXPECT_EQ(closes, 1);
    ::close(a);
    ::close(b);
    // The port is free again for a new Listen.
    server.Listen(port);
    EXPECT_TRUE(server.Listening());
}

TEST(BlockingTCPServer, CloseFromInsideOnReadDoesNotDeadlock)
{
    TBlockingTCPServer server;
    // Close is called while the server is still inside its own read report; the test passes only
    // if that call returns and listening stops.
    server.OnRead = [&](TBlockingTCPServer* s, TRecvThread*, int) { s->Close(); };
    server.Listen(0);
    const int fd = RawConnect(server.Port());
    WriteAll(fd, "x");
    ASSERT_TRUE(WaitFor([&] { return !server.Listening(); }));
    // The peer then sees its connection shut.
    EXPECT_EQ(ReadExactly(fd, 1, 2000), QByteArray());
    ::close(fd);
}

TEST(BlockingTCPServer, OutOfDescriptorsNeitherSpinsNorLosesTheConnection)
{
    TBlockingTCPServer server;
    int connects = 0;
    server.OnConnect = [&](TBlockingTCPServer*, TRecvThread*) { ++connects; };
    server.Listen(0);
    // Both client sockets are made before the limit is lowered, since after that no socket() call
    // could succeed.
    const int first = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int second = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(second, 0);
    // No free descriptor below the limit: every new one fails with EMFILE.
    const int lowestFree = ::dup(first);
    ::close(lowestFree);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set back.
    low.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // Sets the original limit back when the test ends, even when a failed ASSERT returns early.
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{old};

    // An accept already waiting may hold its descriptor and take the first
    // connection; after that no accept can get a descriptor.
    ASSERT_EQ(ConnectTo(first, server.Port()), 0);
    ASSERT_EQ(ConnectTo(second, server.Port()), 0);
    const double cpuBefore = OtherThreadsCpuSeconds();
    WaitFor([] { return false; }, 400);
    // Over 400 ms the server's threads may use less than 0.1 s of CPU; retrying accept at full
    // speed on EMFILE would use most of that time.
    const double cpu = OtherThreadsCpuSeconds() - cpuBefore;
    EXPECT_LT(cpu, 0.1) << "the accept loop spins while out of descriptors";
    // While the limit is low, only the connection whose accept may already hold a descriptor can
    // be reported.
    EXPECT_LE(connects, 1);

    // Once the limit is raised, the second connection must be accepted without a new connect, so
    // it was kept queued and not dropped.
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_TRUE(WaitFor([&] { return connects == 2; }));
    ::close(first);
    ::close(second);
}
