// Sends a file (256 MiB unless a size in MiB is given; "tcp", "udp" or
// "chat" after it runs one link only, "links" both bare links) from Alice to Bob as
// a peer-to-peer file transfer over a direct TCP link and over UDP on
// loopback, through an in-process stand-in server, and in the same run copies
// the same file through a plain blocking socket (file read, send, receive,
// file write). Prints the rates, their ratio, the duplicate blocks sent and
// the CPU time of each. The direct TCP transfer also runs between two chat
// windows (offered from A's window, accepted in B's), beside the bare engines.
#include "bench/support/BenchSupport.h"
#include "bench/support/BenchTalkingHost.h"
#include "chat/talking/TalkingFiles.h"
#include "chat/talking/TalkingForm.h"
#include "chat/talking/TalkingForms.h"
#include "chat/talking/TransmiteFileMission.h"
#include "ui/skin/QuorvixSkinForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/crypto/Md5.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/transfer/fast/PtoPFileTransmitter.h"
#include "engine/transfer/fast/SendFileRequestInfo.h"
#include "platform/MainThread.h"
#include "platform/TickCount.h"
#include "standin/StandinServer.h"
#include "standin/filerelay/FileRelayServer.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/FileRelayService.h"
#include "standin/handlers/LoginService.h"
#include "standin/store/AccountStore.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The measurements of one transfer. When Seconds stays 0, main reports that the transfer did not
// run.
struct Result {
    double Seconds = 0;
    double Cpu = 0;
    double SetupSeconds = 0;  // from the answer to the first block
    // The count reported by the sender's DuplicateSends.
    uint32_t Duplicates = 0;
    bool Identical = false;
};

// digest: the receiver also computes the whole file's MD5 as it writes,
// the real ceiling of a transfer that verifies what it received.
Result PlainCopy(const QString& source, const QString& target, bool digest)
{
    // The sender thread reads the file in 64 KiB pieces and loops over partial sends. The receiver
    // writes whatever each recv returns.
    const std::pair<int, int> pair = qxbench::LoopbackSocketPair();
    const int out = pair.first;
    const int in = pair.second;
    const double cpu0 = qxbench::CpuSeconds();
    QElapsedTimer t;
    t.start();
    std::thread sender([out, source] {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        QByteArray buf(64 * 1024, Qt::Uninitialized);
        for (qint64 n; (n = f.read(buf.data(), buf.size())) > 0;)
            for (qint64 sent = 0; sent < n;) {
                const ssize_t k = ::send(out, buf.constData() + sent, size_t(n - sent), 0);
                if (k <= 0)
                    return;
                sent += k;
            }
        ::shutdown(out, SHUT_WR);
    });
    QFile f(target);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray buf(64 * 1024, Qt::Uninitialized);
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (ssize_t n; (n = ::recv(in, buf.data(), buf.size(), 0)) > 0;) {
        f.write(buf.constData(), n);
        if (digest)
            md5.addData(QByteArrayView(buf.constData(), n));
    }
    f.close();
    const QString received = digest ? QString::fromLatin1(md5.result().toHex()) : QString();
    Result r;
    // Timed once the target is written and closed, but before the join and before any re-hashing.
    r.Seconds = t.nsecsElapsed() / 1e9;
    r.Cpu = qxbench::CpuSeconds() - cpu0;
    sender.join();
    ::close(out);
    ::close(in);
    const QString sent = Md5HexOfFile(source);
    // The comparison ignores case. Without digest, the target file is read back and hashed.
    r.Identical = (digest ? received : Md5HexOfFile(target)).compare(sent, Qt::CaseInsensitive) == 0;
    return r;
}

// Builds a client with shortened timing values. The vector owns it, so the returned pointer is
// valid only while that vector lives.
TQuorvixClient* NewClient(const QString& folder, quint16 port, std::vector<std::unique_ptr<TQuorvixClient>>& clients)
{
    Timing t;
    t.ConnectTimeout = 5000;
    t.UDPOfferFrom = 50;
    t.AddressQueryFrom = 20;
    t.FastStreamLinkWaitStep = 20;
    t.FastStreamResendAge = 300;
    t.SupervisionRoundPause = 20;
    t.SupervisionStepPause = 1;
    clients.push_back(qxbench::NewClient(folder, port, t));
    return clients.back().get();
}

