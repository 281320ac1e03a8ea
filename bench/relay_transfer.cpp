// A file relayed through the stand-in messaging server in acknowledged
// 1,024-byte chunks (sender -> server -> receiver), beside the same bytes
// through a plain TCP relay in the same run; then both again with 1 ms and
// 10 ms of delay added to every hand-over of the relay in front of the
// server. Stop-and-wait pays that delay twice per chunk, so the delayed runs
// move fewer bytes.
#include "bench/support/BenchSupport.h"
#include "engine/core/QuorvixClient.h"
#include "engine/crypto/Md5.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/transfer/RelayedFileTransmitter.h"
#include "platform/MainThread.h"
#include "standin/StandinServer.h"
#include "standin/handlers/ChunkService.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// Forwards every connection to a target, holding each piece of bytes for
// DelayMs before passing it on (0: at once).
class TDelayRelay {
public:
    TDelayRelay(quint16 targetPort, int delayMs) : fTarget(targetPort), fDelay(delayMs)
    {
        fServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&fServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* in = fServer.nextPendingConnection()) {
                auto* out = new QTcpSocket(in);
                out->connectToHost(QHostAddress::LocalHost, fTarget);
                Pipe(in, out);
                Pipe(out, in);
                QObject::connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
            }
        });
    }
    quint16 Port() const { return fServer.serverPort(); }

private:
    void Pipe(QTcpSocket* from, QTcpSocket* to)
    {
        from->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(from, &QTcpSocket::readyRead, to, [this, from, to] {
            const QByteArray bytes = from->readAll();
            if (fDelay == 0)
                to->write(bytes);
            else
                QTimer::singleShot(fDelay, Qt::PreciseTimer, to, [to, bytes] { to->write(bytes); });
        });
    }
    QTcpServer fServer;
    quint16 fTarget;
    int fDelay;
};

QString MakeFile(const QString& path, qint64 size)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 left = size; left > 0; left -= block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        f.write(block.constData(), std::min<qint64>(left, block.size()));
    }
    return path;
}


// Seconds for size bytes to cross the relay from one plain socket to another.
double PlainRelaySeconds(int delayMs, qint64 size)
{
    QTcpServer sink;
    sink.listen(QHostAddress::LocalHost, 0);
    qint64 got = 0;
    QObject::connect(&sink, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = sink.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, [&got, s] { got += s->readAll().size(); });
    });
    TDelayRelay relay(sink.serverPort(), delayMs);
    QTcpSocket sender;
    sender.connectToHost(QHostAddress::LocalHost, relay.Port());
    sender.waitForConnected(5000);
    const QByteArray block(64 * 1024, 'x');
    QElapsedTimer t;
    t.start();
    for (qint64 left = size; left > 0; left -= block.size()) {
        sender.write(block.constData(), std::min<qint64>(left, block.size()));
        while (sender.bytesToWrite() > 4 * block.size())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    qxbench::Pump([&] { return got >= size; }, 600000);
    return t.nsecsElapsed() / 1e9;
}

struct TSetup {
    QTemporaryDir Temp;
    std::unique_ptr<TStandinServer> Server;
    std::unique_ptr<TAccountStore> Store;
    std::unique_ptr<TLoginService> Login;
    std::unique_ptr<TChunkService> Chunks;
};

std::unique_ptr<TQuorvixClient> LoggedIn(const QString& folder, quint16 port, const QString& login)
{
    auto c = qxbench::NewClient(folder, port);
    return qxbench::LogIn(*c, login, 10000) ? std::move(c) : nullptr;
}

// Seconds for a file of size bytes to go from A to the server and from the
// server to B, both engines talking to the server through a relay that adds
// delayMs; negative when it failed.
double EngineRelaySeconds(int delayMs, qint64 size)
{
    TSetup s;
    s.Server = std::make_unique<TStandinServer>(s.Temp.path() + QStringLiteral("/server"));
    s.Store = std::make_unique<TAccountStore>();
    s.Login = std::make_unique<TLoginService>(*s.Server, *s.Store);
    s.Chunks = std::make_unique<TChunkService>(*s.Server, *s.Login, *s.Store);
    s.Server->Listen(0);
    for (const char* login : {"alice", "bob"}) {
        TAccountStore::Account a;
        a.Login = a.DisplayName = QLatin1String(login);
        s.Store->AddAccount(a, QStringLiteral("pw"));
    }
    TDelayRelay relay(s.Server->Port(), delayMs);
    auto a = LoggedIn(s.Temp.path() + QStringLiteral("/a"), relay.Port(), QStringLiteral("alice"));
    auto b = LoggedIn(s.Temp.path() + QStringLiteral("/b"), relay.Port(), QStringLiteral("bob"));
    if (!a || !b)
        return -1;
    const QString source = MakeFile(s.Temp.path() + QStringLiteral("/payload.bin"), size);
    QElapsedTimer t;
    t.start();
    bool sent = false;
    auto up = TFileTransmitter::Create(&a->ServerConnection(), source);
    up->OnCompleted = [&](TRelayedFileTransmitter*) { sent = true; };
    if (!qxbench::Pump([&] { return sent; }, 1200000))
        return -1;
    QString received;
    b->OnDownloadFile = [&](QObject*, const QString& name) { received = name; };
    b->RequestDownloadFile(QStringLiteral("payload.bin"));
    if (!qxbench::Pump([&] { return !received.isEmpty(); }, 1200000))
        return -1;
    const double seconds = t.nsecsElapsed() / 1e9;
    if (Md5HexOfFile(received) != Md5HexOfFile(source))
        return -1;
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    struct {
        int delayMs;
        qint64 size;
    } runs[] = {{0, 50LL << 20}, {1, 1LL << 20}, {10, 256LL << 10}};
    std::printf("%-8s %12s %16s %16s %8s\n", "delay", "bytes", "relayed B/s", "plain relay B/s", "ratio");
    for (const auto& r : runs) {
        const double ours = EngineRelaySeconds(r.delayMs, r.size);
        const double plain = PlainRelaySeconds(r.delayMs, r.size);
        if (ours <= 0) {
            std::printf("%-8d relayed transfer failed\n", r.delayMs);
            return 1;
        }
        const double oursRate = r.size / ours;
        const double plainRate = r.size / plain;
        std::printf("%-5d ms %12lld %16.0f %16.0f %8.4f\n", r.delayMs, static_cast<long long>(r.size), oursRate,
                    plainRate, oursRate / plainRate);
    }
    return 0;
}
