// The installed messenger started as a process: single instance, hand-over,
// quit from the browser, termination and a failed start.
#include "platform/AnsiText.h"
#include "platform/CopyDataChannel.h"
#include "platform/InstanceLock.h"
#include "platform/XmlFile.h"
#include "suite/links/GXProcessMessages.h"
#include "support/TestSupport.h"
#include "support/UserFolders.h"
#include "support/XServer.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Installs the program tree once for the whole suite and starts the installed program as child
// processes. Each test gets its own home folders and environment. The test plays the browser:
// every message the messenger sends reaches fBrowser and is appended to fGot.
class InstalledMessengerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sTree = std::make_unique<QTemporaryDir>();
        QByteArray log;
        // Needs both a successful install and the program file. On failure the install log is
        // printed once, and each test then stops at the check in SetUp.
        sInstalled = qxtest::InstallTree(sTree->path(), &log) && QFile::exists(Program());
        if (!sInstalled)
            std::fprintf(stderr, "%s\n", log.constData());
    }
    // Deleting the QTemporaryDir removes the installed tree.
    static void TearDownTestSuite() { sTree.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(sInstalled) << "cmake --install failed";
        // The per-test user folders go into the child's environment and are restored in TearDown.
        ASSERT_TRUE(fFolders.Make(fHome.path()));
        fFolders.AddTo(fEnv);
        // No display is needed by default; the tests that need X switch the platform to xcb
        // themselves.
        fEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The test plays the browser.
        ASSERT_TRUE(fBrowser.Listen(BrowserWindowClass, true));
        QObject::connect(&fBrowser, &TCopyDataChannel::CopyDataReceived,
                         [this](int code, const QString& text) { fGot.append({code, text}); });
        // DefaultConfig.XML lives in the tree shared by every test, so each test puts the value
        // back to true. Without this, a test that sets it to false would carry that over to later
        // tests.
        SetDefault(QStringLiteral("ShowMainFormOnStart"), QStringLiteral("true"));
    }

    void TearDown() override
    {
        // A child that is still running is killed and given up to 5000 ms to end, before the
        // channel is closed and the folders are restored.
        for (auto& p : fProcesses)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        fProcesses.clear();
        fBrowser.Close();
        TCopyDataChannel::CloseSenders();
        fFolders.Restore();
    }

    static QString Program() { return sTree->path() + QStringLiteral("/GXQM/QXIM"); }
    static QString ProgramFolder() { return sTree->path() + QStringLiteral("/GXQM/"); }

    // The ASSERTs return only from this helper; the calling test goes on unless it checks for
    // fatal failures.
    static void SetDefault(const QString& name, const QString& value)
    {
        const QString file = ProgramFolder() + QStringLiteral("DefaultConfig.XML");
        QDomDocument doc;
        ASSERT_TRUE(LoadXmlFile(file, doc));
        doc.documentElement().firstChildElement(name).setAttribute(QStringLiteral("Value"), value);
        ASSERT_TRUE(SaveXmlFile(file, doc));
    }

    // fProcesses owns each started process, so TearDown can kill it. The returned pointer stays
    // valid until fProcesses is cleared.
    QProcess* Start(const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(fEnv);
        process->start(Program(), arguments);
        process->waitForStarted();
        fProcesses.push_back(std::move(process));
        return fProcesses.back().get();
    }

    static bool Ends(QProcess* p, int timeoutMs = 20000)
    {
        return qxtest::WaitFor([p] { return p->state() == QProcess::NotRunning; }, timeoutMs);
    }

    // Adding the comparison counts it as 0 or 1, which gives the number of received messages with
    // the code.
    int Count(int code) const
    {
        int n = 0;
        for (const auto& m : fGot)
            n += m.first == code;
        return n;
    }

    bool MessengerListens() { return qxtest::WaitFor([] { return TCopyDataChannel::Exists(MessengerWindowClass); }, 20000); }

    // A clean exit removes both this file and the lock file, and the tests check that both are
    // gone.
    QString SocketFile() const { return TCopyDataChannel::ServerPath(MessengerWindowClass); }
    QString LockFile() const { return TInstanceLock(QStringLiteral("Quorvim")).FileName(); }

    // Asks the messenger to quit for an update and checks that it went cleanly.
    void QuitForUpdate(QProcess* messenger)
    {
        // Uses the same checks as the termination test: a normal exit with code 0, and neither the
        // socket nor the lock left behind.
        ASSERT_TRUE(TCopyDataChannel::Send(MessengerWindowClass, CopyDataQuitForUpdate, QString()));
        ASSERT_TRUE(Ends(messenger));
        EXPECT_EQ(messenger->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(messenger->exitCode(), 0);
        EXPECT_FALSE(QFile::exists(SocketFile()));
        EXPECT_FALSE(QFile::exists(LockFile()));
        TCopyDataChannel::CloseSenders();
    }

    static inline std::unique_ptr<QTemporaryDir> sTree;
    static inline bool sInstalled = false;
    QTemporaryDir fHome;
    QProcessEnvironment fEnv = QProcessEnvironment::systemEnvironment();
    qxtest::TUserFolders fFolders;
    TCopyDataChannel fBrowser;
    QList<QPair<int, QString>> fGot;
    std::vector<std::unique_ptr<QProcess>> fProcesses;
};