// Logs Alice and Bob in, has Alice offer the file, answers the request as Bob into target, then
// waits for both sides to finish or for either side to report an error. An early return leaves a
// zero Result.
Result Transfer(const QString& work, quint16 port, bool udp, const QString& source, const QString& target)
{
    std::vector<std::unique_ptr<TQuorvixClient>> clients;
    TQuorvixClient* a = NewClient(work + (udp ? "/ua/" : "/ta/"), port, clients);
    TQuorvixClient* b = NewClient(work + (udp ? "/ub/" : "/tb/"), port, clients);
    Result r;
    if (!qxbench::LogIn(*a, QStringLiteral("alice"), 10000) || !qxbench::LogIn(*b, QStringLiteral("bob"), 10000))
        return r;
    if (udp)
        for (TQuorvixClient* c : {a, b})
            for (const auto& e : c->Listeners)
                e.Object->Close();  // offered, unreachable: only UDP gets through
    std::shared_ptr<TPtoPFileTransmitter> sender, receiver;
    std::shared_ptr<TSendFileRequestInfo> info;
    bool sent = false, received = false;
    QString error;
    // These handlers capture locals by reference, so they may fire only while this function is
    // still waiting in WaitUntil.
    a->OnSendedSendFileRequest = [&](QObject*, const std::shared_ptr<TPtoPFileTransmitter>& t) {
        sender = t;
        t->OnFinished = [&](TPtoPFileTransmitter*) { sent = true; };
        t->OnError = [&](TFastStreamTransmitter*, const QString& e) { error = e; };
    };
    b->OnGettedSendFileRequest = [&](QObject*, const std::shared_ptr<TSendFileRequestInfo>& i) { info = i; };
    a->SendFile(false, QString(), QStringLiteral("bob"), source, 0);
    // If Bob has no request after 10 s, the empty Result is returned.
    WaitUntil([&] { return bool(info); }, 10000);
    if (!info)
        return r;
    // Timing starts at Bob's answer, so login and the offer are not counted.
    const double cpu0 = qxbench::CpuSeconds();
    QElapsedTimer t;
    t.start();
    const uint32_t startTick = TickCount();
    receiver = TPtoPFileTransmitter::AnswerRequest(false, QString(), 0, info->LoginName, b, target, info->FileSize,
                                                   info->OppositeID, info->HashValue, info->PublicExponent,
                                                   info->Modulus, true);
    receiver->OnFinished = [&](TPtoPFileTransmitter*) { received = true; };
    receiver->OnError = [&](TFastStreamTransmitter*, const QString& e) { error = e; };
    receiver->ConnectToFileServer();
    int senderMode = -1, receiverMode = -1;
    WaitUntil(
        [&] {
            // The links the blocks and the acknowledgements took while the
            // transfer ran (they fall back to the relay when it ends).
            if (receiver->Transferred() < receiver->Size) {
                if (const auto c = sender->Channel())
                    senderMode = c->GetLinkMode();
                if (const auto c = receiver->Channel())
                    receiverMode = c->GetLinkMode();
            }
            return (sent && received) || !error.isEmpty();
        },
        600000);
    r.Seconds = t.nsecsElapsed() / 1e9;
    r.Cpu = qxbench::CpuSeconds() - cpu0;
    r.Duplicates = sender->DuplicateSends();
    // Set only when the receiver recorded a start tick. Ticks are divided by 1000, so a difference
    // of 120 gives 0.12 s.
    if (receiver->StartTick() != 0)
        r.SetupSeconds = (receiver->StartTick() - startTick) / 1000.0;
    if (!error.isEmpty())
        std::printf("  failed: %s\n", qPrintable(error));
    std::printf("  block size %u, link mode of the sender %d, of the receiver %d\n", unsigned(receiver->BlockSize),
                senderMode, receiverMode);
    sender.reset();
    receiver.reset();
    // Any reported error makes Identical false, even when the two files hash alike.
    r.Identical = error.isEmpty() && Md5HexOfFile(target) == Md5HexOfFile(source);
    return r;
}

