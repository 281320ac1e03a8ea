/*
 * Tests TUninstaller end to end on a fake installation. SetUp builds a home folder and an
 * installation tree with user and program data. It then installs desktop shortcuts with the
 * project's script and snapshots the tree. Each test calls Run and answers the message boxes found
 * with VisibleBox and Click. It waits in Ended for the Finished signal, then compares the exit
 * code, the tree and the shortcut files with what they should be.
 */
#include "uninstall/forms/Uninstaller.h"

#include "platform/CopyDataChannel.h"
#include "suite/links/GXProcessMessages.h"
#include "uninstall/core/DesktopEntries.h"
#include "support/TestSupport.h"
#include "UninstallFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace uninstalltest;

namespace {

// Files that must survive a successful uninstall.
const char* const kUserData[] = {
    "GXQM/Users/10001/PersonalConfig.XML", "GXQM/Users/10001/MessageHistory.DAT", "Extensions/History.xml",
    "Extensions/GXBookMarks.htm",
};
// Program data beside the user data that must be deleted.
const char* const kProgramData[] = {
    "GXQM/LoginHost.xml", "Extensions/10001/GXBookMarks.htm", "onlineshare/10001/Supported.xml", "Update/Updategrad.ini",
};

class UninstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        // The canonical path resolves any links in the temporary folder's path, so the fixture
        // paths can be compared with the paths that the code under test resolves.
        fBase = QDir(fTemp.path()).canonicalPath();
        UseHome(fEnv, fBase);
        fRoot = fBase + QStringLiteral("/opt/翠鸣");
        ASSERT_TRUE(MakeInstallTree(fRoot));
        for (const char* file : kUserData)
            ASSERT_TRUE(WriteFile(fRoot, QLatin1String(file)));
        for (const char* file : kProgramData)
            ASSERT_TRUE(WriteFile(fRoot, QLatin1String(file)));
        // A read-only program file checks that the uninstaller can delete it anyway.
        ASSERT_TRUE(MakeReadOnly(fRoot + QStringLiteral("/Update/Updategrad.ini")));
        // Mode 0700 keeps the copied UnInstall file executable by its owner.
        ASSERT_TRUE(QFile::setPermissions(fRoot + QStringLiteral("/UnInstall"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess script;
        // The system environment is read after UseHome has changed it, so the script sees the
        // test's HOME and XDG folders and writes the shortcuts there.
        script.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        script.start(QStringLiteral("sh"), {QStringLiteral(QX_SOURCE_DIR "/scripts/install-desktop-entries.sh"), fRoot});
        ASSERT_TRUE(script.waitForFinished(30000) && script.exitCode() == 0) << script.readAllStandardError().toStdString();
        // The shortcuts must exist before a test, so their absence later proves that the
        // uninstaller removed them.
        for (const QString& shortcut : TDesktopEntries::ShortcutFiles())
            ASSERT_TRUE(QFile::exists(shortcut));
        // The snapshot lets tests that must change nothing compare the whole tree.
        fBefore = TreeEntries(fRoot);
    }

    void TearDown() override
    {
        // No box may outlive its test.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Deleting these boxes keeps VisibleBox in the next test from finding a box left over
            // from this one.
            if (qobject_cast<QMessageBox*>(w))
                delete w;
        }
    }

    // Starts the run of the uninstaller at programFile (default: the tree's).
    void Run(const QString& programFile = QString())
    {
        // Each call replaces the previous uninstaller, so a loop can run it several times within
        // one test.
        fUninstaller = std::make_unique<TUninstaller>(programFile.isEmpty() ? fRoot + QStringLiteral("/UnInstall") : programFile);
        // The exit code lands in fExitCode, which Ended polls; it must be reset before a second
        // run.
        QObject::connect(fUninstaller.get(), &TUninstaller::Finished, [this](int code) { fExitCode = code; });
        fUninstaller->Start();
    }

    bool Ended() { return qxtest::WaitFor([this] { return fExitCode.has_value(); }); }

    QTemporaryDir fTemp;
    ScopedEnv fEnv;
    QString fBase, fRoot;
    QSet<QString> fBefore;
    std::unique_ptr<TUninstaller> fUninstaller;
    std::optional<int> fExitCode;
};

}  // namespace

