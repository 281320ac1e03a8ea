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
#include "bench/support/InstalledMessenger.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/p2p/QuorvixPtoPBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

namespace {

const QString kOwner = QStringLiteral("10001");
const QString kPeer = QStringLiteral("10002");

}  // namespace

int main(int argc, char** argv)
{
    return qxbench::RunOnOwnScreen("messenger_memory", argc, argv, [](QCoreApplication& app) {
        const double rate = app.arguments().value(2).toDouble();
        const int kMessages = app.arguments().size() > 3 ? app.arguments().value(3).toInt() : 10000;
        const int kReference = kMessages / 10;
        qxbench::TInstalledMessenger installed(app.arguments().value(1));
        // The messenger logs in by itself.
        if (!installed.Prepare() || !installed.SaveLogin(kOwner, true))
            return 1;
        // The peer: logged in, sees the messenger online, nudges it.
        QProcess messenger;
        auto peer = installed.StartOnline(messenger, kOwner, kPeer, "messenger_memory");
        if (!peer)
            return 1;
        const qint64 pid = installed.MessengerPid(messenger);
        peer->GetUser(kOwner, false)->GetPtoPBox()->SendShakeWindow();
        qxbench::WaitQuiet(pid);

        QElapsedTimer clock;
        clock.start();
        if (!qxbench::SendMessages(*peer, kOwner, 0, kReference, rate, clock) || !qxbench::WaitAnswered(*peer))
            return 1;
        qxbench::WaitQuiet(pid);
        const double reference = qxbench::ResidentMiB(pid_t(pid));
        if (!qxbench::SendMessages(*peer, kOwner, kReference, kMessages, rate, clock))
            return 1;
        qxbench::WaitAnswered(*peer);
        qxbench::WaitQuiet(pid);
        const double ours = qxbench::ResidentMiB(pid_t(pid));
        std::printf("messenger_memory: %d messages in %.0f s\n", kMessages, clock.elapsed() / 1000.0);
        std::printf("messenger_memory: resident after %d messages: %.1f MiB (reference)\n", kReference, reference);
        std::printf("messenger_memory: resident after %d messages: %.1f MiB\n", kMessages, ours);
        std::printf("messenger_memory: ratio %.2f (goal: at most 1.2)\n", reference > 0 ? ours / reference : 0.0);
        const int status = reference > 0 && ours > 0 ? 0 : 1;
        // QX_BENCH_SHOT=file.png: what the screen showed at the end.
        if (const QString shot = qEnvironmentVariable("QX_BENCH_SHOT"); !shot.isEmpty())
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        peer.reset();
        qxbench::Terminate(messenger);
        return status;
    });
}
