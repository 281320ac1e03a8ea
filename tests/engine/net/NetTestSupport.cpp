/*
 * Implements the loopback peers and raw-socket helpers for the network tests. EchoServer and
 * ScriptServer each bind an ephemeral loopback port, then run AcceptLoop on their own thread.
 * AcceptLoop registers every accepted descriptor and its serving thread under the server's mutex.
 * StopServer, run from each destructor, must wake accept, unblock every serving thread, join them
 * all and only then close descriptors. Daemon runs a child process and polls its port until it
 * accepts connections. The /proc counters let tests check for leaked descriptors and threads.
 */
#include "NetTestSupport.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

namespace {

// The zeroed address leaves port 0, so the kernel picks a free port; getsockname then reads that
// port back into the caller's variable.
int ListenLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(fd, 128);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
    return fd;
}

// Accepts until stopped; each connection is registered and served on a thread.
void AcceptLoop(int listenFd, std::atomic<bool>& stop, std::mutex& lock, std::vector<int>& clients,
                std::vector<std::thread>& threads, const std::function<void(int)>& serve)
{
    while (!stop) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // EINTR and ECONNABORTED are retried. Any other error ends the loop, which is how the
            // shutdown in StopServer stops a blocked accept4.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        std::lock_guard<std::mutex> g(lock);
        // Stop is checked again under the lock, so a connection accepted after stopping began is
        // closed instead of being served.
        if (stop) {
            ::close(fd);
            break;
        }
        clients.push_back(fd);
        // serve is captured by value, so each thread holds its own copy of the callback.
        threads.emplace_back([fd, serve] { serve(fd); });
    }
}

void StopServer(int listenFd, std::atomic<bool>& stop, std::thread& acceptThread, std::mutex& lock,
                std::vector<int>& clients, std::vector<std::thread>& threads)
{
    // Order matters: set the flag, shut the listener down to wake accept4, then join the accept
    // thread before closing the listener. The accept thread then never touches a closed descriptor
    // number.
    stop = true;
    ::shutdown(listenFd, SHUT_RDWR);
    acceptThread.join();
    ::close(listenFd);
    std::vector<std::thread> all;
    {
        std::lock_guard<std::mutex> g(lock);
        // Shutting a client down makes the recv blocked in its serving thread return 0, so every
        // join below can finish.
        for (int fd : clients)
            ::shutdown(fd, SHUT_RDWR);
        // The threads are moved out under the lock and joined outside it, so a serving thread that
        // takes the lock cannot deadlock the join.
        all.swap(threads);
    }
    for (auto& t : all)
        t.join();
    // Descriptors are closed only after every thread has ended, so no thread works on a number the
    // kernel could already have reused.
    for (int fd : clients)
        ::close(fd);
}

}  // namespace

EchoServer::EchoServer(QByteArray hello) : FHello(std::move(hello))
{
    FListen = ListenLoopback(FPort);
    // The thread starts only after FListen and FPort are set, because the loop reads them.
    FAcceptThread = std::thread([this] {
        AcceptLoop(FListen, FStop, FLock, FClients, FThreads, [this](int fd) { Serve(fd); });
    });
}

EchoServer::~EchoServer()
{
    StopServer(FListen, FStop, FAcceptThread, FLock, FClients, FThreads);
}

void EchoServer::Serve(int fd)
{
    // Counts each connection as serving begins, whether or not any bytes follow.
    ++FAccepted;
    if (!FHello.isEmpty())
        WriteAll(fd, FHello);
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero means the peer closed or the socket was shut down, and a negative result is an
        // error; both end the echo.
        if (n <= 0)
            break;
        WriteAll(fd, QByteArray(buf, int(n)));
    }
    ::shutdown(fd, SHUT_RDWR);
}

ScriptServer::ScriptServer(std::function<void(int)> script) : FScript(std::move(script))
{
    FListen = ListenLoopback(FPort);
    FAcceptThread = std::thread([this] {
        AcceptLoop(FListen, FStop, FLock, FClients, FThreads, [this](int fd) {
            // The script gets the raw descriptor, and the shutdown afterwards signals end of
            // stream to the client. The close itself happens in StopServer.
            FScript(fd);
            ::shutdown(fd, SHUT_RDWR);
        });
    });
}