TEST_F(InstalledMessengerTest, StartsShownTellsTheBrowserAndQuitsForUpdate)
{
    QProcess* messenger = Start();
    ASSERT_TRUE(qxtest::WaitFor([&] { return Count(CopyDataUIColor) == 1; }, 20000)) << messenger->readAllStandardError().constData();
    EXPECT_TRUE(TCopyDataChannel::Exists(MessengerWindowClass));
    EXPECT_TRUE(QFile::exists(LockFile()));
    // It asks the browser for credentials: no saved password.
    EXPECT_TRUE(qxtest::WaitFor([&] { return Count(CopyDataAskCredentials) == 1; }));
    QuitForUpdate(messenger);
}

TEST_F(InstalledMessengerTest, SecondStartHandsOverAndEnds)
{
    SetDefault(QStringLiteral("ShowMainFormOnStart"), QStringLiteral("false"));
    QProcess* first = Start();
    ASSERT_TRUE(MessengerListens());
    EXPECT_EQ(Count(CopyDataUIColor), 0);  // it lives in the tray

    // Two second starts, one plain and one with -OSBOOT. Each must end on its own within 5000 ms
    // with code 0.
    for (const QStringList& args : {QStringList(), QStringList{QStringLiteral("-OSBOOT")}}) {
        QProcess* second = Start(args);
        ASSERT_TRUE(Ends(second, 5000));  // no log-on wait: the first one is there
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    }
    // The first window came up (its show tells the browser), once: the second 9020 finds it shown.
    ASSERT_TRUE(qxtest::WaitFor([&] { return Count(CopyDataUIColor) == 1; }));
    EXPECT_EQ(first->state(), QProcess::Running);
    QuitForUpdate(first);
}

TEST_F(InstalledMessengerTest, TwoStartedAtOnceLeaveOne)
{
    SetDefault(QStringLiteral("ShowMainFormOnStart"), QStringLiteral("false"));
    // Twenty rounds run the race repeatedly. fGot is cleared each round so that Count sees only
    // this round's messages.
    for (int round = 0; round < 20; ++round) {
        fGot.clear();
        QProcess* a = Start();
        QProcess* b = Start();
        // The inequality is true only when exactly one of the two has ended. The wait fails if
        // neither or both end within 20000 ms.
        ASSERT_TRUE(qxtest::WaitFor([&] {
            return (a->state() == QProcess::NotRunning) != (b->state() == QProcess::NotRunning);
        }, 20000)) << "round " << round;
        QProcess* ended = a->state() == QProcess::NotRunning ? a : b;
        QProcess* survivor = ended == a ? b : a;
        EXPECT_EQ(ended->exitCode(), 0) << "round " << round << ": " << ended->readAllStandardError().constData();
        // The survivor got 9020: it showed itself.
        ASSERT_TRUE(qxtest::WaitFor([&] { return Count(CopyDataUIColor) == 1; })) << "round " << round;
        EXPECT_EQ(survivor->state(), QProcess::Running);
        QuitForUpdate(survivor);
        // Both processes of the round have ended by now; clearing the list destroys them before
        // the next round starts.
        fProcesses.clear();
    }
}

