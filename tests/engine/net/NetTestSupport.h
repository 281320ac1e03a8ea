#pragma once
// Loopback peers for the socket tests: a raw echo server of the test's own
// (no code of the socket layer inside), scripted one-shot servers, real
// proxy daemons started on free ports, and counters of threads and
// descriptors.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nettest {

// Echoes every byte back on each connection; sends Hello first when set.
class EchoServer {
public:
    explicit EchoServer(QByteArray hello = {});
    ~EchoServer();
    int Port() const { return FPort; }
    int Accepted() const { return FAccepted; }

private:
    void Serve(int fd);
    int FListen = -1;
    int FPort = 0;
    QByteArray FHello;
    std::atomic<bool> FStop{false};
    std::atomic<int> FAccepted{0};
    std::thread FAcceptThread;
    std::mutex FLock;
    std::vector<int> FClients;
    std::vector<std::thread> FThreads;
};

// Accepts connections and runs Script(fd) for each on its own thread; the
// descriptor is closed after the script returns (unless it closed it).
class ScriptServer {
public:
    explicit ScriptServer(std::function<void(int fd)> script);
    ~ScriptServer();
    int Port() const { return FPort; }

private:
    int FListen = -1;
    int FPort = 0;
    std::function<void(int)> FScript;
    std::atomic<bool> FStop{false};
    std::thread FAcceptThread;
    std::mutex FLock;
    std::vector<int> FClients;
    std::vector<std::thread> FThreads;
};

// Blocking helpers on raw descriptors for scripts.
QByteArray ReadExactly(int fd, int n, int timeoutMs = 5000);
QByteArray ReadUntil(int fd, const QByteArray& end, int timeoutMs = 5000);
void WriteAll(int fd, const QByteArray& data);

// A real daemon started on a loopback port. Start() writes nothing itself:
// the caller puts the config into Dir() first, with the port from NextPort().
class Daemon {
public:
    Daemon();
    ~Daemon();
    QString Dir() const { return FDir.path(); }
    // Starts program and waits until Port accepts connections. False with a
    // description (including the daemon's output) in Error().
    bool Start(const QString& program, const QStringList& args, int port, int timeoutMs = 20000);
    void Stop();
    QString Error() const { return FError; }
    QString Output();

private:
    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FProcess;
    QString FError;
    QByteArray FOutput;
};

bool RunningAsRoot();
// Is something listening on 127.0.0.1:port?
bool PortListening(int port);
int FreeUdpPort();
// A UDP socket bound to a free loopback port, which goes into *port.
int BoundLoopbackUdp(int* port);

int OpenDescriptorCount();
int ThreadCount();

}  // namespace nettest