ScriptServer::~ScriptServer()
{
    StopServer(FListen, FStop, FAcceptThread, FLock, FClients, FThreads);
}

QByteArray ReadExactly(int fd, int n, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Polls in 50 ms slices so the timeout is rechecked even when nothing arrives. On timeout,
    // close or error it returns fewer than n bytes.
    while (out.size() < n && t.elapsed() < timeoutMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[65536];
        // It reads no more than the bytes still missing, so nothing past n is consumed. For
        // example, with n=5 and 3 bytes held, recv asks for 2.
        const ssize_t r = ::recv(fd, buf, std::min<int>(sizeof buf, n - out.size()), 0);
        if (r <= 0)
            break;
        out.append(buf, int(r));
    }
    return out;
}

QByteArray ReadUntil(int fd, const QByteArray& end, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains(end) && t.elapsed() < timeoutMs) {
        // Reading one byte at a time stops right after the terminator, which is part of the
        // result. Each byte gets only what is left of the time budget.
        const QByteArray one = ReadExactly(fd, 1, timeoutMs - int(t.elapsed()));
        if (one.isEmpty())
            break;
        out += one;
    }
    return out;
}

void WriteAll(int fd, const QByteArray& data)
{
    qsizetype off = 0;
    while (off < data.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE.
        // On any failure the function returns quietly with part of the data unsent.
        const ssize_t n = ::send(fd, data.constData() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        off += n;
    }
}

Daemon::Daemon() = default;

Daemon::~Daemon()
{
    Stop();
}

bool Daemon::Start(const QString& program, const QStringList& args, int port, int timeoutMs)
{
    FProcess = std::make_unique<QProcess>();
    // Merged channels let Output() show stdout and stderr together in one log.
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    // The child runs in the temporary directory where the caller wrote its configuration.
    FProcess->setWorkingDirectory(Dir());
    FProcess->start(program, args);
    if (!FProcess->waitForStarted(5000)) {
        FError = QStringLiteral("%1 did not start: %2").arg(program, FProcess->errorString());
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // Each pass probes the port first, then checks whether the child died.
        // waitForReadyRead(20) paces the loop at about 20 ms and lets output be collected.
        if (PortListening(port))
            return true;
        if (FProcess->state() == QProcess::NotRunning) {
            FError = QStringLiteral("%1 exited (code %2) before listening on %3:\n%4")
                         .arg(program)
                         .arg(FProcess->exitCode())
                         .arg(port)
                         .arg(Output());
            return false;
        }
        FProcess->waitForReadyRead(20);
    }
    FError = QStringLiteral("%1 did not listen on %2 within %3 ms:\n%4").arg(program).arg(port).arg(timeoutMs).arg(Output());
    return false;
}

QString Daemon::Output()
{
    // readAll drains the channel, so earlier output is kept in FOutput and each call returns the
    // whole log so far.
    if (FProcess)
        FOutput += FProcess->readAll();
    return QString::fromLocal8Bit(FOutput);
}

void Daemon::Stop()
{
    if (!FProcess || FProcess->state() == QProcess::NotRunning)
        return;
    // The child is asked to end first and is only killed if it is still running after 10 seconds.
    FProcess->terminate();
    if (!FProcess->waitForFinished(10000)) {
        FProcess->kill();
        FProcess->waitForFinished(5000);
    }
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

bool PortListening(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}

int BoundLoopbackUdp(int* port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    *port = ntohs(sa.sin_port);
    return fd;
}

int FreeUdpPort()
{
    int port = 0;
    ::close(BoundLoopbackUdp(&port));
    return port;
}

int OpenDescriptorCount()
{
    // Each entry in /proc/self/fd is one open descriptor of this process.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

int ThreadCount()
{
    // Each entry in /proc/self/task is one thread of this process.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

}  // namespace nettest