TEST_F(InstalledMessengerTest, KilledMessengerIsReplacedByTheNextStart)
{
    QProcess* first = Start();
    ASSERT_TRUE(MessengerListens());
    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(Ends(first));
    EXPECT_TRUE(QFile::exists(SocketFile()));  // left behind
    // Cleared so that only the replacement's message is counted.
    fGot.clear();
    QProcess* second = Start();
    ASSERT_TRUE(qxtest::WaitFor([&] { return Count(CopyDataUIColor) == 1; }, 20000))
        << second->readAllStandardError().constData();
    EXPECT_EQ(second->state(), QProcess::Running);
    QuitForUpdate(second);
}

TEST_F(InstalledMessengerTest, TerminationEndsCleanly)
{
    QProcess* messenger = Start();
    ASSERT_TRUE(MessengerListens());
    messenger->terminate();  // SIGTERM
    ASSERT_TRUE(Ends(messenger));
    EXPECT_EQ(messenger->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(messenger->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(SocketFile()));
    EXPECT_FALSE(QFile::exists(LockFile()));
}

// A settings file that is a pipe would block its reader for good: the start
// goes on (the file is set aside as a damaged one), and SIGTERM ends it.
TEST_F(InstalledMessengerTest, LoginHostThatIsAPipeNeitherHangsTheStartNorKeepsItFromEnding)
{
    // The real file is moved aside and a FIFO with mode 0600 takes its name.
    const QString file = ProgramFolder() + QStringLiteral("LoginHost.xml");
    const QString kept = file + QStringLiteral(".kept");
    ASSERT_TRUE(QFile::rename(file, kept));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    QProcess* messenger = Start();
    // The results are kept in variables and checked only after the tree is put back, so a failure
    // cannot leave the FIFO in the shared tree.
    const bool listens = MessengerListens();
    messenger->terminate();  // SIGTERM
    const bool ended = Ends(messenger);
    // QDir::System is needed to list the FIFO. This removes the FIFO and any LoginHost.xml copy
    // the program set aside, keeping only the renamed original.
    for (const QString& leftover : QDir(ProgramFolder()).entryList({QStringLiteral("LoginHost.xml*")}, QDir::AllEntries | QDir::System))
        if (leftover != QFileInfo(kept).fileName())
            QFile::remove(ProgramFolder() + leftover);
    ASSERT_TRUE(QFile::rename(kept, file));
    EXPECT_TRUE(listens);
    ASSERT_TRUE(ended);
    EXPECT_EQ(messenger->exitStatus(), QProcess::NormalExit);
}

// Installed by root, started by a user who cannot write the tree: the
// messenger says so at start, once, in a box of its own.
TEST_F(InstalledMessengerTest, StartedByAUserWhoCannotWriteTheTreeItSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting the program as another user needs root";
    const QString missing = qxtest::MissingProgram({QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("setpriv")});
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing) << " is missing";
    // Readable and runnable by everyone, writable by root only, as an installation is.
    ASSERT_TRUE(QFile::setPermissions(sTree->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                         QFile::ExeOther));
    // The user's own folders.
    QTemporaryDir home;
    const uid_t nobody = 65534;
    // The home folder and every XDG folder under it are owned by uid 65534, so only the program
    // tree is unwritable for the started user.
    for (const QString& sub : {QString(), QStringLiteral("/run"), QStringLiteral("/config"), QStringLiteral("/data"),
                               QStringLiteral("/cache")}) {
        const QString folder = home.path() + sub;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
    }
    qxtest::TXvfb x;
    ASSERT_TRUE(x.Running());
    QProcessEnvironment env = x.Environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    // setpriv runs the program with real and effective user and group 65534 and no supplementary
    // groups.
    process->start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                               QStringLiteral("--clear-groups"), Program()});
    ASSERT_TRUE(process->waitForStarted());
    QProcess* messenger = process.get();
    fProcesses.push_back(std::move(process));
    // Counts the visible X windows whose name is exactly the box title. xdotool prints one window
    // id per line, and empty output means 0.
    auto boxes = [&x] {
        QByteArray out;
        x.Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QStringLiteral("^提示$")},
              &out);
        return out.trimmed().isEmpty() ? 0 : int(out.trimmed().split('\n').size());
    };
    // Waits up to 60000 ms for a box or for the process to end, then requires that it is still
    // running and shows exactly one box.
    EXPECT_TRUE(qxtest::WaitFor([&] { return boxes() > 0 || messenger->state() == QProcess::NotRunning; }, 60000))
        << messenger->readAllStandardError().constData();
    EXPECT_EQ(messenger->state(), QProcess::Running) << messenger->readAllStandardError().constData();
    EXPECT_EQ(boxes(), 1);
}

