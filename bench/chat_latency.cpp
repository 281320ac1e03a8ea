// Chat between two engines on loopback through the in-process stand-in
// server: time from send to acknowledgement (median, 99th percentile) and
// sustained messages per second, on the server relay and on a direct TCP
// link. Beside them, in the same run, the round trip of the same bytes
// through a plain TCP echo and through a plain relay server.
#include "bench/support/BenchSupport.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/DayTime.h"
#include "standin/StandinServer.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using qxbench::Pump;

struct Stats {
    double Median = 0, P99 = 0;
};

Stats Summarise(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    // Takes its own copy and sorts it; times are in microseconds. The median is element size/2,
    // and p99 is element size*99/100 capped at the last one, so 2000 samples give elements 1000
    // and 1980.
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// One chat-like packet with fixed names, font and text; the plain echo and relay references send
// exactly these bytes.
QByteArray SampleFrame()
{
    TPacketWriter w(0x3A);
    w.WriteShortText(QStringLiteral("bob"), "r").WriteShortText(QStringLiteral("alice"), "s").WriteCardinal(1);
    w.WriteTime(NowDays()).WriteShortText(QStringLiteral("宋体,9"), "f").WriteLongText(QStringLiteral("你好，这是一条测试消息"), "t");
    return w.Frame();
}

// Round trips of one frame: client -> echo, or client -> relay -> peer -> relay -> client.
Stats PlainRoundTrips(bool throughRelay, int count)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    std::vector<QTcpSocket*> accepted;
    // Every accepted socket turns on low delay. In echo mode it writes back what it read; in relay
    // mode it forwards the bytes to every other accepted socket.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            accepted.push_back(s);
            QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
                const QByteArray bytes = s->readAll();
                if (!throughRelay) {
                    s->write(bytes);
                    return;
                }
                // relay: hand to the other connection
                for (QTcpSocket* o : accepted)
                    if (o != s)
                        o->write(bytes);
            });
        }
    });
    // a is the sender. In relay mode b is the peer, writing back all it reads, so a frame goes a,
    // server, b, server, a.
    QTcpSocket a, b;
    a.connectToHost(QHostAddress::LocalHost, server.serverPort());
    a.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (throughRelay) {
        b.connectToHost(QHostAddress::LocalHost, server.serverPort());
        b.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(&b, &QTcpSocket::readyRead, [&] { b.write(b.readAll()); });  // the peer answers
    }
    // The timed loop starts only once the server has accepted one connection, or two when
    // relaying.
    Pump([&] { return accepted.size() == (throughRelay ? 2u : 1u); });
    const QByteArray frame = SampleFrame();
    std::vector<double> us;
    QElapsedTimer t;
    for (int i = 0; i < count; ++i) {
        qint64 got = 0;
        t.start();
        a.write(frame);
        // Replies may arrive in pieces, so bytes are added up until a whole frame's length is
        // back.
        Pump([&] {
            got += a.readAll().size();
            return got >= frame.size();
        });
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    return Summarise(us);
}

}  // namespace

