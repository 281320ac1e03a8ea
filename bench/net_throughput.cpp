// Moves 256 MiB over loopback through TBlockingTCPClient -> TBlockingTCPServer
// and, in the same run, through a plain blocking socket copy (one thread
// sends, one receives), and prints both rates and their ratio.
#include "bench/support/BenchSupport.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/net/BlockingTCPServer.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kTotal = 256LL * 1024 * 1024;
constexpr int kChunk = 32 * 1024;

// Returns the wall time for a one-way copy of kTotal bytes between the two ends of a loopback
// pair, or -1 when the receiver sees the connection end before it has every byte. A worker thread
// sends while the calling thread receives.
double PlainCopySeconds()
{
    const std::pair<int, int> pair = qxbench::LoopbackSocketPair();
    const int out = pair.first;
    const int in = pair.second;

    QElapsedTimer t;
    t.start();
    std::thread sender([out] {
        std::vector<char> buf(kChunk, 'p');
        for (qint64 sent = 0; sent < kTotal;) {
            const ssize_t n = ::send(out, buf.data(), buf.size(), 0);
            // A failed or zero-length send ends the sender early, and the receive loop then stops
            // short of kTotal.
            if (n <= 0)
                break;
            sent += n;
        }
    });
    std::vector<char> buf(kChunk);
    qint64 got = 0;
    while (got < kTotal) {
        const ssize_t n = ::recv(in, buf.data(), buf.size(), 0);
        if (n <= 0)
            break;
        got += n;
    }
    // The clock stops once the last byte has arrived, before the join, so thread shutdown is not
    // timed.
    const double seconds = t.nsecsElapsed() / 1e9;
    sender.join();
    ::close(out);
    ::close(in);
    return got == kTotal ? seconds : -1;
}

// The same 256 MiB through the engine's client and server. onMainThread is copied into
// SynchronizeEvents for each accepted connection, so both OnRead modes can be timed.
double OursSeconds(bool onMainThread)
{
    TBlockingTCPServer server;
    server.BindAddress = QStringLiteral("127.0.0.1");
    // Atomic because OnRead may run on a receive thread while the main thread polls this count.
    std::atomic<qint64> got{0};
    server.OnConnect = [&](TBlockingTCPServer*, TRecvThread* t) { t->SynchronizeEvents = onMainThread; };
    server.OnRead = [&](TBlockingTCPServer*, TRecvThread* t, int) {
        got += t->BufferedCount;
        // Each call counts what is buffered, then hands that same count to ReadData with no
        // destination.
        t->ReadData(nullptr, 0, t->BufferedCount);
    };
    server.Listen(0);
    TBlockingTCPClient client;
    client.SetServerAddress(QStringLiteral("127.0.0.1"));
    client.SetServerPort(server.Port());

    // Connect on a worker: accepting needs the main thread's event loop.
    std::atomic<bool> connected{false};
    std::thread connector([&] {
        client.Connect();
        connected = true;
    });
    WaitUntil([&] { return connected && server.Connections().size() == 1; }, 10000);
    connector.join();

    QElapsedTimer t;
    t.start();
    std::thread sender([&] {
        std::vector<char> buf(kChunk, 'o');
        // 256 MiB / 32 KiB = 8192 SendBuffer calls of exactly kChunk bytes each.
        for (qint64 sent = 0; sent < kTotal; sent += kChunk)
            client.SendBuffer(buf.data(), kChunk);
    });
    // This loop pumps events with a 50 ms wait, so OnRead can be delivered here when it is
    // synchronized to the main thread.
    while (got < kTotal)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const double seconds = t.nsecsElapsed() / 1e9;
    sender.join();
    client.Disconnect();
    return got == kTotal ? seconds : -1;
}

void Print(const char* what, double seconds, double reference)
{
    // For example, 0.5 s gives 512 MiB/s, and with a 0.4 s reference the ratio is 0.80.
    const double mib = kTotal / (1024.0 * 1024.0);
    std::printf("%-44s %8.3f s %9.1f MiB/s   ratio to plain copy %.2f\n", what, seconds, mib / seconds,
                reference / seconds);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Warm up once, then take the best of three of each so one hiccup does not decide.
    double plain = 1e9, synced = 1e9, direct = 1e9;
    // This warm-up result is discarded.
    PlainCopySeconds();
    for (int i = 0; i < 3; ++i) {
        plain = std::min(plain, PlainCopySeconds());
        synced = std::min(synced, OursSeconds(true));
        direct = std::min(direct, OursSeconds(false));
    }
    std::printf("256 MiB over loopback, %d KiB sends\n", kChunk / 1024);
    Print("plain socket copy (reference)", plain, plain);
    Print("TBlockingTCPClient/Server, OnRead on main", synced, plain);
    Print("TBlockingTCPClient/Server, OnRead on thread", direct, plain);
    return 0;
}
