/*
 * Helpers for the benchmarks, built on /proc, POSIX calls and the Qt event loop. The environment
 * setup functions only set variables and attributes, so they have to run before the application
 * object exists. Memory figures come from /proc status and smaps_rollup files read through ProcKb.
 * TreePssMiB walks a parent-to-children map built from every /proc/<pid>/stat. RunOnOwnScreen
 * starts Xvfb, which names its display in DISPLAY, then runs the body with an application object,
 * and stops the server only after that object is gone.
 */
#include "bench/support/BenchSupport.h"

#include "engine/core/QuorvixClient.h"
#include "platform/WebEngineFlags.h"
#include "tests/support/LoopbackClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxbench {

namespace {

// The value of a "Name:   123 kB" line of a /proc file, in kB; -1 when missing.
qint64 ProcKb(const QByteArray& text, const QByteArray& name)
{
    // Each line is tested for the name followed directly by a colon, so "Pss" matches neither
    // "SwapPss:" nor "Pss_Anon:". The rest of the line is trimmed and its first word read, e.g.
    // "VmRSS:   20480 kB" gives 20480.
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The parent of every process now running.
QMultiHash<pid_t, pid_t> ChildrenOfAll()
{
    // Keyed by parent pid, with each child as one value. Entries of /proc that are not numbers,
    // and processes that vanish before their stat opens, are skipped.
    QMultiHash<pid_t, pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        // The command name in parentheses may hold spaces, so fields are read after the last ')'
        // and the space that follows it. f[0] is then the state and f[1] the parent pid.
        const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 1)
            children.insert(pid_t(f[1].toInt()), pid);
    }
    return children;
}

}  // namespace

void StartWebEngine()
{
    // Values the caller already set are kept; only missing ones get the offscreen platform and
    // --disable-gpu.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    AllowWebEngineAsRoot();
    // The web engine needs shared contexts, and Qt takes this attribute only before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void UseOwnBrowserFolders(const QString& home)
{
    StartWebEngine();
    // Each variable points at a folder named after itself below home, e.g. home/XDG_CACHE_HOME,
    // made before it is set.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home + u'/' + QString::fromLatin1(name);
        QDir().mkpath(dir);
        qputenv(name, dir.toLocal8Bit());
    }
    qputenv("QX_REGISTRY_FILE", (home + "/registry.ini").toLocal8Bit());
}

void UseOwnUserFolders(const QString& root)
{
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        const QString dir = root + u'/' + QString::fromLatin1(name);
        QDir().mkpath(dir);
        // Owner-only mode is set on each folder, including one that already existed.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, QFile::encodeName(dir));
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Index size/2 of the sorted copy: {3,1,2,4} sorts to {1,2,3,4} and gives 3; five timings give
    // the third.
    return v[v.size() / 2];
}

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The target keeps the path relative to from: from "/a" and file "/a/b/c.txt" give to +
        // "/b/c.txt". QFile::copy leaves an existing target untouched.
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

bool Pump(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // done() is asked before any event is processed, so a condition that already holds returns at
    // once. Each round processes pending events for about 5 ms before asking again.
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // The seconds and microseconds of user and system time are summed separately.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::pair<int, int> LoopbackSocketPair()
{
    const int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // Port 0 in the zeroed address lets the kernel choose one. getsockname reads the chosen port
    // back into sa for the connect.
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listenFd, 1);
    socklen_t len = sizeof sa;
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&sa), &len);
    const int out = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(out, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    // The listening socket serves only this one accept.
    const int in = ::accept(listenFd, nullptr, nullptr);
    ::close(listenFd);
    return {out, in};
}

std::unique_ptr<TQuorvixClient> NewClient(const QString& folder, quint16 port, const Timing& timing)
{
    const QString fixtures = QStringLiteral(QX_SOURCE_DIR "/tests/fixtures/settings/");
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QDir().mkpath(dir);
    // QFile::copy does not replace a file already in the folder, so settings left there by an
    // earlier run stay.
    for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"})
        QFile::copy(fixtures + QLatin1String(name), dir + QLatin1String(name));
    auto c = std::make_unique<TQuorvixClient>(nullptr, dir, timing);
    qxloopback::PointAt(*c, port);
    return c;
}

bool LogIn(TQuorvixClient& client, const QString& login, int timeoutMs, const QString& password)
{
    bool got = false;
    // The handler is set before Login so that a friend list arriving during the call is not
    // missed. It is cleared after the wait because it refers to the local got.
    client.OnGettedFriendList = [&got](QObject*) { got = true; };
    client.Login(login, password, 1, QString(), false);
    const bool ok = Pump([&] { return got; }, timeoutMs);
    client.OnGettedFriendList = nullptr;
    return ok;
}

double ResidentMiB(pid_t pid)
{
    // pid 0 reads /proc/self. VmRSS is in kB, so 204800 kB gives 200 MiB; a missing line (-1)
    // counts as 0.
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return std::max<qint64>(0, ProcKb(status.readAll(), "VmRSS")) / 1024.0;
}

double TreePssMiB(pid_t pid, int* processes)
{
    // The process table is read once, so processes started during the walk are not counted. A
    // process whose smaps_rollup can't be read adds nothing, but its children are still visited.
    const QMultiHash<pid_t, pid_t> children = ChildrenOfAll();
    QList<pid_t> todo{pid};
    qint64 kb = 0;
    int counted = 0;
    while (!todo.isEmpty()) {
        const pid_t p = todo.takeFirst();
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(p));
        if (rollup.open(QIODevice::ReadOnly)) {
            const qint64 pss = ProcKb(rollup.readAll(), "Pss");
            if (pss >= 0) {
                kb += pss;
                ++counted;
            }
        }
        todo += children.values(p);
    }
    if (processes)
        *processes = counted;
    return kb / 1024.0;
}

pid_t StartXvfb()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // With -displayfd, Xvfb picks a free display and writes its number, followed by a newline,
        // to this descriptor.
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[32] = {};
    // The parent closed its write end, so a failed exec gives end-of-file (n = 0) instead of a
    // hang. One byte of the buffer stays free as the terminating zero.
    const ssize_t n = pid > 0 ? ::read(fds[0], buffer, sizeof buffer - 1) : -1;
    ::close(fds[0]);
    if (n <= 0) {
        // A child that wrote nothing is reaped before 0 is returned.
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
        return 0;
    }
    std::string display(buffer, size_t(n));
    // Only the first line is used: "1\n" becomes ":1".
    display = ":" + display.substr(0, display.find('\n'));
    ::setenv("DISPLAY", display.c_str(), 1);
    return pid;
}

int RunOnOwnScreen(const char* name, int argc, char** argv, const std::function<int(QCoreApplication&)>& body)
{
    const pid_t xvfb = StartXvfb();
    if (!xvfb) {
        std::printf("%s: Xvfb is needed\n", name);
        return 1;
    }
    int status = 1;
    {
        // The application object lives in this block, so it is destroyed before the X server it
        // uses is stopped.
        QCoreApplication app(argc, argv);
        status = body(app);
    }
    StopProcess(xvfb);
    return status;
}

void StopProcess(pid_t pid)
{
    // A pid of 0 or below would make kill signal a whole process group or every process, so such
    // values are ignored.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace qxbench
