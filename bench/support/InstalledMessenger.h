#pragma once
// The installed messenger as a user runs it, for the benchmarks that measure
// the whole program: the build installed into a temporary tree (or a tree
// given), the stand-in program with the demo accounts on loopback, the tree's
// host files pointed at it, and user folders of its own. A peer engine in the
// benchmark's process plays the other person.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TQuorvixClient;

namespace qxbench {

class TInstalledMessenger {
public:
    // tree empty or "-": the build is installed below a temporary folder.
    explicit TInstalledMessenger(const QString& tree);
    ~TInstalledMessenger();
    TInstalledMessenger(const TInstalledMessenger&) = delete;
    TInstalledMessenger& operator=(const TInstalledMessenger&) = delete;

    // Installs (when needed), starts the stand-in and points the tree's host
    // files at it; false, with the reason printed, when something failed.
    bool Prepare();

    QString Tree() const { return fTree; }
    QString MessengerFolder() const { return fTree + QStringLiteral("/GXQM"); }
    QString TempFolder() const { return fTemp.path(); }
    quint16 Port() const { return fPort; }
    quint16 WebPort() const { return fWebPort; }

    // Saves the demo account's login with its password, as the local demo
    // does; with autoLogin the messenger logs in by itself at its next start.
    bool SaveLogin(const QString& login, bool autoLogin);

    // A program's environment on the benchmark's X server: the user folders
    // below the temporary folder, Qt on xcb, the web engine without GPU.
    QProcessEnvironment Environment() const;
    // Starts QXIM (under QX_MESSENGER_WRAPPER when that is set, e.g.
    // "heaptrack -o /tmp/qxim"); false when it did not start.
    bool StartMessenger(QProcess& messenger) const;
    // The messenger's own process id: under a wrapper, the wrapper's child.
    qint64 MessengerPid(const QProcess& messenger) const;

    // A peer engine logged in as login; null when it could not log in.
    std::unique_ptr<TQuorvixClient> NewPeer(const QString& login);
    // Starts the messenger (saved to log in as owner by itself) and a peer
    // engine as peerLogin that sees it online; the peer, or null with the
    // reason printed under the benchmark's name.
    std::unique_ptr<TQuorvixClient> StartOnline(QProcess& messenger, const QString& owner, const QString& peerLogin,
                                                const char* name);

private:
    QTemporaryDir fTemp;
    QString fTree;
    QProcess fStandin;
    quint16 fPort = 0, fWebPort = 0;
};

// Ends a program as the desktop does (SIGTERM), killing it when it hangs.
void Terminate(QProcess& program);

// The peer sees owner online (the messenger has logged in); false after timeoutMs.
bool WaitOnline(TQuorvixClient& peer, const QString& owner, int timeoutMs = 120000);

// Sends the messages numbered first..last-1 from the peer to owner, at most
// 20 unanswered at a time, and at most `rate` a second (counted on clock)
// when rate > 0; false when the messenger stopped answering.
bool SendMessages(TQuorvixClient& peer, const QString& owner, int first, int last, double rate = 0,
                  const QElapsedTimer& clock = QElapsedTimer());

// Waits until every message the peer sent has been answered.
bool WaitAnswered(TQuorvixClient& peer, int timeoutMs = 60000);

class TScreen;

// The peer nudges owner, which opens a chat window in the messenger (process
// pid), sends `messages` messages into it, and the user closes the window;
// false, with the reason printed, when a step did not happen.
bool ChatAndClose(const TScreen& screen, TQuorvixClient& peer, const QString& owner, qint64 pid, int messages);

// Waits until the process has done with what arrived: a second in which it
// used under 5 % of one core (at most maxMs).
void WaitQuiet(qint64 pid, int maxMs = 60000);

}  // namespace qxbench