TEST_F(InstalledMessengerTest, FailedCreationEndsWithAReason)
{
    // A language file without the engine's state names: the main window cannot be built.
    const QString language = ProgramFolder() + QStringLiteral("Languages/简体中文.ini");
    const QString aside = language + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(language, aside));
    {
        QFile broken(language);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(ToAnsi(QStringLiteral("[TMainForm]\r\nLVFriends=我的好友\r\n")));
    }
    // The old log is removed so that the check on Logs.txt sees only this run.
    QFile::remove(ProgramFolder() + QStringLiteral("Logs.txt"));
    QProcess* messenger = Start();
    // As in the pipe test, the original language file is restored before any assertion can return.
    const bool ended = Ends(messenger);
    QFile::remove(language);
    ASSERT_TRUE(QFile::rename(aside, language));
    ASSERT_TRUE(ended);
    EXPECT_EQ(messenger->exitStatus(), QProcess::NormalExit);
    // The process exits normally but with a nonzero code, and the error output names the failing
    // part.
    EXPECT_NE(messenger->exitCode(), 0);
    const QString err = QString::fromUtf8(messenger->readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("QXIM: ")) && err.contains(QStringLiteral("StateValues"))) << qPrintable(err);
    QFile log(ProgramFolder() + QStringLiteral("Logs.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(FromAnsi(log.readAll()).contains(QStringLiteral("StateValues")));
    EXPECT_FALSE(QFile::exists(SocketFile()));
    EXPECT_FALSE(QFile::exists(LockFile()));
    EXPECT_EQ(Count(CopyDataUIColor), 0);  // no window was shown
}

// Under an X display without a tray host the window is the only way back: it shows even when set to start in the tray.
TEST_F(InstalledMessengerTest, WithoutATrayHostTheWindowShows)
{
    const QString missing = qxtest::MissingProgram({QStringLiteral("Xvfb")});
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing) << " is not installed";
    qxtest::TXvfb x;
    ASSERT_TRUE(x.Running()) << "Xvfb did not start";
    // The child gets the virtual display and the xcb platform in place of the fixture's offscreen
    // setting.
    fEnv.insert(QStringLiteral("DISPLAY"), x.Display());
    fEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    SetDefault(QStringLiteral("ShowMainFormOnStart"), QStringLiteral("false"));
    QProcess* messenger = Start();
    const bool shown = qxtest::WaitFor([&] { return Count(CopyDataUIColor) == 1; }, 20000);
    // QuitForUpdate runs only if the window showed, so Xvfb is always stopped before the result is
    // checked.
    if (shown)
        QuitForUpdate(messenger);
    x.Stop();
    EXPECT_TRUE(shown) << messenger->readAllStandardError().constData();
}

}  // namespace
