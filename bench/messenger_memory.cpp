// The whole messenger's memory while messages keep arriving: the installed
// QXIM (main window, chat windows and arrival wiring as its main() composes
// them) on an X server of its own, logged in to the qxstandin program; a peer
// engine in this process nudges it (which opens the chat window) and then
// sends 10,000 messages into that open window, at most 20 unanswered at a
// time. Prints the messenger's resident memory after 1,000 messages (the
// reference) and after 10,000, and their ratio. Goal: at most 1.2x.
//
//   bench_messenger_memory [installation tree] [messages a second] [messages]
// Without a tree (or with "-") the build is installed into a temporary folder
// first. By default messages go as fast as the messenger answers them, 10,000
// of them; the reference is taken after a tenth of them.
// QX_MESSENGER_WRAPPER (e.g. "heaptrack -o /tmp/qxim") runs the messenger
// under another program; QX_STANDIN_ARGS adds arguments to the stand-in's
// (e.g. "--port 18742 --login-port 18740" with a relay on 18740 in front of
// the messenger's connection); QX_BENCH_SHOT=file.png keeps a picture of the
// screen at the end.
#include "bench/support/BenchSupport.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/p2p/QuorvixPtoPBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kInFlight = 20;
const QString kOwner = QStringLiteral("10001");
const QString kPeer = QStringLiteral("10002");

QString MessageText(int i)
{
    static const QString word = QStringLiteral("消息 text & <markup> ");
    const int words = (i % 10 == 0) ? 40 : (i % 3 == 0) ? 8 : 2;
    return QStringLiteral("#%1 ").arg(i) + word.repeated(words);
}

bool ReplaceInFile(const QString& path, const QRegularExpression& what, const QString& with)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    text.replace(what, with);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// Reads the process's output until a line matches; the first capture.
QString WaitLine(QProcess& p, QByteArray& seen, const QRegularExpression& line)
{
    QString found;
    qxbench::Pump(
        [&] {
            seen += p.readAll();
            const auto m = line.match(QString::fromUtf8(seen));
            if (m.hasMatch())
                found = m.captured(1);
            return !found.isEmpty() || p.state() == QProcess::NotRunning;
        },
        30000);
    return found;
}

// CPU ticks the process has used.
qint64 CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return f.size() > 12 ? f[11].toLongLong() + f[12].toLongLong() : -1;
}

