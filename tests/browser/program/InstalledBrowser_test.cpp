// The installed browser as a user starts it: one instance per user, later
// starts handed to it, closing on SIGTERM, a start that cannot open its channel.
#include "browser/data/DefaultBrowser.h"
#include "platform/CopyDataChannel.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "support/TestSupport.h"
#include "support/UserFolders.h"
#include "support/XServer.h"
#include "tests/browser/support/LocalWebServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <signal.h>

namespace {

class InstalledBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sTree = std::make_unique<QTemporaryDir>();
        QByteArray log;
        sInstalled = qxtest::InstallTree(sTree->path(), &log) && QFile::exists(Program());
        sShippedDefaultConfig = qxtest::ReadFileBytes(sTree->path() + "/DefaultConfig");
        if (!sInstalled)
            std::fprintf(stderr, "%s\n", log.constData());
    }
    static void TearDownTestSuite() { sTree.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(sInstalled) << "cmake --install failed";
        fEnv = QProcessEnvironment::systemEnvironment();
        // Set here too, so that this process finds the browser's channel.
        ASSERT_TRUE(fFolders.Make(fHome.path(),
                                  {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"}));
        fFolders.AddTo(fEnv);
        fEnv.insert("QT_QPA_PLATFORM", "offscreen");
        fEnv.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        fEnv.remove("QX_REGISTRY_FILE");
        QFile::remove(Config());
    }

    void TearDown() override
    {
        for (auto& p : fProcesses)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        fProcesses.clear();
        if (fMessenger)
            fMessenger->Close();
        TCopyDataChannel::CloseSenders();
        for (const auto& [name, value] : fOld)
            qputenv(name, value);
        fFolders.Restore();
    }

    static QString Program() { return sTree->path() + "/QXExplorer"; }
    static QString Config() { return sTree->path() + "/Extensions/Config"; }

    QProcess* Start(const QStringList& args, const QString& workingDir = QString())
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(fEnv);
        p->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        if (!workingDir.isEmpty())
            p->setWorkingDirectory(workingDir);
        p->start(Program(), args);
        fProcesses.push_back(std::move(p));
        return fProcesses.back().get();
    }

    static bool Ended(QProcess* p, int ms = 60000)
    {
        return qxtest::WaitFor([p] { return p->state() == QProcess::NotRunning; }, ms);
    }

    bool Requested(const QString& path, int ms = 60000)
    {
        return qxtest::WaitFor([&] { return fServer.Requested().contains(path); }, ms);
    }

    QStringList LastCloseList() const
    {
        QStringList list;
        ReadIniSectionList(Config(), "LastCloseList", list, true);
        return list;
    }

    // Plays the messenger on its channel, as a running one would be found.
    void ListenAsMessenger()
    {
        fMessenger = std::make_unique<TCopyDataChannel>();
        QObject::connect(fMessenger.get(), &TCopyDataChannel::CopyDataReceived,
                         [this](int code, const QString& text) { fToMessenger.emplace_back(code, text); });
        QString error;
        ASSERT_TRUE(fMessenger->Listen(MessengerWindowClass, true, &error)) << error.toStdString();
    }
    bool MessengerGot(int code, const QString& text, int ms = 60000)
    {
        return qxtest::WaitFor(
            [&] { return std::find(fToMessenger.begin(), fToMessenger.end(), std::make_pair(code, text)) != fToMessenger.end(); },
            ms);
    }

    static inline std::unique_ptr<QTemporaryDir> sTree;
    static inline bool sInstalled = false;
    static inline QByteArray sShippedDefaultConfig;  // before any start changed it
    QTemporaryDir fHome;
    qxtest::TUserFolders fFolders;
    QProcessEnvironment fEnv;
    QList<QPair<const char*, QByteArray>> fOld;
    std::vector<std::unique_ptr<QProcess>> fProcesses;
    TLocalWebServer fServer;
    std::unique_ptr<TCopyDataChannel> fMessenger;
    std::vector<std::pair<int, QString>> fToMessenger;
};

TEST_F(InstalledBrowserTest, LaterStartsAreHandedToTheFirst)
{
    QProcess* first = Start({fServer.Url("/page/one")});
    ASSERT_TRUE(qxtest::WaitFor([] { return !FindBrowserWindow().isEmpty(); }, 60000));
    ASSERT_TRUE(Requested("/page/one"));
    EXPECT_TRUE(fServer.LastUserAgent().contains("QX2010")) << fServer.LastUserAgent().toStdString();

    QProcess* second = Start({fServer.Url("/page/two")});
    ASSERT_TRUE(Ended(second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(Requested("/page/two"));

    // A relative file is made absolute by the start that got it.
    QTemporaryDir cwd;
    QFile local(cwd.path() + "/local.html");
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("<html><head><title>local</title></head></html>");
    local.close();
    QProcess* third = Start({"local.html"}, cwd.path());
    ASSERT_TRUE(Ended(third));
    EXPECT_EQ(third->exitCode(), 0);

    // A protocol command is forwarded and run: this one asks the messenger to
    // log in as a user.
    ListenAsMessenger();
    QProcess* p = Start({QString("GXBrowserProtocol://Action=7@userid=forwarded@")});
    ASSERT_TRUE(Ended(p));
    EXPECT_EQ(p->exitCode(), 0);
    QProcess* bare = Start({});
    ASSERT_TRUE(Ended(bare));
    EXPECT_EQ(bare->exitCode(), 0);
    EXPECT_TRUE(MessengerGot(CopyDataLoginAs, "forwarded"));

    const QString fileUrl = QUrl::fromLocalFile(cwd.path() + "/local.html").toString();
    // Let the local page load before closing, so every tab has its address.
    ASSERT_TRUE(first->state() == QProcess::Running);
    ::kill(pid_t(first->processId()), SIGTERM);
    ASSERT_TRUE(Ended(first));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(LastCloseList(), QStringList({fServer.Url("/page/one"), fServer.Url("/page/two"), fileUrl}));
    EXPECT_TRUE(FindBrowserWindow().isEmpty());
}

TEST_F(InstalledBrowserTest, ProtocolLinksReachTheBrowserThroughTheDesktop)
{
    QProcess* browser = Start({fServer.Url("/page/start")});
    ASSERT_TRUE(Requested("/page/start"));
    // The browser made itself the scheme's handler in this user's folders.
    const QString mimeApps = fEnv.value("XDG_CONFIG_HOME") + "/mimeapps.list";
    ASSERT_TRUE(qxtest::WaitFor(
        [&] { return qxtest::ReadFileBytes(mimeApps).contains("x-scheme-handler/gxbrowserprotocol=QXExplorer.desktop"); },
        30000));
    const QByteArray entry = qxtest::ReadFileBytes(fEnv.value("XDG_DATA_HOME") + "/applications/QXExplorer.desktop");
    EXPECT_TRUE(entry.contains("Exec=" + Program().toUtf8() + " %u")) << entry.constData();

    // xdg-open asks the scheme's handler only inside a desktop session: give it
    // one by name (the browser it starts draws offscreen all the same).
    QProcessEnvironment desktop = fEnv;
    desktop.insert("DISPLAY", ":99");
    QProcess open;
    open.setProcessEnvironment(desktop);
    open.start("xdg-open", {"gxbrowserprotocol://action=13@url=" + fServer.Url("/page/fromlink") + "@"});
    ASSERT_TRUE(open.waitForFinished(-1));
    EXPECT_TRUE(Requested("/page/fromlink"));
    // A page-chosen address that is no web address opens nothing.
    QProcess bad;
    bad.setProcessEnvironment(desktop);
    bad.start("xdg-open", {"gxbrowserprotocol://action=13@url=file:///etc/passwd@"});
    ASSERT_TRUE(bad.waitForFinished(-1));
    // A command for the messenger shows that the links that went before were handled.
    ListenAsMessenger();
    QProcess marker;
    marker.setProcessEnvironment(desktop);
    marker.start("xdg-open", {"gxbrowserprotocol://action=7@userid=marker@"});
    ASSERT_TRUE(marker.waitForFinished(-1));
    ASSERT_TRUE(MessengerGot(CopyDataLoginAs, "marker"));
    ::kill(pid_t(browser->processId()), SIGTERM);
    ASSERT_TRUE(Ended(browser));
    EXPECT_EQ(LastCloseList(), QStringList({fServer.Url("/page/start"), fServer.Url("/page/fromlink")}));
}

TEST_F(InstalledBrowserTest, ShippedDefaultConfigHasTheQuestionOffAndFirstRunIsUsedOnce)
{
    const QString config = sTree->path() + "/DefaultConfig";
    ASSERT_FALSE(sShippedDefaultConfig.isEmpty());
    ASSERT_TRUE(qxtest::WriteFileBytes(config, sShippedDefaultConfig));
    EXPECT_EQ(ReadIniInteger(config, "ReShow", "Default", -1), 0);
    EXPECT_TRUE(ReadIniBool(config, "FirstRun", "Default", false));

    QProcess* browser = Start({fServer.Url("/page/first")});
    ASSERT_TRUE(Requested("/page/first"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !ReadIniBool(config, "FirstRun", "Default", true); }, 30000));
    EXPECT_EQ(ReadIniInteger(config, "ReShow", "Default", -1), 0);
    ::kill(pid_t(browser->processId()), SIGTERM);
    ASSERT_TRUE(Ended(browser));
    QProcess* again = Start({fServer.Url("/page/second")});
    ASSERT_TRUE(Requested("/page/second"));
    EXPECT_FALSE(ReadIniBool(config, "FirstRun", "Default", true));
    ::kill(pid_t(again->processId()), SIGTERM);
    ASSERT_TRUE(Ended(again));
}

TEST_F(InstalledBrowserTest, RestartAfterUpdateReopensTheSavedTabs)
{
    ASSERT_TRUE(qxtest::WriteFileBytes(sTree->path() + "/RURLSAUpdate",
                                       (fServer.Url("/page/a") + "\r\n" + fServer.Url("/page/b") + "\r\n").toUtf8()));
    QProcess* browser = Start({"afterautoupdate**gx**"});
    ASSERT_TRUE(Requested("/page/a"));
    ASSERT_TRUE(Requested("/page/b"));
    ::kill(pid_t(browser->processId()), SIGTERM);
    ASSERT_TRUE(Ended(browser));
    const QStringList tabs = LastCloseList();
    ASSERT_EQ(tabs.size(), 3) << tabs.join(' ').toStdString();
    EXPECT_EQ(tabs[0], fServer.Url("/page/a"));
    EXPECT_EQ(tabs[1], fServer.Url("/page/b"));
    EXPECT_TRUE(tabs[2].endsWith("/update.htm")) << tabs[2].toStdString();
    QFile::remove(sTree->path() + "/RURLSAUpdate");
}

TEST_F(InstalledBrowserTest, TwentyStartsAtOnceLeaveOneBrowser)
{
    QStringList expected;
    std::vector<QProcess*> starts;
    for (int i = 0; i < 20; ++i) {
        expected << fServer.Url(QString("/page/s%1").arg(i));
        starts.push_back(Start({expected.last()}));
    }
    // All but one hand their address over and end.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        return std::count_if(starts.begin(), starts.end(),
                             [](QProcess* p) { return p->state() == QProcess::NotRunning; }) == 19;
    }, 120000));
    QProcess* survivor = nullptr;
    for (QProcess* p : starts) {
        if (p->state() == QProcess::NotRunning)
            EXPECT_EQ(p->exitCode(), 0);
        else
            survivor = p;
    }
    ASSERT_NE(survivor, nullptr);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(Requested(QString("/page/s%1").arg(i), 120000)) << i;
    ::kill(pid_t(survivor->processId()), SIGTERM);
    ASSERT_TRUE(Ended(survivor));
    EXPECT_EQ(survivor->exitCode(), 0);
    QStringList saved = LastCloseList();
    saved.sort();
    expected.sort();
    EXPECT_EQ(saved, expected);
}

