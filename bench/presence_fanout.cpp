// Presence fan-out: 1,000 simulated clients each change their state once;
// the stand-in server fans every change out to 10 watching engines, which
// hold all 1,000 as friends. Measured: from the first change sent until
// every watcher's model shows every change. Reference, in the same run: the
// same frames from the same number of sockets through a plain relay that
// copies each to the 10 receivers.
#include "bench/support/BenchSupport.h"
#include "engine/core/QuorvixClient.h"
#include "engine/crypto/Md5.h"
#include "engine/model/ContactModel.h"
#include "engine/protocol/PacketWriter.h"
#include "platform/AnsiText.h"
#include "standin/StandinServer.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// 1,000 contacts times 10 watchers gives the 10,000 changes that must all be seen.
constexpr int kContacts = 1000;
constexpr int kWatchers = 10;

// True only when the file opens and every byte is written.
bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes the two configuration files an engine reads from its program folder. main still sets each
// engine's server address and port directly afterwards.
bool MakeProgramFolder(const QString& folder)
{
    QDir().mkpath(folder);
    return WriteFile(folder + QStringLiteral("/LoginHost.xml"),
                     "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<LoginHost>\n"
                     "  <LoginServer Address=\"127.0.0.1\" Port=\"8000\"/>\n</LoginHost>\n") &&
           WriteFile(folder + QStringLiteral("/ClientConfig.XML"),
                     "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<ClientConfig>\n  <Login>\n"
                     "    <LoginName Value=\"\"/>\n    <Password Value=\"\"/>\n    <LoginState Value=\"1\"/>\n"
                     "    <LeaveMessage Value=\"\"/>\n    <LoginedUsers/>\n    <AutoLogin Value=\"false\"/>\n"
                     "    <AutoStart Value=\"false\"/>\n    <LoginServer Address=\"127.0.0.1\" Port=\"8000\"/>\n"
                     "    <ProxyServer Type=\"0\" Address=\"\" Port=\"0\" UserName=\"\" Password=\"\" Domain=\"\"/>\n"
                     "    <AutoConnect Value=\"false\" Interval=\"30\" Times=\"0\"/>\n  </Login>\n  <Listener>\n"
                     "    <MainListenPort Value=\"0\"/>\n    <UserPort80 Value=\"false\"/>\n"
                     "    <UserPort443 Value=\"false\"/>\n  </Listener>\n</ClientConfig>\n");
}