// The main window's part for the chat windows of one engine, no more.
class TBenchHost : public qxbench::TBenchTalkingHost {
public:
    // Installs the talking-file handlers on this host. The destructor frees every talking form of
    // this host.
    TBenchHost(TQuorvixClient& c, const QString& folder) : TBenchTalkingHost(folder, &c)
    {
        InstallTalkingFileHandlers(this);
    }
    ~TBenchHost() override { FreeAllTalkingForms(this); }
};

// The same transfer between two chat windows: offered as a drop on A's
// window does, accepted by B's link command into B's receive folder.
Result ChatTransfer(const QString& work, quint16 port, const QString& source, QString& target)
{
    std::vector<std::unique_ptr<TQuorvixClient>> clients;
    TQuorvixClient* a = NewClient(work + "/ca/", port, clients);
    TQuorvixClient* b = NewClient(work + "/cb/", port, clients);
    Result r;
    if (!qxbench::LogIn(*a, QStringLiteral("alice"), 10000) || !qxbench::LogIn(*b, QStringLiteral("bob"), 10000))
        return r;
    // The hosts are created only after both logins succeed. Bob's receive folder is set here, so
    // the target path can be built from it later.
    TBenchHost ha(*a, work + "/ca/"), hb(*b, work + "/cb/");
    hb.fSettings.RecvFileDir = work + "/chat-recv/";
    TTalkingForm* fa = OpenTalkingFormById(&ha, QStringLiteral("bob"), false);
    if (!fa)
        return r;
    fa->SendFiles({source});
    TTalkingForm* fb = nullptr;
    // fb is assigned inside the predicate. It is done once Bob's window for alice exists and holds
    // at least one file mission.
    WaitUntil([&] { return (fb = FindTalkingForm(&hb, QStringLiteral("alice"))) && !fb->FileMissionList().empty(); },
              10000);
    if (!fb || fb->FileMissionList().empty())
        return r;
    const double cpu0 = qxbench::CpuSeconds();
    QElapsedTimer t;
    t.start();
    // Accepts the first pending mission through the same link command a chat window handles, built
    // from the mission's key.
    fb->HandleChatLinkCommand(QStringLiteral("TFAccept_") + fb->FileMissionList().front()->Key);
    target = hb.fSettings.RecvFileDir + QFileInfo(source).fileName();
    // Finished is taken to mean that both windows' mission lists are empty. There is no error
    // flag, so success shows only in the MD5 match.
    WaitUntil([&] { return fa->FileMissionList().empty() && fb->FileMissionList().empty(); }, 600000);
    r.Seconds = t.nsecsElapsed() / 1e9;
    r.Cpu = qxbench::CpuSeconds() - cpu0;
    r.Identical = Md5HexOfFile(target) == Md5HexOfFile(source);
    return r;
}

}  // namespace