// Waits until the messenger has done with what arrived: a second in which
// it used under 5 % of one core (at most a minute).
void WaitQuiet(qint64 pid)
{
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 60000) {
        const qint64 before = CpuTicks(pid);
        QElapsedTimer second;
        second.start();
        qxbench::Pump([&] { return second.elapsed() >= 1000; }, 2000);
        if (CpuTicks(pid) - before <= 5)  // 100 ticks a second
            return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const pid_t xvfb = qxbench::StartXvfb();
    if (!xvfb) {
        std::printf("messenger_memory: Xvfb is needed\n");
        return 1;
    }
    int status = 1;
    {
        QCoreApplication app(argc, argv);
        QTemporaryDir temp;
        QString tree = app.arguments().value(1);
        const double rate = app.arguments().value(2).toDouble();
        const int kMessages = app.arguments().size() > 3 ? app.arguments().value(3).toInt() : 10000;
        const int kReference = kMessages / 10;
        if (tree.isEmpty() || tree == QStringLiteral("-")) {
            tree = temp.path() + QStringLiteral("/tree");
            QProcess install;
            install.setProcessChannelMode(QProcess::MergedChannels);
            install.start(QStringLiteral(QX_CMAKE_COMMAND),
                          {QStringLiteral("--install"), QStringLiteral(QX_BUILD_DIR), QStringLiteral("--prefix"), tree});
            if (!install.waitForFinished(300000) || install.exitCode() != 0) {
                std::printf("messenger_memory: cmake --install failed:\n%s\n", install.readAll().constData());
                return 1;
            }
        }
        // The stand-in program with the demo accounts.
        QProcess standin;
        standin.setProcessChannelMode(QProcess::MergedChannels);
        QDir().mkpath(temp.path() + QStringLiteral("/data"));
        const QStringList standinArgs =
            QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--web-port"), QStringLiteral("0"),
                        QStringLiteral("--data"), temp.path() + QStringLiteral("/data"), QStringLiteral("--seed"),
                        tree + QStringLiteral("/tools/demo-seed.json")}
            + qEnvironmentVariable("QX_STANDIN_ARGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        standin.start(tree + QStringLiteral("/tools/qxstandin"), standinArgs);
        QByteArray seen;
        const int port = WaitLine(standin, seen, QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"))).toInt();
        const int webPort = WaitLine(standin, seen, QRegularExpression(QStringLiteral("web service on 127\\.0\\.0\\.1:(\\d+)"))).toInt();
        if (port <= 0 || webPort <= 0) {
            std::printf("messenger_memory: the stand-in did not start:\n%s\n", seen.constData());
            return 1;
        }
        // The tree finds the servers through its files; the messenger logs in by itself.
        QFile hosts(tree + QStringLiteral("/GXQM/LoginHost.xml"));
        hosts.open(QIODevice::WriteOnly | QIODevice::Truncate);
        hosts.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<LoginHost>\n"
                                   "  <LoginServer Address=\"127.0.0.1\" Port=\"%1\"/>\n</LoginHost>\n")
                        .arg(port)
                        .toLatin1());
        hosts.close();
        const QRegularExpression webAddress(QStringLiteral("127\\.0\\.0\\.1:\\d+"));
        ReplaceInFile(tree + QStringLiteral("/HostConfig"), webAddress, QStringLiteral("127.0.0.1:%1").arg(webPort));
        ReplaceInFile(tree + QStringLiteral("/UserHostConfig"), webAddress, QStringLiteral("127.0.0.1:%1").arg(webPort));
        if (QProcess::execute(tree + QStringLiteral("/tools/qxdemologin"),
                              {tree + QStringLiteral("/GXQM"), kOwner, QStringLiteral("demo")}) != 0) {
            std::printf("messenger_memory: qxdemologin failed\n");
            return 1;
        }
        const QString home = temp.path() + QStringLiteral("/home");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* var : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString dir = home + QLatin1Char('/') + QString::fromLatin1(var).toLower();
            QDir().mkpath(dir);
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            env.insert(QString::fromLatin1(var), dir);
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
            env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
        QProcess messenger;
        messenger.setProcessEnvironment(env);
        messenger.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList command = qEnvironmentVariable("QX_MESSENGER_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        command << tree + QStringLiteral("/GXQM/QXIM");
        messenger.start(command.takeFirst(), command);
        if (!messenger.waitForStarted(30000)) {
            std::printf("messenger_memory: QXIM did not start\n");
            return 1;
        }
        // Under a wrapper the messenger is the wrapper's last child.
        qint64 pid = messenger.processId();

        // The peer: logged in, sees the messenger online, nudges it.
        auto peer = qxbench::NewClient(temp.path() + QStringLiteral("/peer"), quint16(port));
        bool friends = false;
        peer->OnGettedFriendList = [&friends](QObject*) { friends = true; };
        peer->Login(kPeer, QStringLiteral("demo"), 1, QString(), false);
        const auto online = [&] {
            const auto u = peer->FindUser(kOwner);
            return friends && u && u->State == 1;
        };
        if (!qxbench::Pump(online, 120000)) {
            std::printf("messenger_memory: the messenger did not come online\n");
            return 1;
        }
        if (!qEnvironmentVariableIsEmpty("QX_MESSENGER_WRAPPER")) {
            QProcess children;
            children.start(QStringLiteral("pgrep"), {QStringLiteral("-n"), QStringLiteral("-f"), tree + QStringLiteral("/GXQM/QXIM")});
            children.waitForFinished();
            pid = children.readAll().trimmed().toLongLong();
        }
        const auto box = peer->GetUser(kOwner, false)->GetPtoPBox();
        box->SendShakeWindow();
        WaitQuiet(pid);

        double reference = 0;
        QElapsedTimer clock;
        clock.start();
        for (int sent = 0; sent < kMessages; ++sent) {
            if (!qxbench::Pump([&] { return peer->PendingMessages.Count() < kInFlight; }, 60000)) {
                std::printf("messenger_memory: the messenger stopped answering at %d messages\n", sent);
                return 1;
            }
            if (rate > 0)
                qxbench::Pump([&] { return clock.elapsed() >= qint64(sent * 1000 / rate); }, 600000);
            box->SendChatMessage(QStringLiteral("\"宋体\", 10, [Bold], [clRed]"), MessageText(sent));
            if (sent + 1 == kReference) {
                qxbench::Pump([&] { return peer->PendingMessages.Count() == 0; }, 60000);
                WaitQuiet(pid);
                reference = qxbench::ResidentMiB(pid_t(pid));
            }
        }
        qxbench::Pump([&] { return peer->PendingMessages.Count() == 0; }, 60000);
        WaitQuiet(pid);
        const double ours = qxbench::ResidentMiB(pid_t(pid));
        std::printf("messenger_memory: %d messages in %.0f s\n", kMessages, clock.elapsed() / 1000.0);
        std::printf("messenger_memory: resident after %d messages: %.1f MiB (reference)\n", kReference, reference);
        std::printf("messenger_memory: resident after %d messages: %.1f MiB\n", kMessages, ours);
        std::printf("messenger_memory: ratio %.2f (goal: at most 1.2)\n", reference > 0 ? ours / reference : 0.0);
        status = reference > 0 && ours > 0 ? 0 : 1;
        // QX_BENCH_SHOT=file.png: what the screen showed at the end.
        if (const QString shot = qEnvironmentVariable("QX_BENCH_SHOT"); !shot.isEmpty())
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        peer.reset();
        messenger.terminate();
        if (!messenger.waitForFinished(30000))
            messenger.kill();
        standin.terminate();
        standin.waitForFinished(10000);
    }
    qxbench::StopProcess(xvfb);
    return status;
}
