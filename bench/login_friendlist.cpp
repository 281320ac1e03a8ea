// Time from Login to the friend-list event for 5,000 friends, beside the time
// the very frames of that login take to cross a plain loopback TCP socket in
// the same run. The frames are recorded once from a login against the
// stand-in server; the timed logins are then served those recorded frames by
// a plain socket server on its own thread, so the server's database reads and
// frame building do not count against the engine.
#include "bench/support/BenchSupport.h"
#include "engine/core/QuorvixClient.h"
#include "engine/protocol/CommandCodes.h"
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
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFriends = 5000;
int kRounds = 7;  // the first argument overrides it (profiling runs)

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

// A listening socket on an ephemeral loopback port; sa receives its address.
int LoopbackListener(sockaddr_in& sa)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sa = sockaddr_in{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listener, 4);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len);
    return listener;
}

// Milliseconds for bytes to cross a fresh loopback TCP connection, read in
// 64 KiB pieces by a second thread.
double PlainTransferMs(const QByteArray& bytes)
{
    sockaddr_in sa;
    const int listener = LoopbackListener(sa);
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

// The request each recorded server frame answers; 0 for the greeting sent on
// connect.
int RequestOf(uint8_t reply)
{
    switch (reply) {
    case QxCmd::ServerHello: return 0;
    case QxCmd::LoginResult: return QxCmd::LoginRequest;
    case QxCmd::ServerUDPPort: return QxCmd::ServerUDPPortRequest;
    case QxCmd::TeamList: return QxCmd::TeamListRequest;
    case QxCmd::GroupList:
    case QxCmd::FriendList: return QxCmd::FriendListRequest;
    case QxCmd::FollowerList: return QxCmd::FollowListRequest2;
    case QxCmd::FollowedList: return QxCmd::FollowListRequest1;
    case QxCmd::Blacklist: return QxCmd::BlacklistRequest;
    case QxCmd::WebTabs: return QxCmd::WebTabRequest;
    default: return -1;
    }
}

// Serves recorded frames over plain blocking sockets on its own thread: the
// greeting on connect, then each request's recorded replies in one send.
// Other requests (session key, capabilities...) are taken without an answer,
// as the stand-in takes them.
class TReplayServer {
public:
    explicit TReplayServer(std::map<int, QByteArray> replies) : fReplies(std::move(replies))
    {
        sockaddr_in sa;
        fListener = LoopbackListener(sa);
        fPort = ntohs(sa.sin_port);
        fThread = std::thread([this] { Run(); });
    }
    ~TReplayServer()
    {
        fStop = true;
        ::shutdown(fListener, SHUT_RDWR);
        fThread.join();
        ::close(fListener);
    }
    quint16 Port() const { return fPort; }

private:
    void Run()
    {
        while (!fStop) {
            const int peer = ::accept(fListener, nullptr, nullptr);
            if (peer < 0)
                return;
            Serve(peer);
            ::close(peer);
        }
    }
    void Reply(int peer, int request)
    {
        const auto it = fReplies.find(request);
        if (it == fReplies.end())
            return;
        qsizetype sent = 0;
        while (sent < it->second.size()) {
            const ssize_t n = ::send(peer, it->second.constData() + sent, size_t(it->second.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }
    void Serve(int peer)
    {
        Reply(peer, 0);
        std::vector<char> in;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            in.insert(in.end(), buffer, buffer + n);
            size_t used = 0;
            while (in.size() - used >= 3) {
                const size_t length = uint8_t(in[used + 1]) | size_t(uint8_t(in[used + 2])) << 8;
                if (length < 3)
                    return;  // not a frame: drop the connection
                if (in.size() - used < length)
                    break;
                Reply(peer, uint8_t(in[used]));
                used += length;
            }
            in.erase(in.begin(), in.begin() + std::ptrdiff_t(used));
        }
    }

    std::map<int, QByteArray> fReplies;
    int fListener = -1;
    quint16 fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// CPU time of the calling thread: the engine's own work on the main thread,
// which the load of the machine changes less than the wall clock.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        kRounds = std::max(1, std::atoi(argv[1]));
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
    std::map<int, QByteArray> replies;
    client.Dispatcher().OnFrame = [&](uint8_t code, const char* body, int size) {
        const int length = size + 3;
        QByteArray frame;
        frame.append(char(code)).append(char(length & 0xFF)).append(char(length >> 8)).append(body, size);
        frames += frame;
        replies[RequestOf(code)] += frame;
    };
    bool got = false;
    client.OnGettedFriendList = [&](QObject*) { got = true; };

    auto login = [&]() -> bool {
        frames.clear();
        got = false;
        client.Login(QStringLiteral("alice"), QStringLiteral("secret"), 1, QString(), false);
        if (!WaitUntil([&] { return got; }, 60000)) {
            std::fprintf(stderr, "the friend list did not arrive\n");
            return false;
        }
        if (client.Model().Friends.Count() != kFriends + 1) {
            std::fprintf(stderr, "friend list incomplete: %d\n", client.Model().Friends.Count());
            return false;
        }
        return true;
    };
    auto logout = [&](const std::function<bool()>& serverDone) {
        client.Logout();
        WaitUntil([&] { return !client.Connected() && serverDone(); }, 10000);
    };

    // One login against the stand-in records what its server sends.
    if (!login())
        return 1;
    logout([&] { return server.Sessions().empty(); });
    const QByteArray loginFrames = frames;
    if (replies.count(-1)) {
        std::fprintf(stderr, "the stand-in sent a frame the replay server cannot place\n");
        return 1;
    }

    TReplayServer replay(replies);
    QElapsedTimer clock;
    double firstListFrameMs = 0;  // when the first friend-list frame reached the engine
    client.Dispatcher().OnFrame = [&](uint8_t code, const char*, int) {
        if (code == QxCmd::FriendList && firstListFrameMs == 0)
            firstListFrameMs = clock.nsecsElapsed() / 1e6;
    };
    client.SetServerPort(replay.Port());
    std::vector<double> loginMs, plainMs, beforeListMs, listMs, cpuMs;
    for (int round = 0; round <= kRounds; ++round) {
        firstListFrameMs = 0;
        const double cpuStart = ThreadCpuMs();
        clock.start();
        if (!login())
            return 1;
        const double ms = clock.nsecsElapsed() / 1e6;
        const double cpu = ThreadCpuMs() - cpuStart;
        logout([] { return true; });
        if (round == 0)
            continue;  // warm-up
        loginMs.push_back(ms);
        beforeListMs.push_back(firstListFrameMs);
        listMs.push_back(ms - firstListFrameMs);
        cpuMs.push_back(cpu);
        plainMs.push_back(PlainTransferMs(loginFrames));
    }
    const double ours = qxbench::Median(loginMs);
    const double plain = qxbench::Median(plainMs);
    std::printf("login to friend list, %d friends (%lld bytes of frames): %.2f ms (median of %d, best %.2f)\n",
                kFriends, static_cast<long long>(loginFrames.size()), ours, kRounds,
                *std::min_element(loginMs.begin(), loginMs.end()));
    std::printf("  of which login until the first friend-list frame: %.2f ms, the friend list: %.2f ms\n",
                qxbench::Median(beforeListMs), qxbench::Median(listMs));
    std::printf("  main-thread CPU time: %.2f ms\n", qxbench::Median(cpuMs));
    std::printf("same frames over a plain loopback socket:            %.3f ms\n", plain);
    std::printf("ratio: %.1f\n", ours / plain);
    return 0;
}
