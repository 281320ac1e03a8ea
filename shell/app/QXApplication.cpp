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

void OnTerminationSignal(int)
{
    const char c = 1;
    const auto written = ::write(gSignalPipe[1], &c, 1);
    (void)written;  // a full pipe already holds a pending request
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

void TQXApplication::WatchTerminationSignals()
{
    if (fSignalNotifier || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return;
    fSignalNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(fSignalNotifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        const auto n = ::read(gSignalPipe[0], buffer, sizeof buffer);
        (void)n;
        emit TerminationRequested();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
