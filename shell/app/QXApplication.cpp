#include "QXApplication.h"

#include "platform/Logs.h"

#include <QSocketNotifier>

#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString& LogFolder()
{
    static QString folder;
    return folder;
}

int gSignalPipe[2] = {-1, -1};
volatile std::sig_atomic_t gStarting = 1;
// How long a start-up may take to act on a termination before the signal's own action ends it.
constexpr unsigned kStartUpGraceSeconds = 5;

// Async-signal-safe: ends the process the way an unhandled SIGTERM does.
void EndAsTerminated(int)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGTERM, &fallback, nullptr);
    ::raise(SIGTERM);
}

void OnTerminationSignal(int)
{
    const char c = 1;
    const auto written = ::write(gSignalPipe[1], &c, 1);
    (void)written;  // a full pipe already holds a pending request
    if (gStarting) {
        // A start-up step that never returns would keep the request unread for good.
        struct sigaction watchdog {};
        watchdog.sa_handler = EndAsTerminated;
        sigemptyset(&watchdog.sa_mask);
        sigaction(SIGALRM, &watchdog, nullptr);
        ::alarm(kStartUpGraceSeconds);
    }
}

}  // namespace

TQXApplication::TQXApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TQXApplication::~TQXApplication()
{
    if (fSignalNotifier) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
}

void TQXApplication::SetLogFolder(const QString& folder)
{
    LogFolder() = folder;
}

bool TQXApplication::Guarded(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& e) {
        AppendLog(QString::fromUtf8(e.what()), LogFolder());
    } catch (...) {
        AppendLog(QStringLiteral("unknown exception"), LogFolder());
    }
    return false;
}

bool TQXApplication::notify(QObject* receiver, QEvent* event)
{
    return Guarded([&] { return QApplication::notify(receiver, event); });
}

void TQXApplication::StartUpDone()
{
    gStarting = 0;
}

void TQXApplication::WatchTerminationSignals()
{
    if (fSignalNotifier || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return;
    fSignalNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(fSignalNotifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        const auto n = ::read(gSignalPipe[0], buffer, sizeof buffer);
        (void)n;
        ::alarm(0);  // the request is being acted on: the start-up watchdog stands down
        emit TerminationRequested();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