int main(int argc, char* argv[])
{
    qxbench::StartWebEngine();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
    // The size in MiB. A non-numeric argument reads as 0.
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 256;
    QTemporaryDir temp;
    // The clients' configuration goes under the temporary folder.
    qputenv("XDG_CONFIG_HOME", (temp.path() + QStringLiteral("/config")).toUtf8());
    // The peer-to-peer box is given loopback as its only local address.
    TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
    const QString source = temp.path() + QStringLiteral("/source.bin");
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        // One 1 MiB block, refilled with random data for each MiB written: 262,144 quint32 values
        // per fill.
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 i = 0; i < mib; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            f.write(block);
        }
    }
    TStandinServer server(temp.path() + QStringLiteral("/server"));
    TAccountStore store;
    TLoginService login(server, store);
    TChatService chat(server, login, store);
    TFileRelayServer relay;
    // The relay listens on a free port, and the relay service is given that address and port.
    relay.Listen(0);
    TFileRelayService relayService(server, login, chat.Relay(), QStringLiteral("127.0.0.1"), relay.Port());
    server.Listen(0);
    for (const char* name : {"alice", "bob"}) {
        TAccountStore::Account acc;
        acc.Login = acc.DisplayName = QString::fromLatin1(name);
        store.AddAccount(acc, QStringLiteral("pw"));
    }

    // Decimal megabytes: 256 MiB is 268.435456 MB, so the printed rates are MB/s.
    const double mb = mib * 1048576.0 / 1e6;
    const Result plain = PlainCopy(source, temp.path() + QStringLiteral("/plain.bin"), false);
    std::printf("%lld MiB, plain socket copy: %.1f MB/s, cpu %.2f s, identical %d\n", mib, mb / plain.Seconds,
                plain.Cpu, plain.Identical);
    const Result verified = PlainCopy(source, temp.path() + QStringLiteral("/verified.bin"), true);
    std::printf("plain copy whose receiver computes the whole-file MD5: %.1f MB/s, cpu %.2f s, identical %d\n",
                mb / verified.Seconds, verified.Cpu, verified.Identical);
    double tcpCpuPerMiB = 0;
    // An optional second argument runs one link only ("tcp" or "udp"), or
    // both links without the chat windows ("links").
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    for (const bool udp : {false, true}) {
        // Empty or "links" runs both links. "tcp" or "chat" runs only the TCP pass, and "udp" runs
        // only the UDP pass. For example, with "chat" the udp pass is skipped because none of the
        // exceptions hold.
        if (!only.isEmpty() && only != "links" && only != (udp ? "udp" : "tcp") && !(only == "chat" && !udp))
            continue;
        std::printf("%s:\n", udp ? "UDP" : "direct TCP");
        const Result r = Transfer(temp.path(), server.Port(), udp, source,
                                  temp.path() + (udp ? QStringLiteral("/udp.bin") : QStringLiteral("/tcp.bin")));
        // A zero time means a login or the request failed.
        if (r.Seconds <= 0) {
            std::printf("  did not run\n");
            continue;
        }
        std::printf("  %.1f MB/s, ratio to the plain copy %.3f, duplicate blocks %u, cpu %.2f s, identical %d\n",
                    mb / r.Seconds, plain.Seconds / r.Seconds, r.Duplicates, r.Cpu, r.Identical);
        std::printf("  of %.3f s: %.3f s from the answer to the first block\n", r.Seconds, r.SetupSeconds);
        // The UDP figure is compared with TCP only when the TCP pass ran first in this invocation.
        // With "udp" alone, tcpCpuPerMiB stays 0 and nothing is printed.
        const double cpuPerMiB = r.Cpu / double(mib);
        if (!udp)
            tcpCpuPerMiB = cpuPerMiB;
        else if (tcpCpuPerMiB > 0)
            std::printf("  cpu per MiB %.4f s, %.1f times the direct TCP link's %.4f s (goal: at most 3)\n", cpuPerMiB,
                        cpuPerMiB / tcpCpuPerMiB, tcpCpuPerMiB);
        // The chat-window transfer follows the TCP pass only when the argument is empty, "chat" or
        // "tcp". "links" skips it.
        if (udp || (!only.isEmpty() && only != "chat" && only != "tcp"))
            continue;
        QString chatTarget;
        const Result c = ChatTransfer(temp.path(), server.Port(), source, chatTarget);
        if (c.Seconds <= 0) {
            std::printf("  chat windows: did not run\n");
            continue;
        }
        // A ratio above 1 means the chat windows finished faster than the bare engines.
        std::printf("  between chat windows: %.1f MB/s, ratio to the bare engines %.3f, cpu %.2f s, identical %d\n",
                    mb / c.Seconds, r.Seconds / c.Seconds, c.Cpu, c.Identical);
    }
    return 0;
}
