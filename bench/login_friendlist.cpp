// Time from Login to the friend-list event for 5,000 friends, against an
// in-process stand-in server on loopback, beside the time the very frames of
// that login take to cross a plain loopback TCP socket in the same run.
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "standin/StandinServer.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFriends = 5000;
constexpr int kRounds = 7;

bool WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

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

// Milliseconds for bytes to cross a fresh loopback TCP connection, read in
// 64 KiB pieces by a second thread.
double PlainTransferMs(const QByteArray& bytes)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
    const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(sender, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    const int receiver = ::accept(listener, nullptr, nullptr);

    QElapsedTimer clock;
    clock.start();
    std::thread reader([&] {
        std::vector<char> buffer(65536);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::recv(receiver, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            got += n;
        }
    });
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(sender, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    reader.join();
    const double ms = clock.nsecsElapsed() / 1e6;
    ::close(sender);
    ::close(receiver);
    ::close(listener);
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    QTemporaryDir temp;
    const QString program = temp.path() + QStringLiteral("/GXQM");
    if (!temp.isValid() || !MakeProgramFolder(program)) {
        std::fprintf(stderr, "cannot prepare the program folder\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", (temp.path() + QStringLiteral("/config")).toUtf8());

    TStandinServer server(temp.path() + QStringLiteral("/server"));
    TAccountStore store;
    TLoginService service(server, store);
    TAccountStore::Account me;
    me.Login = me.DisplayName = QStringLiteral("alice");
    store.BeginBatch();
    store.AddAccount(me, QStringLiteral("secret"));
    for (int i = 0; i < kFriends; ++i) {
        TAccountStore::Account a;
        a.Login = QStringLiteral("friend%1").arg(i);
        a.DisplayName = QStringLiteral("好友%1").arg(i);
        store.AddAccount(a, QStringLiteral("x"));
        store.AddFriend(me.Login, a.Login, QString::number(i % 10));
    }
    store.EndBatch();
    if (!server.Listen(0)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }

    TQuorvixClient client(nullptr, program);
    client.SetServerAddress(QStringLiteral("127.0.0.1"));
    client.SetServerPort(server.Port());
    QByteArray frames;  // every frame of one login as it arrived
    client.Dispatcher().OnFrame = [&](uint8_t code, const char* body, int size) {
        const int length = size + 3;
        frames.append(char(code)).append(char(length & 0xFF)).append(char(length >> 8)).append(body, size);
    };
    bool got = false;
    client.OnGettedFriendList = [&](QObject*) { got = true; };

    std::vector<double> loginMs, plainMs;
    QByteArray loginFrames;
    for (int round = 0; round < kRounds; ++round) {
        frames.clear();
        got = false;
        QElapsedTimer clock;
        clock.start();
        client.Login(QStringLiteral("alice"), QStringLiteral("secret"), 1, QString(), false);
        if (!WaitUntil([&] { return got; }, 60000)) {
            std::fprintf(stderr, "the friend list did not arrive\n");
            return 1;
        }
        loginMs.push_back(clock.nsecsElapsed() / 1e6);
        if (client.Model().Friends.Count() != kFriends + 1) {
            std::fprintf(stderr, "friend list incomplete: %d\n", client.Model().Friends.Count());
            return 1;
        }
        loginFrames = frames;
        client.Logout();
        WaitUntil([&] { return !client.Connected() && server.Sessions().empty(); }, 10000);
        plainMs.push_back(PlainTransferMs(loginFrames));
    }
    const double ours = Median(loginMs);
    const double plain = Median(plainMs);
    std::printf("login to friend list, %d friends (%lld bytes of frames): %.2f ms (median of %d)\n", kFriends,
                static_cast<long long>(loginFrames.size()), ours, kRounds);
    std::printf("same frames over a plain loopback socket:            %.3f ms\n", plain);
    std::printf("ratio: %.1f\n", ours / plain);
    return 0;
}
