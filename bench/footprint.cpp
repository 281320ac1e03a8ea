// The messenger's memory at rest: the installed QXIM on an X server of its
// own, logged in to the qxstandin program with the demo seed and left idle,
// then the proportional set size (PSS, shared pages split among the
// processes that map them) of QXIM and of every process it started (the web
// engine's helpers), against bench_footprint_bare, a bare Qt program with one
// QWebEngineView showing the same advertisement page, idle as long, measured
// after the messenger has gone. Goal: ratio at most 1.3, and QXIM's own
// resident memory at most 150 MB.
//
// The figures are also taken after a peer opened a chat window in the
// messenger (by a nudge) and the user closed it, and after 1,000 messages
// more arrived in a chat window that was then closed; neither may grow by
// more than 10 % over the first.
//
//   bench_footprint [idle seconds (120)] [installation tree]
// Without a tree (or with "-") the build is installed into a temporary folder.
#include "bench/support/BenchSupport.h"
#include "bench/support/InstalledMessenger.h"
#include "bench/support/ScreenWindows.h"
#include "engine/core/QuorvixClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

namespace {

const QString kOwner = QStringLiteral("10001");
const QString kPeer = QStringLiteral("10002");

struct TFootprint {
    double Pss = 0;       // MiB, the process and all it started
    double Resident = 0;  // MiB, the process alone
    int Processes = 0;
};

// Lets the process idle for the given time, then measures it.
TFootprint AtRest(qint64 pid, int idleSeconds)
{
    QElapsedTimer idle;
    idle.start();
    qxbench::Pump([&] { return idle.elapsed() >= idleSeconds * 1000LL; }, idleSeconds * 1000 + 1000);
    TFootprint f;
    f.Pss = qxbench::TreePssMiB(pid_t(pid), &f.Processes);
    f.Resident = qxbench::ResidentMiB(pid_t(pid));
    return f;
}

void Print(const char* what, const TFootprint& f)
{
    std::printf("footprint: %s: PSS %.1f MiB in %d processes, resident %.1f MiB\n", what, f.Pss, f.Processes,
                f.Resident);
}

}  // namespace

int main(int argc, char** argv)
{
    return qxbench::RunOnOwnScreen("footprint", argc, argv, [](QCoreApplication& app) {
        const int idleSeconds = app.arguments().size() > 1 ? app.arguments().value(1).toInt() : 120;
        const QString bare =
            QFileInfo(app.applicationDirPath() + QStringLiteral("/bench_footprint_bare")).absoluteFilePath();
        qxbench::TInstalledMessenger installed(app.arguments().value(2));
        qxbench::TScreen screen;
        if (!screen.IsOpen() || !installed.Prepare() || !installed.SaveLogin(kOwner, true))
            return 1;
        QProcess messenger;
        auto peer = installed.StartOnline(messenger, kOwner, kPeer, "footprint");
        if (!peer)
            return 1;
        const qint64 pid = installed.MessengerPid(messenger);
        // The main window's size, for the reference's window.
        const auto shown = screen.ShownWindows(200);
        const int width = shown.empty() ? 280 : shown.front().Width, height = shown.empty() ? 616 : shown.front().Height;
        const TFootprint ours = AtRest(pid, idleSeconds);
        Print("messenger logged in, at rest", ours);
        if (!qxbench::ChatAndClose(screen, *peer, kOwner, pid, 0))
            return 1;
        const TFootprint afterChat = AtRest(pid, idleSeconds);
        Print("after a chat window was opened and closed", afterChat);
        if (!qxbench::ChatAndClose(screen, *peer, kOwner, pid, 1000))
            return 1;
        const TFootprint afterMessages = AtRest(pid, idleSeconds);
        Print("after 1,000 messages more in a chat window, closed", afterMessages);
        const QString advert = peer->MainAdUrl;
        peer.reset();
        qxbench::Terminate(messenger);

        // The reference alone on the machine, showing the advertisement page.
        QProcess reference;
        reference.setProcessEnvironment(installed.Environment());
        reference.setProcessChannelMode(QProcess::ForwardedChannels);
        reference.start(bare, {advert, QString::number(width), QString::number(height)});
        if (!reference.waitForStarted(30000)) {
            std::printf("footprint: %s did not start\n", qPrintable(bare));
            return 1;
        }
        const TFootprint bareView = AtRest(reference.processId(), idleSeconds);
        Print(qPrintable(QStringLiteral("bare web view showing %1").arg(advert)), bareView);
        qxbench::Terminate(reference);

        const double ratio = ours.Pss / bareView.Pss;
        std::printf("footprint: PSS ratio %.2f (goal: at most 1.3); resident %.1f MiB (goal: at most 150)\n", ratio,
                    ours.Resident);
        std::printf("footprint: growth after the chat window %+.0f %%, after 1,000 messages %+.0f %% (goal: at most "
                    "+10 %% each)\n",
                    (afterChat.Pss / ours.Pss - 1) * 100, (afterMessages.Pss / ours.Pss - 1) * 100);
        const bool within = ratio <= 1.3 && ours.Resident <= 150 && afterChat.Pss <= ours.Pss * 1.1
                            && afterMessages.Pss <= ours.Pss * 1.1;
        return advert.isEmpty() ? 1 : within ? 0 : 2;
    });
}
