#pragma once
// Helpers shared by the benchmarks: pumping the event loop with a deadline,
// process CPU time, a connected loopback socket pair for the plain references,
// and engines set up against a stand-in server on loopback.
#include "engine/core/Timing.h"

#include <QString>

class QCoreApplication;
#include <sys/types.h>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TQuorvixClient;

namespace qxbench {

// Before the application object of any benchmark that makes a web page:
// offscreen and without GPU, and the web engine started as the programs
// start it (without its sandbox only for the root user, where it refuses to run).
void StartWebEngine();

// Before the application object of a browser benchmark: the web engine as
// above, and user folders and registry below `home` (several people run
// benchmarks on one machine).
void UseOwnBrowserFolders(const QString& home);

// A messenger benchmark's own user folders below root (config, data,
// runtime, home), readable by this user only, as the platform wants them.
void UseOwnUserFolders(const QString& root);

// Copies every file below from to the same place below to.
void CopyTree(const QString& from, const QString& to);

// Processes events until done() holds or timeoutMs passes; returns done().
bool Pump(const std::function<bool()>& done, int timeoutMs = 20000);

// The middle value of the timings (the upper one of an even count).
double Median(std::vector<double> v);

// User plus system CPU seconds of the whole process so far.
double CpuSeconds();

// Resident memory of a process (this one when pid is 0) in MiB; 0 when unknown.
double ResidentMiB(pid_t pid = 0);

// The proportional set size (PSS: shared pages split among their users) of a
// process and of every process it started, in MiB, from smaps_rollup; 0 when
// the process is gone. processes, when given, receives how many were counted.
double TreePssMiB(pid_t pid, int* processes = nullptr);

// An X server (Xvfb) on a display it picks itself, named in DISPLAY; its pid,
// or 0 when Xvfb is missing.
pid_t StartXvfb();
// Ends a process started by a benchmark and waits for it.
void StopProcess(pid_t pid);
// Runs body with an application object on an X server of its own (Xvfb),
// which is ended whatever body returns; body's status, or 1 (said under the
// benchmark's name) when Xvfb is missing.
int RunOnOwnScreen(const char* name, int argc, char** argv, const std::function<int(QCoreApplication&)>& body);

// A connected TCP pair over loopback: {sending end, receiving end}.
std::pair<int, int> LoopbackSocketPair();

// An engine in its own program folder (the test settings copied in) aimed at
// 127.0.0.1:port, with no listener of its own and no automatic reconnection.
std::unique_ptr<TQuorvixClient> NewClient(const QString& folder, quint16 port, const Timing& timing = Timing());

// Logs the engine in (the test accounts' password "pw" unless told) and waits for its friend list.
bool LogIn(TQuorvixClient& client, const QString& login, int timeoutMs = 20000,
           const QString& password = QStringLiteral("pw"));

}  // namespace qxbench