int main(int argc, char* argv[])
{
    // Uses the offscreen platform, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    QTemporaryDir temp;
    // The clients' configuration goes under the run's temporary folder.
    qputenv("XDG_CONFIG_HOME", (temp.path() + QStringLiteral("/config")).toUtf8());
    // The peer-to-peer boxes offer only the loopback address.
    TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
    TStandinServer server(temp.path() + QStringLiteral("/server"));
    TAccountStore store;
    TLoginService login(server, store);
    TChatService chat(server, login, store);
    server.Listen(0);
    // Two accounts with password pw, each with a group "1" holding the other as a friend, so each
    // side knows the other.
    for (const char* name : {"alice", "bob"}) {
        TAccountStore::Account acc;
        acc.Login = acc.DisplayName = QString::fromLatin1(name);
        store.AddAccount(acc, QStringLiteral("pw"));
    }
    store.AddGroup(QStringLiteral("alice"), QStringLiteral("1"), QStringLiteral("好友"));
    store.AddGroup(QStringLiteral("bob"), QStringLiteral("1"), QStringLiteral("好友"));
    store.AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
    store.AddFriend(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("1"));

    std::vector<std::unique_ptr<TQuorvixClient>> clients;
    // Login failure is only reported. The clients live in unique_ptrs, so the references returned
    // stay valid when the vector grows.
    auto newClient = [&](const QString& name) -> TQuorvixClient& {
        Timing t;
        t.ProbePause = 5;
        t.UDPHelloPause = 1;
        auto c = qxbench::NewClient(temp.path() + QLatin1Char('/') + name, server.Port(), t);
        if (!qxbench::LogIn(*c, name))
            std::fprintf(stderr, "login of %s failed\n", qPrintable(name));
        clients.push_back(std::move(c));
        return *clients.back();
    };
    TQuorvixClient& a = newClient(QStringLiteral("alice"));
    TQuorvixClient& b = newClient(QStringLiteral("bob"));
    int received = 0;
    // received counts Bob's arrivals; failed counts Alice's sends that were given up.
    b.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>&) { ++received; };
    int failed = 0;
    a.OnSendMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixMessage>&) { ++failed; };

    const int kLatency = 2000, kBurst = 20000;
    const QString text = QStringLiteral("你好，这是一条测试消息");
    // First kLatency sends, one at a time, each timed until Alice has no pending message. Then a
    // burst of kBurst sends that pauses every 200 until fewer than 2000 are pending. The rate
    // counts the drain too; for example 20000 messages in 4 s is 5000 msg/s.
    auto measure = [&](const std::shared_ptr<TQuorvixPtoPBox>& box, const char* name, double relayRefMedian) {
        std::vector<double> us;
        QElapsedTimer t;
        for (int i = 0; i < kLatency; ++i) {
            t.start();
            box->SendChatMessage(QStringLiteral("宋体,9"), text);
            Pump([&] { return a.PendingMessages.Count() == 0; });
            us.push_back(double(t.nsecsElapsed()) / 1000.0);
        }
        const Stats s = Summarise(us);
        const int before = received;
        t.start();
        for (int i = 0; i < kBurst; ++i) {
            box->SendChatMessage(QStringLiteral("宋体,9"), text);
            if (i % 200 == 199)
                Pump([&] { return a.PendingMessages.Count() < 2000; });
        }
        // Waits up to 120 s for every burst message to be both acknowledged and received by Bob.
        const bool all = Pump([&] { return a.PendingMessages.Count() == 0 && received - before == kBurst; }, 120000);
        if (!all)
            std::fprintf(stderr, "%s: burst incomplete: %d of %d shown, %d still pending, %d given up\n", name,
                         received - before, kBurst, a.PendingMessages.Count(), failed);
        const double rate = kBurst / (double(t.nsecsElapsed()) / 1e9);
        std::printf("%-12s send->ack median %8.1f us  p99 %8.1f us  (%.2fx plain relay median)  sustained %8.0f msg/s\n",
                    name, s.Median, s.P99, s.Median / relayRefMedian, rate);
        return rate;
    };

    const Stats echo = PlainRoundTrips(false, kLatency);
    const Stats relay = PlainRoundTrips(true, kLatency);
    std::printf("reference    plain TCP echo round trip median %8.1f us  p99 %8.1f us\n", echo.Median, echo.P99);
    std::printf("reference    plain relay round trip    median %8.1f us  p99 %8.1f us\n", relay.Median, relay.P99);

    // Relay: no listeners, so the channels stay on the server.
    std::vector<std::shared_ptr<TBlockingTCPServer>> kept;
    // Copies of the listeners' pointers keep those objects alive after Clear.
    for (const auto& e : a.Listeners)
        kept.push_back(e.Object);
    a.Listeners.Clear();
    const auto relayBox = a.GetUser(QStringLiteral("bob"), false)->GetPtoPBox();
    measure(relayBox, "relay", relay.Median);

    // Direct TCP: Bob asks, Alice (without a listener) connects to him.
    relayBox->Destroy();
    b.GetUser(QStringLiteral("alice"), false)->PtoPBox.reset();
    a.GetUser(QStringLiteral("bob"), false)->PtoPBox.reset();
    const auto bBox = b.GetUser(QStringLiteral("alice"), false)->GetPtoPBox();
    Pump([&] {
        const auto box = a.GetUser(QStringLiteral("bob"), false)->PtoPBox;
        return box && box->GetLinkMode() == TQuorvixPtoPBox::lmOutgoingTCP && bBox->GetLinkMode() == TQuorvixPtoPBox::lmAcceptedTCP;
    });
    const auto tcpBox = a.GetUser(QStringLiteral("bob"), false)->PtoPBox;
    // Pump's result is not checked, so the link mode is checked again here and the program ends
    // with 1 if it was not reached.
    if (!tcpBox || tcpBox->GetLinkMode() != TQuorvixPtoPBox::lmOutgoingTCP) {
        std::fprintf(stderr, "direct TCP link not reached\n");
        return 1;
    }
    const double rate = measure(tcpBox, "direct TCP", relay.Median);
    std::printf("direct TCP sustained rate vs goal of 5000 msg/s: %.2fx\n", rate / 5000.0);
    // The clients are destroyed here, while the server, store and kept listeners still exist.
    clients.clear();
    return 0;
}
