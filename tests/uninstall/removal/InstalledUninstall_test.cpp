// The installed UnInstall as a user meets it: a tree from `cmake --install`
// with user data, desktop entries written by the script, and the program's
// boxes answered with keys on an X server of its own.
#include "uninstall/core/DesktopEntries.h"

#include "suite/links/GXProcessMessages.h"
#include "uninstall/core/RunningCheck.h"
#include "uninstall/forms/Uninstaller.h"

#include "support/TestSupport.h"
#include "UninstallFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace uninstalltest;

namespace {

// One Xvfb on a free display, ended with the test.
class TXServer {
public:
    bool Start()
    {
        // Xvfb writes the display number it took to the descriptor it is given.
        fProcess.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                              QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "
                                                             "3>&1 1>/dev/null 2>&1")});
        if (!fProcess.waitForStarted(10000))
            return false;
        qxtest::WaitFor([this] { return fProcess.canReadLine() || fProcess.state() != QProcess::Running; }, 20000);
        const QByteArray line = fProcess.readLine().trimmed();
        bool ok = false;
        line.toInt(&ok);
        if (ok)
            fDisplay = QStringLiteral(":") + QString::fromLatin1(line);
        return ok;
    }
    const QString& Display() const { return fDisplay; }
    ~TXServer()
    {
        fProcess.kill();
        fProcess.waitForFinished(10000);
    }

private:
    QProcess fProcess;
    QString fDisplay;
};

// Runs xdotool on the display; its standard output, empty on failure.
QString XDoTool(const QString& display, const QStringList& args)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Waits for a shown window with exactly this title, focuses it and presses a key.
bool AnswerWindow(const QString& display, const QString& title, const QString& key)
{
    QString id;
    const QStringList search{QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             QLatin1Char('^') + title + QLatin1Char('$')};
    if (!qxtest::WaitFor([&] { return !(id = XDoTool(display, search).section(QLatin1Char('\n'), 0, 0)).isEmpty(); }, 30000))
        return false;
    // Keys go to the focused window; there is no window manager to focus it.
    // A key that came before the box took input is sent again, but only after
    // the box has had time to go, so no key reaches the box that follows.
    for (int attempt = 0; attempt < 5; ++attempt) {
        XDoTool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
        XDoTool(display, {QStringLiteral("key"), key});
        if (qxtest::WaitFor([&] { return XDoTool(display, search).isEmpty(); }, 5000))
            return true;
    }
    return false;
}

// The build's installation tree, laid out by `cmake --install` at root.
void InstallTree(const QString& root)
{
    QByteArray log;
    ASSERT_TRUE(qxtest::InstallTree(root, &log)) << log.constData();
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/UnInstall")).isExecutable());
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/HostConfig")).isFile());
}

}  // namespace

TEST(InstalledUninstall, RemovesAnInstalledTreeUnderX)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are needed";

    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString base = QDir(temp.path()).canonicalPath();
    ScopedEnv env;
    UseHome(env, base);
    const QString root = base + QStringLiteral("/tree");

    ASSERT_NO_FATAL_FAILURE(InstallTree(root));

    const QStringList kept{QStringLiteral("GXQM/Users/10001/PersonalConfig.XML"),
                           QStringLiteral("GXQM/Users/10001/MessageHistory.DAT"), QStringLiteral("Extensions/History.xml"),
                           QStringLiteral("Extensions/GXBookMarks.htm")};
    for (const QString& file : kept + QStringList{QStringLiteral("Extensions/10001/GXBookMarks.htm"),
                                                  QStringLiteral("onlineshare/10001/2026-12-12.xml")})
        ASSERT_TRUE(WriteFile(root, file));
    ASSERT_TRUE(MakeReadOnly(root + QStringLiteral("/GXQM/Users/10001/MessageHistory.DAT")));
    ASSERT_TRUE(MakeReadOnly(root + QStringLiteral("/HostConfig")));

    QProcess script;
    script.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    script.start(QStringLiteral("sh"), {QStringLiteral(QX_SOURCE_DIR "/scripts/install-desktop-entries.sh"), root});
    ASSERT_TRUE(script.waitForFinished(30000) && script.exitCode() == 0) << script.readAllStandardError().toStdString();

    TXServer x;
    ASSERT_TRUE(x.Start());
    QProcess uninstall;
    QProcessEnvironment programEnv = QProcessEnvironment::systemEnvironment();
    programEnv.insert(QStringLiteral("DISPLAY"), x.Display());
    programEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    uninstall.setProcessEnvironment(programEnv);
    uninstall.start(root + QStringLiteral("/UnInstall"), {});
    ASSERT_TRUE(uninstall.waitForStarted(10000));

    EXPECT_TRUE(AnswerWindow(x.Display(), QStringLiteral("卸载翠鸣向导"), QStringLiteral("Return")));
    EXPECT_TRUE(AnswerWindow(x.Display(), QStringLiteral("提示"), QStringLiteral("Return")));
    ASSERT_TRUE(uninstall.state() == QProcess::NotRunning || uninstall.waitForFinished(30000)) << "UnInstall did not end";
    EXPECT_EQ(uninstall.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(uninstall.exitCode(), 0) << uninstall.readAllStandardError().toStdString();

    QSet<QString> expected(kept.cbegin(), kept.cend());
    expected << QStringLiteral("GXQM/") << QStringLiteral("GXQM/Users/") << QStringLiteral("GXQM/Users/10001/")
             << QStringLiteral("Extensions/");
    EXPECT_EQ(TreeEntries(root), expected);
    for (const QString& shortcut : TDesktopEntries::ShortcutFiles())
        EXPECT_FALSE(QFile::exists(shortcut)) << shortcut.toStdString();
}

TEST(InstalledUninstall, RefusesWhileTheTreesMessengerRuns)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString base = QDir(temp.path()).canonicalPath();
    ScopedEnv env;
    UseHome(env, base);
    const QString root = base + QStringLiteral("/tree");
    ASSERT_NO_FATAL_FAILURE(InstallTree(root));
    ASSERT_TRUE(WriteFile(root, QStringLiteral("GXQM/Users/10001/PersonalConfig.XML")));

    QProcess messenger;
    QProcessEnvironment messengerEnv = QProcessEnvironment::systemEnvironment();
    messengerEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    messenger.setProcessEnvironment(messengerEnv);
    messenger.start(root + QStringLiteral("/GXQM/QXIM"), {});
    ASSERT_TRUE(messenger.waitForStarted(10000));
    // Running at once as a process of the tree, and on its channel once its window is up.
    EXPECT_EQ(TRunningCheck::ProcessesBelow(root), QList<qint64>{messenger.processId()});
    EXPECT_TRUE(qxtest::WaitFor([] { return !FindMessengerWindow().isEmpty(); }, 30000));
    const QSet<QString> before = TreeEntries(root);

    std::optional<int> exitCode;
    TUninstaller uninstaller(root + QStringLiteral("/UnInstall"));
    QObject::connect(&uninstaller, &TUninstaller::Finished, [&](int code) { exitCode = code; });
    uninstaller.Start();
    QMessageBox* box = VisibleBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("安装程序检测到翠鸣程序正在运行，请关闭后再安装！"));
    Click(box, QMessageBox::Ok);
    ASSERT_TRUE(qxtest::WaitFor([&] { return exitCode.has_value(); }));
    EXPECT_EQ(*exitCode, TUninstaller::ExitFailed);
    EXPECT_EQ(TreeEntries(root), before);
    EXPECT_EQ(messenger.state(), QProcess::Running) << "the uninstaller stops no program";

    messenger.kill();
    messenger.waitForFinished(10000);
}