// Yes leads to the success box with the progress form still visible. Ok ends the run with ExitOk
// and hides the form. Only kUserData and its parent folders remain, and the shortcuts are gone.
TEST_F(UninstallerTest, YesRemovesTheInstallationAndKeepsUserData)
{
    Run();
    QMessageBox* confirm = VisibleBox();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("卸载翠鸣向导"));
    EXPECT_EQ(confirm->text(), QStringLiteral("您将删除翠鸣及其所有组件，确定吗？"));
    EXPECT_EQ(confirm->icon(), QMessageBox::Question);
    Click(confirm, QMessageBox::Yes);

    QMessageBox* done = VisibleBox();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), QStringLiteral("卸载成功！"));
    EXPECT_EQ(done->windowTitle(), QStringLiteral("提示"));
    TQXUninstallForm* form = fUninstaller->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("卸载翠鸣"));
    EXPECT_EQ(form->lblShowP->text(), QStringLiteral("正在卸载，请稍候……"));
    // The maximum and value are checked as they stand while the success box is showing.
    EXPECT_EQ(form->pbUpdate->maximum(), 269);
    EXPECT_EQ(form->pbUpdate->value(), 1);
    Click(done, QMessageBox::Ok);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(*fExitCode, TUninstaller::ExitOk);
    EXPECT_FALSE(form->isVisible());

    QSet<QString> expected;
    for (const char* file : kUserData)
        expected << QLatin1String(file);
    // The parent folders of the kept files, as TreeEntries lists them.
    expected << QStringLiteral("GXQM/") << QStringLiteral("GXQM/Users/") << QStringLiteral("GXQM/Users/10001/")
             << QStringLiteral("Extensions/");
    EXPECT_EQ(TreeEntries(fRoot), expected);
    for (const QString& shortcut : TDesktopEntries::ShortcutFiles())
        EXPECT_FALSE(QFile::exists(shortcut)) << shortcut.toStdString();
    // Only the shortcut files go; the folder holding the second one is not removed.
    EXPECT_TRUE(QFileInfo(QFileInfo(TDesktopEntries::ShortcutFiles()[1]).absolutePath()).isDir()) << "menu folder stays";
}

// No ends the run with ExitOk, without a progress form and without touching the tree or the
// shortcuts.
TEST_F(UninstallerTest, NoChangesNothing)
{
    Run();
    QMessageBox* confirm = VisibleBox();
    ASSERT_NE(confirm, nullptr);
    Click(confirm, QMessageBox::No);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(*fExitCode, TUninstaller::ExitOk);
    EXPECT_EQ(fUninstaller->Form(), nullptr);
    EXPECT_EQ(TreeEntries(fRoot), fBefore);
    for (const QString& shortcut : TDesktopEntries::ShortcutFiles())
        EXPECT_TRUE(QFile::exists(shortcut));
}