// Four zero-padded digits, for example 7 gives "c0007". The leading 'c' is what everyWatcherSees
// uses to pick contacts out of a watcher's friends, since watchers are named "w0" to "w9".
QString Contact(int i) { return QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')); }

// The state change each simulated contact sends: state byte 2 and a status text.
TPacketWriter LeaveFrame()
{
    TPacketWriter w(QxCmd::OwnStateChange, 8);
    w.WriteByte(2, "state").WriteShortText(QStringLiteral("忙碌"), "status");
    return w;
}

// The plain relay: every frame read from a sender goes to every receiver.
double PlainRelayMs(qsizetype frameBytes)
{
    QTcpServer relay;
    relay.listen(QHostAddress::LocalHost);
    std::vector<QTcpSocket*> inbound;
    std::vector<std::unique_ptr<QTcpSocket>> receivers, senders;
    QObject::connect(&relay, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = relay.nextPendingConnection())
            inbound.push_back(s);
    });
    for (int i = 0; i < kWatchers; ++i) {
        receivers.push_back(std::make_unique<QTcpSocket>());
        receivers.back()->connectToHost(QHostAddress::LocalHost, relay.serverPort());
    }
    // The receivers connect before any sender, so the first kWatchers accepted sockets are their
    // server ends. outs copies exactly those.
    qxbench::Pump([&] { return int(inbound.size()) == kWatchers; }, 10000);
    const std::vector<QTcpSocket*> outs = inbound;
    for (int i = 0; i < kContacts; ++i) {
        senders.push_back(std::make_unique<QTcpSocket>());
        senders.back()->connectToHost(QHostAddress::LocalHost, relay.serverPort());
        // After every 50 connects, it waits until all are accepted before opening more.
        if (senders.size() % 50 == 0)
            qxbench::Pump([&] { return inbound.size() == kWatchers + senders.size(); }, 30000);
    }
    // Only sockets from index kWatchers onward, the senders' server ends, copy what they read to
    // every receiver.
    for (size_t i = kWatchers; i < inbound.size(); ++i)
        QObject::connect(inbound[i], &QTcpSocket::readyRead, [s = inbound[i], &outs] {
            const QByteArray bytes = s->readAll();
            for (QTcpSocket* out : outs)
                out->write(bytes);
        });
    qint64 received = 0;
    for (auto& r : receivers)
        QObject::connect(r.get(), &QTcpSocket::readyRead, [s = r.get(), &received] { received += s->readAll().size(); });
    const QByteArray frame(int(frameBytes), 'x');
    QElapsedTimer clock;
    clock.start();
    for (auto& s : senders)
        s->write(frame);
    // Done once the receivers together hold 10 × 1,000 frames. The elapsed time is returned even
    // when the wait times out.
    qxbench::Pump([&] { return received >= qint64(kWatchers) * kContacts * frameBytes; }, 60000);
    return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    QTemporaryDir temp;
    qputenv("XDG_CONFIG_HOME", (temp.path() + QStringLiteral("/config")).toUtf8());

    TStandinServer server(temp.path() + QStringLiteral("/server"));
    TAccountStore store;
    TLoginService login(server, store);
    TContactStore contacts(store);
    TContactService service(server, login, store, contacts);
    if (!server.Listen(0)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    // The account and friend additions are bracketed by BeginBatch and EndBatch.
    store.BeginBatch();
    for (int i = 0; i < kContacts; ++i) {
        TAccountStore::Account a;
        a.Login = a.DisplayName = Contact(i);
        store.AddAccount(a, QStringLiteral("pw"));
    }
    for (int w = 0; w < kWatchers; ++w) {
        TAccountStore::Account a;
        a.Login = a.DisplayName = QStringLiteral("w%1").arg(w);
        store.AddAccount(a, QStringLiteral("pw"));
        for (int i = 0; i < kContacts; ++i)
            store.AddFriend(a.Login, Contact(i), QStringLiteral("1"));
    }
    store.EndBatch();

    // The watchers: real engines, logged in with their 1,000 friends each.
    std::vector<std::unique_ptr<TQuorvixClient>> watchers;
    for (int w = 0; w < kWatchers; ++w) {
        const QString folder = temp.path() + QStringLiteral("/client%1").arg(w);
        if (!MakeProgramFolder(folder))
            return 1;
        auto c = std::make_unique<TQuorvixClient>(nullptr, folder);
        c->SetServerAddress(QStringLiteral("127.0.0.1"));
        c->SetServerPort(server.Port());
        bool got = false;
        // The friend list arriving is taken as the end of login. The handler is cleared afterwards
        // because it points at this local flag.
        c->OnGettedFriendList = [&got](QObject*) { got = true; };
        c->Login(QStringLiteral("w%1").arg(w), QStringLiteral("pw"), 1, QString(), false);
        if (!qxbench::Pump([&] { return got; }, 30000)) {
            std::fprintf(stderr, "watcher %d did not log in\n", w);
            return 1;
        }
        c->OnGettedFriendList = nullptr;
        watchers.push_back(std::move(c));
    }

    // The contacts: simulated clients that log in with the bare request.
    std::vector<std::unique_ptr<QTcpSocket>> sims;
    // The MD5 hex of the ANSI-encoded password, matching the "pw" the accounts were created with.
    const QString digest = Md5Hex(ToAnsi(QStringLiteral("pw")));
    for (int i = 0; i < kContacts; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, server.Port());
        TPacketWriter w(QxCmd::LoginRequest, 48);
        w.WriteCardinal(0, "version").WriteShortText(Contact(i), "login").WriteShortText(digest, "password");
        w.WriteByte(1, "state");
        s->write(w.Frame());
        // Replies to the simulated clients are read and thrown away.
        QObject::connect(s.get(), &QTcpSocket::readyRead, s.get(), [p = s.get()] { p->readAll(); });
        sims.push_back(std::move(s));
        // A few at a time, so the listen backlog never overflows into SYN retries.
        if (sims.size() % 50 == 0 &&
            !qxbench::Pump([&] { return login.OnlineCount() == kWatchers + int(sims.size()); }, 30000)) {
            std::fprintf(stderr, "contact %d did not log in\n", i);
            return 1;
        }
    }
    // True only when, in every watcher's model, every friend whose key starts with 'c' has the
    // given state.
    auto everyWatcherSees = [&](uint8_t state) {
        for (const auto& c : watchers)
            for (const auto& e : c->Model().Friends)
                if (e.Key.startsWith(QLatin1Char('c')) && e.Object->State != state)
                    return false;
        return true;
    };
    // All contacts must show state 1 everywhere first, so the timed phase measures only the change
    // to state 2.
    if (!qxbench::Pump([&] { return login.OnlineCount() == kWatchers + kContacts && everyWatcherSees(1); }, 60000)) {
        std::fprintf(stderr, "the contacts did not all come online (%d)\n", login.OnlineCount());
        return 1;
    }

    const TPacketWriter leave = LeaveFrame();
    QElapsedTimer clock;
    // The clock covers writing all 1,000 frames and waiting for every watcher's model to show
    // state 2.
    clock.start();
    for (auto& s : sims)
        s->write(leave.Frame());
    if (!qxbench::Pump([&] { return everyWatcherSees(2); }, 120000)) {
        std::fprintf(stderr, "not every change arrived\n");
        return 1;
    }
    const double ours = clock.nsecsElapsed() / 1e6;

    // The presence frame each watcher receives: 0x08 with login, state and text.
    TPacketWriter presence(QxCmd::ContactStateChange, 16);
    presence.WriteShortText(Contact(0), "login").WriteByte(2, "state").WriteShortText(QStringLiteral("忙碌"), "leave");
    // The plain relay moves frames of this presence frame's length, so both paths carry the same
    // bytes per change.
    const double plain = PlainRelayMs(presence.Length());

    std::printf("presence fan-out: %d contacts x %d watchers = %d changes seen\n", kContacts, kWatchers,
                kContacts * kWatchers);
    std::printf("  stand-in server to engine models: %8.1f ms\n", ours);
    std::printf("  plain relay of the same frames:   %8.1f ms\n", plain);
    std::printf("  ratio: %.2f\n", ours / plain);
    sims.clear();
    watchers.clear();
    return 0;
}
