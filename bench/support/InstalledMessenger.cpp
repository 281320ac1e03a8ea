#include "bench/support/InstalledMessenger.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/ScreenWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/settings/ClientSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace qxbench {

namespace {

bool ReplaceInFile(const QString& path, const QRegularExpression& what, const QString& with)
{
    // The whole file is read, every match is replaced and the file is rewritten truncated. The
    // result is false when the file can't be opened for reading or writing.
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
    Pump(
        [&] {
            // seen keeps everything read so far and is shared across calls, so the second line
            // still matches if it arrived in the same read as the first. An empty result means the
            // process ended or 30 s passed without a match.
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
    // Fields are counted after the command name's closing parenthesis, so f[11] and f[12] are the
    // stat line's user and system time fields. The result is -1 when the file is gone or too
    // short.
    const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return f.size() > 12 ? f[11].toLongLong() + f[12].toLongLong() : -1;
}

QString MessageText(int i)
{
    static const QString word = QStringLiteral("消息 text & <markup> ");
    // Multiples of 10, 0 included, get 40 words, other multiples of 3 get 8, and the rest get 2.
    // So 30 gives 40 words, 9 gives 8 and 7 gives 2.
    const int words = (i % 10 == 0) ? 40 : (i % 3 == 0) ? 8 : 2;
    return QStringLiteral("#%1 ").arg(i) + word.repeated(words);
}

}  // namespace

// An empty tree or "-" leaves fTree empty, which Prepare takes as the sign to install the build
// itself.
TInstalledMessenger::TInstalledMessenger(const QString& tree)
    : fTree(tree.isEmpty() || tree == QStringLiteral("-") ? QString() : tree)
{
}

TInstalledMessenger::~TInstalledMessenger() { Terminate(fStandin); }

bool TInstalledMessenger::Prepare()
{
    if (fTree.isEmpty()) {
        fTree = fTemp.path() + QStringLiteral("/tree");
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        // The install may take up to five minutes; its merged output is printed when it fails.
        install.start(QStringLiteral(QX_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(QX_BUILD_DIR), QStringLiteral("--prefix"), fTree});
        if (!install.waitForFinished(300000) || install.exitCode() != 0) {
            std::printf("cmake --install failed:\n%s\n", install.readAll().constData());
            return false;
        }
    }
    // The stand-in program with the demo accounts.
    fStandin.setProcessChannelMode(QProcess::MergedChannels);
    QDir().mkpath(fTemp.path() + QStringLiteral("/data"));
    const QStringList standinArgs =
        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--web-port"), QStringLiteral("0"),
                    QStringLiteral("--data"), fTemp.path() + QStringLiteral("/data"), QStringLiteral("--seed"),
                    fTree + QStringLiteral("/tools/demo-seed.json")}
        + qEnvironmentVariable("QX_STANDIN_ARGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    fStandin.start(fTree + QStringLiteral("/tools/qxstandin"), standinArgs);
    QByteArray seen;
    // A line that never appears gives an empty capture and toInt gives 0; the check below then
    // prints the output seen.
    fPort = quint16(WaitLine(fStandin, seen, QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"))).toInt());
    fWebPort =
        quint16(WaitLine(fStandin, seen, QRegularExpression(QStringLiteral("web service on 127\\.0\\.0\\.1:(\\d+)"))).toInt());
    if (fPort == 0 || fWebPort == 0) {
        std::printf("the stand-in did not start:\n%s\n", seen.constData());
        return false;
    }
    // The tree finds the servers through its files.
    QFile hosts(MessengerFolder() + QStringLiteral("/LoginHost.xml"));
    if (!hosts.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    hosts.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<LoginHost>\n"
                               "  <LoginServer Address=\"127.0.0.1\" Port=\"%1\"/>\n</LoginHost>\n")
                    .arg(fPort)
                    .toLatin1());
    hosts.close();
    const QRegularExpression webAddress(QStringLiteral("127\\.0\\.0\\.1:\\d+"));
    const QString web = QStringLiteral("127.0.0.1:%1").arg(fWebPort);
    return ReplaceInFile(fTree + QStringLiteral("/HostConfig"), webAddress, web)
           && ReplaceInFile(fTree + QStringLiteral("/UserHostConfig"), webAddress, web);
}

bool TInstalledMessenger::SaveLogin(const QString& login, bool autoLogin)
{
    // The tool saves the login into the messenger folder. When auto-login isn't wanted, the
    // settings are loaded again and auto-login is switched off; an exception from the settings
    // code counts as a failure.
    if (QProcess::execute(fTree + QStringLiteral("/tools/qxdemologin"), {MessengerFolder(), login, QStringLiteral("demo")})
        != 0) {
        std::printf("qxdemologin failed\n");
        return false;
    }
    if (autoLogin)
        return true;
    try {
        TClientSettings settings(MessengerFolder());
        settings.LoadSettings();
        settings.SetAutoLogin(false);
        settings.SaveAutoLogin();
    } catch (const std::exception& e) {
        std::printf("the auto-login could not be turned off: %s\n", e.what());
        return false;
    }
    return true;
}

QProcessEnvironment TInstalledMessenger::Environment() const
{
    const QString home = fTemp.path() + QStringLiteral("/home");
    // Built from this process's environment at call time, so a DISPLAY set by StartXvfb reaches
    // the messenger.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        // Each folder is the variable's name in lower case below the temporary home, e.g.
        // home/xdg_runtime_dir, and is owner-only.
        const QString dir = home + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QString::fromLatin1(var), dir);
    }
    // xcb puts the messenger on the X server; web engine flags the caller set are kept.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!env.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    return env;
}

bool TInstalledMessenger::StartMessenger(QProcess& messenger) const
{
    messenger.setProcessEnvironment(Environment());
    messenger.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The wrapper's words go in front of the program: with "wrap -a", the program is wrap, given
    // -a and the QXIM path. Without a wrapper, takeFirst yields the QXIM path alone.
    QStringList command = qEnvironmentVariable("QX_MESSENGER_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    command << MessengerFolder() + QStringLiteral("/QXIM");
    messenger.start(command.takeFirst(), command);
    if (!messenger.waitForStarted(30000)) {
        std::printf("QXIM did not start\n");
        return false;
    }
    return true;
}

qint64 TInstalledMessenger::MessengerPid(const QProcess& messenger) const
{
    // With a wrapper, processId names the wrapper. pgrep -n -f instead finds the newest process
    // whose command line holds the QXIM path; the result is 0 when none matches.
    if (qEnvironmentVariableIsEmpty("QX_MESSENGER_WRAPPER"))
        return messenger.processId();
    QProcess children;
    children.start(QStringLiteral("pgrep"), {QStringLiteral("-n"), QStringLiteral("-f"), MessengerFolder() + QStringLiteral("/QXIM")});
    children.waitForFinished();
    return children.readAll().trimmed().toLongLong();
}

std::unique_ptr<TQuorvixClient> TInstalledMessenger::NewPeer(const QString& login)
{
    auto peer = NewClient(fTemp.path() + QStringLiteral("/peer-") + login, fPort);
    if (!LogIn(*peer, login, 60000, QStringLiteral("demo")))
        return nullptr;
    return peer;
}

void Terminate(QProcess& program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    // SIGTERM first, with 30 s to end, then SIGKILL with 10 s more.
    program.terminate();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(10000);
    }
}

std::unique_ptr<TQuorvixClient> TInstalledMessenger::StartOnline(QProcess& messenger, const QString& owner,
                                                                 const QString& peerLogin, const char* name)
{
    if (!StartMessenger(messenger))
        return nullptr;
    // The peer is made after the messenger starts. Success means the peer sees the owner in State
    // 1 before WaitOnline's deadline.
    auto peer = NewPeer(peerLogin);
    if (!peer || !WaitOnline(*peer, owner)) {
        std::printf("%s: the messenger did not come online\n", name);
        return nullptr;
    }
    return peer;
}

bool WaitOnline(TQuorvixClient& peer, const QString& owner, int timeoutMs)
{
    return Pump(
        [&] {
            // FindUser gives none until the owner is known, which counts as not yet online.
            const auto u = peer.FindUser(owner);
            return u && u->State == 1;
        },
        timeoutMs);
}

bool SendMessages(TQuorvixClient& peer, const QString& owner, int first, int last, double rate, const QElapsedTimer& clock)
{
    constexpr int kInFlight = 20;
    // At most kInFlight messages stay unanswered, as counted by PendingMessages. With rate > 0,
    // message n waits until n * 1000 / rate ms on the shared clock; at rate 50, message 100 waits
    // until 2000 ms. A later call with a higher first therefore keeps the same pace.
    const auto box = peer.GetUser(owner, false)->GetPtoPBox();
    for (int sent = first; sent < last; ++sent) {
        if (!Pump([&] { return peer.PendingMessages.Count() < kInFlight; }, 60000)) {
            std::printf("the messenger stopped answering at %d messages\n", sent);
            return false;
        }
        if (rate > 0)
            Pump([&] { return clock.elapsed() >= qint64(sent * 1000 / rate); }, 600000);
        box->SendChatMessage(QStringLiteral("\"宋体\", 10, [Bold], [clRed]"), MessageText(sent));
    }
    return true;
}

bool WaitAnswered(TQuorvixClient& peer, int timeoutMs)
{
    return Pump([&] { return peer.PendingMessages.Count() == 0; }, timeoutMs);
}

bool ChatAndClose(const TScreen& screen, TQuorvixClient& peer, const QString& owner, qint64 pid, int messages)
{
    // The windows shown before the nudge let WaitNewWindow tell the chat window apart from those
    // already there.
    const auto before = screen.ShownWindows(1);
    peer.GetUser(owner, false)->GetPtoPBox()->SendShakeWindow();
    const unsigned long chat = screen.WaitNewWindow(before);
    if (!chat) {
        std::printf("the nudge opened no chat window\n");
        return false;
    }
    if (messages > 0 && (!SendMessages(peer, owner, 0, messages) || !WaitAnswered(peer)))
        return false;
    // The messenger is let settle before the close and again after it, so its work on the window
    // doesn't run into the next measurement.
    WaitQuiet(pid);
    screen.Close(chat);
    if (!screen.WaitGone(chat)) {
        std::printf("the chat window did not close\n");
        return false;
    }
    WaitQuiet(pid);
    return true;
}

void WaitQuiet(qint64 pid, int maxMs)
{
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < maxMs) {
        // CPU use is sampled over one-second windows while events keep being processed; at most 5
        // ticks in a window, about 50 ms of CPU, counts as quiet. A process that is gone reads -1
        // both times and counts as quiet at once. After maxMs the wait ends whatever the use.
        const qint64 before = CpuTicks(pid);
        QElapsedTimer second;
        second.start();
        Pump([&] { return second.elapsed() >= 1000; }, 2000);
        if (CpuTicks(pid) - before <= 5)  // 100 ticks a second
            return;
    }
}

}  // namespace qxbench