TEST_F(InstalledBrowserTest, KilledBrowserIsTakenOver)
{
    QProcess* first = Start({fServer.Url("/page/a")});
    ASSERT_TRUE(qxtest::WaitFor([] { return !FindBrowserWindow().isEmpty(); }, 60000));
    first->kill();
    ASSERT_TRUE(Ended(first));
    QProcess* next = Start({fServer.Url("/page/b")});
    ASSERT_TRUE(Requested("/page/b"));
    EXPECT_EQ(next->state(), QProcess::Running);  // it became the browser
    ::kill(pid_t(next->processId()), SIGTERM);
    ASSERT_TRUE(Ended(next));
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_EQ(LastCloseList(), QStringList({fServer.Url("/page/b")}));
}

TEST_F(InstalledBrowserTest, FailedStartIsReported)
{
    // Something that is no socket sits where the channel must listen.
    const QString socketPath = TCopyDataChannel::ServerPath(BrowserWindowClass);
    ASSERT_TRUE(QDir().mkpath(socketPath + "/blocker"));
    QFile::remove(sTree->path() + "/Logs.txt");
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(fEnv);
    p->start(Program(), {});
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_NE(p->exitCode(), 0);
    EXPECT_FALSE(p->readAllStandardError().isEmpty());
    QFile log(sTree->path() + "/Logs.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count('\n'), 1);
}

}  // namespace