// Runs three cases, each needing the stop box, ExitFailed and an unchanged tree. The first two
// imitate a running program by listening on its channel class. The third runs a copy of sleep from
// inside the tree.
TEST_F(UninstallerTest, RunningProgramStopsEverything)
{
    // A program on either channel, and one of the tree that has no channel yet.
    for (const QString& windowClass : {BrowserWindowClass, MessengerWindowClass, QString()}) {
        SCOPED_TRACE(windowClass.isEmpty() ? std::string("process of the tree") : windowClass.toStdString());
        TCopyDataChannel peer;
        QProcess process;
        if (!windowClass.isEmpty()) {
            QString error;
            // The peer stays listening until the end of the loop body, so it exists for the whole
            // run.
            ASSERT_TRUE(peer.Listen(windowClass, true, &error)) << error.toStdString();
        } else {
            const QString program = fRoot + QStringLiteral("/GXQM/QXIM-starting");
            ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
            process.start(program, {QStringLiteral("300")});
            ASSERT_TRUE(process.waitForStarted(10000));
            // The snapshot is taken again because the copied program is now part of the tree.
            fBefore = TreeEntries(fRoot);
        }
        // Without the reset, Ended would see the previous case's exit code and return at once.
        fExitCode.reset();
        Run();
        QMessageBox* box = VisibleBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("安装程序检测到翠鸣程序正在运行，请关闭后再安装！"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        Click(box, QMessageBox::Ok);
        ASSERT_TRUE(Ended());
        EXPECT_EQ(*fExitCode, TUninstaller::ExitFailed);
        EXPECT_EQ(fUninstaller->Form(), nullptr);
        EXPECT_EQ(TreeEntries(fRoot), fBefore);
        // The process is killed before the next case and before the copied program is deleted with
        // the tree.
        process.kill();
        process.waitForFinished(10000);
    }
}

// The check for running programs is repeated after Yes, so a program that appears while the
// question is shown still stops the run.
TEST_F(UninstallerTest, ProgramStartedWhileAskingStopsEverything)
{
    Run();
    QMessageBox* confirm = VisibleBox();
    ASSERT_NE(confirm, nullptr);
    TCopyDataChannel messenger;
    ASSERT_TRUE(messenger.Listen(MessengerWindowClass, true));
    Click(confirm, QMessageBox::Yes);
    QMessageBox* box = VisibleBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("安装程序检测到翠鸣程序正在运行，请关闭后再安装！"));
    Click(box, QMessageBox::Ok);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(*fExitCode, TUninstaller::ExitFailed);
    EXPECT_EQ(TreeEntries(fRoot), fBefore);
}

// An UnInstall copy outside any installation must report failure and delete nothing, neither
// beside itself nor in the real tree.
TEST_F(UninstallerTest, CopyOutsideAnInstallationDeletesNothing)
{
    const QString downloads = fBase + QStringLiteral("/home/Downloads");
    ASSERT_TRUE(WriteFile(downloads, QStringLiteral("neighbour.txt")));
    ASSERT_TRUE(WriteFile(downloads, QStringLiteral("photos/1.jpg")));
    ASSERT_TRUE(QFile::copy(fRoot + QStringLiteral("/UnInstall"), downloads + QStringLiteral("/UnInstall")));
    const QSet<QString> downloadsBefore = TreeEntries(downloads);

    Run(downloads + QStringLiteral("/UnInstall"));
    QMessageBox* box = VisibleBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("卸载失败，请重新卸载！"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    Click(box, QMessageBox::Ok);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(*fExitCode, TUninstaller::ExitFailed);
    EXPECT_EQ(TreeEntries(downloads), downloadsBefore);
    EXPECT_EQ(TreeEntries(fRoot), fBefore);
}

// A refused deletion makes the run fail and report the path. The rest of the tree is deleted
// anyway, but the shortcuts are left in place.
TEST_F(UninstallerTest, FailedDeletionIsReportedWithItsPaths)
{
    Run();
    const QString stuck = fRoot + QStringLiteral("/GXQM/QXIM");
    // The hook is set after Run but before Yes is clicked, so it is in place before any deletion
    // starts.
    fUninstaller->Deleter().SetRefuseRemoval([&](const QString& path) { return path == stuck; });
    Click(VisibleBox(), QMessageBox::Yes);
    QMessageBox* box = VisibleBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("卸载失败，请重新卸载！"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    ASSERT_EQ(fUninstaller->NotRemoved().size(), 1);
    // NotRemoved entries use the same form as NotDeleted: the path, a space, then further text.
    EXPECT_TRUE(fUninstaller->NotRemoved()[0].startsWith(stuck + QLatin1Char(' ')));
    Click(box, QMessageBox::Ok);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(*fExitCode, TUninstaller::ExitFailed);
    EXPECT_TRUE(QFile::exists(stuck));
    EXPECT_FALSE(QFile::exists(fRoot + QStringLiteral("/HostConfig")));
    // The shortcuts stay, so the uninstaller can be run again from the menu.
    for (const QString& shortcut : TDesktopEntries::ShortcutFiles())
        EXPECT_TRUE(QFile::exists(shortcut));
}
