// How long a user waits for the login panel: the installed QXIM started on an
// X server of its own, timed from its exec to the first frame of its window
// drawn on the screen (the window's pixels no longer what the screen showed
// before), against bench_start_bare, a bare Qt Widgets program that opens a
// window of the same size with the same font. Warm starts (one start of each
// first, not counted), median of 5 of each, taken in turns. Goal: at most 3x.
//
// The figure is taken three times: with the demo account's login saved (as
// after a first login, without auto-login), after the account logged in and
// a chat window was opened and closed, and after 1,000 messages more arrived
// in a chat window; neither later figure may grow by more than 10 %.
//
//   bench_start [installation tree]
// Without a tree (or with "-") the build is installed into a temporary folder.
#include "bench/support/BenchSupport.h"
#include "bench/support/InstalledMessenger.h"
#include "bench/support/ScreenWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/p2p/QuorvixPtoPBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <vector>

namespace {

const QString kOwner = QStringLiteral("10001");
const QString kPeer = QStringLiteral("10002");
constexpr int kRuns = 5;

struct TFirstFrame {
    double Seconds = -1;  // below 0: no frame
    qxbench::TShownWindow Window;
};

// Starts the program, waits for the first frame of its window on the
// screen, then ends the program.
TFirstFrame TimeFirstFrame(qxbench::TScreen& screen, const QString& program, const QStringList& args,
                           const QProcessEnvironment& env)
{
    screen.TakeBaseline();
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    TFirstFrame frame;
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    while (clock.elapsed() < 60000 && frame.Seconds < 0) {
        for (const qxbench::TShownWindow& w : screen.ShownWindows())
            if (screen.DrawnShare(w) >= 0.5) {
                frame.Seconds = clock.nsecsElapsed() / 1e9;
                frame.Window = w;
                break;
            }
        // Also the sleep between two looks at the screen.
        if (frame.Seconds < 0 && p.waitForFinished(2))
            break;
    }
    qxbench::Terminate(p);
    return frame;
}

struct TStarts {
    std::vector<double> Ours, Bare;
};

// Warm starts of the messenger and of the bare program in turns.
bool MeasureStarts(qxbench::TScreen& screen, const qxbench::TInstalledMessenger& installed, const QString& bare,
                   bool withBare, TStarts& starts)
{
    const QString messenger = installed.MessengerFolder() + QStringLiteral("/QXIM");
    const QProcessEnvironment env = installed.Environment();
    // The first start of each fills the caches; it is not counted.
    const TFirstFrame first = TimeFirstFrame(screen, messenger, {}, env);
    if (first.Seconds < 0) {
        std::printf("start: no frame of the messenger's window within a minute\n");
        return false;
    }
    const QStringList size{QString::number(first.Window.Width), QString::number(first.Window.Height)};
    if (withBare)
        TimeFirstFrame(screen, bare, size, env);
    for (int i = 0; i < kRuns; ++i) {
        const TFirstFrame ours = TimeFirstFrame(screen, messenger, {}, env);
        if (ours.Seconds < 0)
            return false;
        starts.Ours.push_back(ours.Seconds);
        if (!withBare)
            continue;
        const TFirstFrame reference = TimeFirstFrame(screen, bare, size, env);
        if (reference.Seconds < 0) {
            std::printf("start: no frame of the bare window within a minute\n");
            return false;
        }
        starts.Bare.push_back(reference.Seconds);
    }
    return true;
}

QString Runs(const std::vector<double>& v)
{
    QStringList s;
    for (double x : v)
        s << QString::number(x, 'f', 3);
    return s.join(QLatin1Char(' '));
}

// The messenger logs in by itself, the peer opens a chat window in it by a
// nudge and sends `messages` messages into it, the user closes it, and the
// messenger is quit; the next start shows the login panel again.
bool UseMessenger(const qxbench::TScreen& screen, qxbench::TInstalledMessenger& installed, TQuorvixClient& peer, int messages)
{
    if (!installed.SaveLogin(kOwner, true))
        return false;
    QProcess messenger;
    if (!installed.StartMessenger(messenger) || !qxbench::WaitOnline(peer, kOwner)) {
        std::printf("start: the messenger did not come online\n");
        return false;
    }
    const qint64 pid = installed.MessengerPid(messenger);
    qxbench::WaitQuiet(pid);
    if (!qxbench::ChatAndClose(screen, peer, kOwner, pid, messages))
        return false;
    qxbench::Terminate(messenger);
    // The peer sees the messenger go, so that the next login is seen anew.
    qxbench::Pump([&] { return peer.FindUser(kOwner) && peer.FindUser(kOwner)->State != 1; }, 60000);
    return installed.SaveLogin(kOwner, false);
}

}  // namespace

int main(int argc, char** argv)
{
    return qxbench::RunOnOwnScreen("start", argc, argv, [](QCoreApplication& app) {
        const QString bare = QFileInfo(app.applicationDirPath() + QStringLiteral("/bench_start_bare")).absoluteFilePath();
        qxbench::TInstalledMessenger installed(app.arguments().value(1));
        qxbench::TScreen screen;
        if (!screen.IsOpen() || !installed.Prepare() || !installed.SaveLogin(kOwner, false))
            return 1;

        TStarts first;
        if (!MeasureStarts(screen, installed, bare, true, first))
            return 1;
        const double ours = qxbench::Median(first.Ours), reference = qxbench::Median(first.Bare);
        std::printf("start: login panel drawn, messenger: %s s\n", qPrintable(Runs(first.Ours)));
        std::printf("start: window drawn, bare Qt Widgets program: %s s\n", qPrintable(Runs(first.Bare)));
        std::printf("start: median %.3f s, reference %.3f s, ratio %.2f (goal: at most 3)\n", ours, reference,
                    ours / reference);

        auto peer = installed.NewPeer(kPeer);
        if (!peer) {
            std::printf("start: the peer could not log in\n");
            return 1;
        }
        const struct {
            const char* Name;
            int Messages;
        } phases[] = {{"after a chat window was opened and closed", 0}, {"after 1,000 messages more", 1000}};
        bool grew = false;
        for (const auto& phase : phases) {
            TStarts later;
            if (!UseMessenger(screen, installed, *peer, phase.Messages) || !MeasureStarts(screen, installed, bare, false, later))
                return 1;
            const double figure = qxbench::Median(later.Ours);
            std::printf("start: %s: %s s, median %.3f s, %+.0f %% over the first (goal: at most +10 %%)\n", phase.Name,
                        qPrintable(Runs(later.Ours)), figure, (figure / ours - 1) * 100);
            grew = grew || figure > ours * 1.1;
        }
        return ours / reference <= 3 && !grew ? 0 : 2;
    });
}