namespace {

// On an X server without a graphics card OpenGL is Mesa's software rasterizer,
// whose frames keep memory: there pages draw with Qt Quick's software
// renderer, unless the user chose a backend.
TEST_F(InstalledBrowserTest, WithoutAGraphicsCardPagesDrawWithoutOpenGL)
{
    if (const QString missing = qxtest::MissingProgram({"Xvfb"}); !missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing) << " is not installed";
    qxtest::TXvfb x;
    ASSERT_TRUE(x.Running());
    fEnv.insert("DISPLAY", x.Display());
    fEnv.insert("QT_QPA_PLATFORM", "xcb");
    // Qt Quick names the backend it loads, and the rhi the OpenGL context it makes.
    fEnv.insert("QSG_INFO", "1");
    const struct {
        QString userBackend;
        bool software;
    } cases[] = {{"", true}, {"rhi", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userBackend.toStdString());
        if (c.userBackend.isEmpty())
            fEnv.remove("QT_QUICK_BACKEND");
        else
            fEnv.insert("QT_QUICK_BACKEND", c.userBackend);
        const QString page = "/page/drawn-" + c.userBackend;
        QProcess* browser = Start({fServer.Url(page)});
        ASSERT_TRUE(Requested(page));
        QByteArray said;
        const QRegularExpression backend("Loading backend software|Created OpenGL context");
        ASSERT_TRUE(qxtest::WaitFor(
            [&] {
                said += browser->readAllStandardError();
                return backend.match(QString::fromUtf8(said)).hasMatch();
            },
            60000))
            << said.constData();
        const std::string expected = c.software ? "Loading backend software" : "Created OpenGL context";
        EXPECT_EQ(backend.match(QString::fromUtf8(said)).captured().toStdString(), expected)
            << said.constData();
        ::kill(pid_t(browser->processId()), SIGTERM);
        ASSERT_TRUE(Ended(browser));
    }
}

TEST_F(InstalledBrowserTest, AsTheDefaultBrowserItOpensTheDesktopsLinks)
{
    if (QStandardPaths::findExecutable("xdg-open").isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    // The desktop's tools without a known desktop: the generic way, our throw-away home.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "BROWSER", "QX_REGISTRY_FILE"}) {
        fOld.append({name, qgetenv(name)});
        qunsetenv(name);
        fEnv.remove(QString::fromLatin1(name));
    }
    QProcess* first = Start({fServer.Url("/page/one")});
    ASSERT_TRUE(qxtest::WaitFor([] { return !FindBrowserWindow().isEmpty(); }, 60000));
    ASSERT_TRUE(Requested("/page/one"));
    // At its start the browser names itself the link scheme's handler with the
    // desktop's tool, which rewrites mimeapps.list: taking over the defaults
    // while it runs would lose one of the two writes.
    const QString mimeApps = fEnv.value("XDG_CONFIG_HOME") + "/mimeapps.list";
    ASSERT_TRUE(qxtest::WaitFor(
        [&] { return qxtest::ReadFileBytes(mimeApps).contains("x-scheme-handler/gxbrowserprotocol=QXExplorer.desktop"); },
        60000));

    QString error;
    ASSERT_TRUE(DefaultBrowser::SetAsDefaultBrowser(true, Program(), &error)) << error.toStdString();
    QProcess get;
    get.start("xdg-settings", {"get", "default-web-browser"});
    ASSERT_TRUE(get.waitForFinished(-1));  // a shell script: slow on a busy machine, but it ends
    EXPECT_EQ(QString::fromUtf8(get.readAllStandardOutput()).trimmed(), DefaultBrowser::kDesktopId);
    EXPECT_TRUE(DefaultBrowser::IsDefaultBrowser(Program()));

    // xdg-open starts our entry, which hands the address to the running browser.
    QProcessEnvironment env = fEnv;
    // A display name is needed for xdg-open's graphical path; the links go to the
    // scheme handler, so no server is wanted: one without a socket answers at once,
    // where a busy or hung server on the machine would stall the desktop's probes.
    int unused = 90;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused))
           || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(unused)))
        ++unused;
    env.insert("DISPLAY", QStringLiteral(":%1").arg(unused));
    QProcess open;
    open.setProcessEnvironment(env);
    open.start("xdg-open", {fServer.Url("/page/by-xdg-open")});
    ASSERT_TRUE(open.waitForFinished(-1));
    EXPECT_EQ(open.exitCode(), 0) << open.readAllStandardError().constData();
    EXPECT_TRUE(Requested("/page/by-xdg-open"));

    ::kill(pid_t(first->processId()), SIGTERM);
    ASSERT_TRUE(Ended(first));
    EXPECT_TRUE(LastCloseList().contains(fServer.Url("/page/by-xdg-open")));
}

}  // namespace

namespace {

// The installed messenger, logged in to the stand-in program, hands its login
// to the installed browser: commands that need a logged-in user work from then on.
TEST_F(InstalledBrowserTest, LoggedInMessengerHandsItsUserToTheBrowser)
{
    const QString tree = sTree->path();
    if (!QFile::exists(tree + "/GXQM/QXIM") || !QFile::exists(tree + "/tools/qxstandin"))
        GTEST_SKIP() << "the messenger or the stand-in is not part of this build";
    const QString data = fHome.path() + "/standin";
    QDir().mkpath(data);
    QProcess standin, messenger;
    const auto stop = qScopeGuard([&] {
        for (QProcess* p : {&messenger, &standin})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000)) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
    });
    standin.setProcessEnvironment(fEnv);
    standin.start(tree + "/tools/qxstandin", {"--port", "0", "--web-port", "0", "--data", data, "--seed",
                                              tree + "/tools/demo-seed.json"});
    QString port, webPort;
    QByteArray said;
    ASSERT_TRUE(qxtest::WaitFor(
        [&] {
            said += standin.readAllStandardOutput();
            const QRegularExpressionMatch m = QRegularExpression("listening on 127\\.0\\.0\\.1:(\\d+)").match(said);
            const QRegularExpressionMatch w = QRegularExpression("web service on 127\\.0\\.0\\.1:(\\d+)").match(said);
            port = m.captured(1);
            webPort = w.captured(1);
            return !port.isEmpty() && !webPort.isEmpty();
        },
        30000))
        << said.constData();

    // The installation's web addresses name this stand-in (put back afterwards).
    std::vector<std::pair<QString, QByteArray>> saved;
    for (const char* name : {"/HostConfig", "/UserHostConfig"}) {
        const QString file = tree + name;
        saved.emplace_back(file, qxtest::ReadFileBytes(file));
        const QByteArray text = QString::fromUtf8(saved.back().second)
                   .replace(QRegularExpression("http://127\\.0\\.0\\.1:\\d+"), "http://127.0.0.1:" + webPort)
                   .toUtf8();
        ASSERT_TRUE(qxtest::WriteFileBytes(file, text));
    }
    const auto restore = qScopeGuard([&] {
        for (const auto& [file, bytes] : saved)
            qxtest::WriteFileBytes(file, bytes);
    });
    const QString loginHost = tree + "/GXQM/LoginHost.xml";
    saved.emplace_back(loginHost, qxtest::ReadFileBytes(loginHost));
    ASSERT_TRUE(qxtest::WriteFileBytes(loginHost, ("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<LoginHost>\n"
                                                   "  <LoginServer Address=\"127.0.0.1\" Port=\"" + port +
                                                   "\"/>\n</LoginHost>\n")
                                                      .toUtf8()));
    ASSERT_EQ(QProcess::execute(tree + "/tools/qxdemologin", {tree + "/GXQM", "10001", "demo"}), 0);

    // Action 14 opens its address only for a logged-in user; 13 always.
    const auto command = [&](int action, const QString& path) {
        return QStringLiteral("gxbrowserprotocol://action=%1@url=%2@").arg(action).arg(fServer.Url(path));
    };
    QProcess* browser = Start({fServer.Url("/page/handed")});
    ASSERT_TRUE(Requested("/page/handed"));
    ASSERT_TRUE(Ended(Start({command(14, "/page/before")})));  // handed over in this order
    Start({command(13, "/page/marker")});
    ASSERT_TRUE(Requested("/page/marker"));
    EXPECT_FALSE(fServer.Requested().contains("/page/before")) << "no user yet, and yet logged in";

    messenger.setProcessEnvironment(fEnv);
    messenger.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    messenger.start(tree + "/GXQM/QXIM");
    ASSERT_TRUE(messenger.waitForStarted());
    // The messenger logs in by itself and tells the running browser (9012 and
    // the rest); the command is repeated until the browser knows the user.
    bool opened = false;
    for (int i = 0; i < 24 && !opened; ++i) {
        Ended(Start({command(14, "/page/loggedin")}));
        opened = Requested("/page/loggedin", 5000);
    }
    EXPECT_TRUE(opened) << "the browser never learnt the messenger's user";
    EXPECT_EQ(messenger.state(), QProcess::Running);
    ::kill(pid_t(browser->processId()), SIGTERM);
    ASSERT_TRUE(Ended(browser));
}

}  // namespace
