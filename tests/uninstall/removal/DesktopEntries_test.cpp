/*
 * Tests how the uninstaller handles desktop entries. It checks that Exec lines parse back into
 * program and arguments, that Remove deletes the suite's shortcuts and log-on entry and edits its
 * MIME defaults while keeping foreign files, and that the install script refuses a folder that
 * holds no tree. The helpers write and read files and run the shell install script against a root
 * under a temporary home. The removal test runs the script first, adds entries of its own, deletes
 * the tree and only then calls Remove.
 */
#include "uninstall/core/DesktopEntries.h"

#include "engine/settings/AutoStartEntry.h"
#include "suite/links/GXUtils.h"
#include "UninstallFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace uninstalltest;

namespace {

// A missing file gives the marker text rather than an empty array, so a comparison that fails
// shows why.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first. Returns true only when every byte was written.
bool WriteText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A minimal desktop entry in which only the Exec line varies.
QByteArray Entry(const QString& exec)
{
    return "[Desktop Entry]\nType=Application\nName=x\nExec=" + exec.toUtf8() + "\n";
}

// Runs the script with sh and puts standard output and error together in output. Returns -1 on a
// 30-second timeout or a crash, otherwise the script's exit code. On timeout, output is left
// untouched.
int RunInstallScript(const QString& root, QString* output)
{
    QProcess script;
    script.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("sh"), {QStringLiteral(QX_SOURCE_DIR "/scripts/install-desktop-entries.sh"), root});
    if (!script.waitForFinished(30000))
        return -1;
    *output = QString::fromUtf8(script.readAll());
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

}  // namespace

// ExecLine quotes a program and its arguments, and ParseExec must return the same list. The paths
// include a space, Chinese, a double quote, $, backticks, a backslash and %.
TEST(DesktopEntries, ExecArgumentsRoundTrip)
{
    const QStringList programs{QStringLiteral("/opt/qx/QXExplorer"), QStringLiteral("/opt/翠 鸣/GXQM/QXIM"),
                               QStringLiteral("/a\"b/$HOME/`x`/back\\slash/100%/QXIM")};
    for (const QString& program : programs) {
        const QStringList args{program, QStringLiteral("-OSBOOT"), QStringLiteral("two words")};
        // args.mid(1) drops the program, so ExecLine gets {"-OSBOOT", "two words"}.
        EXPECT_EQ(TDesktopEntries::ParseExec(TAutoStartEntry::ExecLine(program, {args.mid(1)})), args)
            << program.toStdString();
    }
    // "\s" is a space, which separates arguments unless quoted.
    EXPECT_EQ(TDesktopEntries::ParseExec(QStringLiteral("\"/opt/a\\sb\" /c\\sd %u")),
              (QStringList{QStringLiteral("/opt/a b"), QStringLiteral("/c"), QStringLiteral("d"), QStringLiteral("%u")}));
    // An empty Exec line parses to no arguments.
    EXPECT_TRUE(TDesktopEntries::ParseExec(QString()).isEmpty());
}

TEST(DesktopEntries, RemovesTheSuitesEntriesAndKeepsForeignOnes)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // base is the temporary folder with symlinks resolved, so the link made below is the only one
    // on the paths the test builds.
    const QString base = QDir(temp.path()).canonicalPath();
    ScopedEnv env;
    UseHome(env, base);
    // Characters the Exec quoting must carry through: a space, "$" and Chinese.
    const QString root = base + QStringLiteral("/opt/翠 鸣$x");
    ASSERT_TRUE(MakeInstallTree(root));
    // A refused folder's message names UnInstall (see the last test), so the tree is given an
    // owner-executable UnInstall.
    ASSERT_TRUE(QFile::setPermissions(root + QStringLiteral("/UnInstall"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // linked-opt reaches the same tree through a folder link. The browser entry written below uses
    // it, and Remove must still recognise that entry as the suite's.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/opt"), base + QStringLiteral("/linked-opt")));

    QString output;
    ASSERT_EQ(RunInstallScript(root, &output), 0) << output.toStdString();
    const QStringList shortcuts = TDesktopEntries::ShortcutFiles();
    // The script makes three shortcuts, the first on the desktop. The first two run QXExplorer and
    // the third runs UnInstall.
    ASSERT_EQ(shortcuts.size(), 3);
    EXPECT_EQ(shortcuts[0], GetSpecialFolderPath(CSIDL_DESKTOP) + QStringLiteral("/翠鸣互动浏览器.desktop"));
    EXPECT_EQ(TDesktopEntries::ExecProgram(shortcuts[0]), root + QStringLiteral("/QXExplorer"));
    EXPECT_EQ(TDesktopEntries::ExecProgram(shortcuts[1]), root + QStringLiteral("/QXExplorer"));
    EXPECT_EQ(TDesktopEntries::ExecProgram(shortcuts[2]), root + QStringLiteral("/UnInstall"));

    const QString applications = GetSpecialFolderPath(CSIDL_PROGRAMS);
    const QString desktop = GetSpecialFolderPath(CSIDL_DESKTOP);
    // The browser's own entry, reached through a linked folder, and the messenger's log-on entry.
    ASSERT_TRUE(WriteText(applications + QStringLiteral("/QXExplorer.desktop"),
                          Entry(TAutoStartEntry::ExecLine(base + QStringLiteral("/linked-opt/翠 鸣$x/QXExplorer"), {}) +
                                QStringLiteral(" %u"))));
    // The messenger's log-on entry, named Cuiming, passes -OSBOOT.
    ASSERT_TRUE(TAutoStartEntry::Write(QStringLiteral("Cuiming"), root + QStringLiteral("/GXQM/QXIM"), {QStringLiteral("-OSBOOT")}));
    // Foreign entries, one of them in the suite's menu folder.
    ASSERT_TRUE(TAutoStartEntry::Write(QStringLiteral("other"), QStringLiteral("/usr/bin/other"), {}));
    ASSERT_TRUE(WriteText(applications + QStringLiteral("/firefox.desktop"), Entry(QStringLiteral("/usr/bin/firefox %u"))));
    // A foreign entry inside the suite's menu folder keeps that folder from being removed.
    ASSERT_TRUE(WriteText(applications + QStringLiteral("/翠鸣/说明.desktop"), Entry(QStringLiteral("/usr/bin/xdg-open x"))));
    // The Exec line of note.desktop runs the tree's QXExplorer, but the script did not write this
    // file, and the checks below expect it to stay.
    ASSERT_TRUE(WriteText(desktop + QStringLiteral("/note.desktop"), Entry(root + QStringLiteral("/QXExplorer"))));
    const QString mimeApps = base + QStringLiteral("/home/.config/mimeapps.list");
    ASSERT_TRUE(WriteText(mimeApps, "[Default Applications]\n"
                                    "x-scheme-handler/gxbrowserprotocol=QXExplorer.desktop\n"
                                    "text/html=QXExplorer.desktop;firefox.desktop;\n"
                                    "x-scheme-handler/http=firefox.desktop\n"
                                    "\n"
                                    "[Added Associations]\n"
                                    "text/html=QXExplorer.desktop;\n"
                                    "\n"
                                    "[Removed Associations]\n"
                                    "text/plain=QXExplorer.desktop;\n"));

    // The programs are gone by the time the entries are removed.
    ASSERT_TRUE(QDir(root).removeRecursively());
    // Remove returns the entries it could not remove, so an empty list means every removal
    // succeeded.
    const QStringList failed = TDesktopEntries::Remove(root);
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();

    // The script's shortcuts, the browser entry reached through the link and the Cuiming log-on
    // entry must all be gone.
    for (const QString& gone : shortcuts + QStringList{applications + QStringLiteral("/QXExplorer.desktop"),
                                                       TAutoStartEntry::EntryFileName(QStringLiteral("Cuiming"))})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    for (const QString& stays : {TAutoStartEntry::EntryFileName(QStringLiteral("other")),
                                 applications + QStringLiteral("/firefox.desktop"),
                                 applications + QStringLiteral("/翠鸣/说明.desktop"), desktop + QStringLiteral("/note.desktop")})
        EXPECT_TRUE(QFileInfo::exists(stays)) << stays.toStdString();
    // The menu folder still holds 说明.desktop, so it is kept.
    EXPECT_TRUE(QFileInfo(applications + QStringLiteral("/翠鸣")).isDir()) << "the menu folder stays";
    // Example: the gxbrowserprotocol line had QXExplorer.desktop as its only value, so it
    // disappears. text/html keeps only firefox.desktop. The Added Associations line became empty
    // and goes. Removed Associations is left as written and still names QXExplorer.desktop.
    EXPECT_EQ(ReadAll(mimeApps), QByteArray("[Default Applications]\n"
                                            "text/html=firefox.desktop;\n"
                                            "x-scheme-handler/http=firefox.desktop\n"
                                            "\n"
                                            "[Added Associations]\n"
                                            "\n"
                                            "[Removed Associations]\n"
                                            "text/plain=QXExplorer.desktop;\n"));

    // Run again: nothing left to remove is no failure.
    EXPECT_TRUE(TDesktopEntries::Remove(root).isEmpty());
}

// Run on a bare temporary folder, the script exits with 1, names UnInstall in its output and
// creates no desktop shortcut.
TEST(DesktopEntries, InstallScriptRefusesAFolderThatIsNoTree)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ScopedEnv env;
    UseHome(env, temp.path());
    QString output;
    EXPECT_EQ(RunInstallScript(temp.path(), &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("UnInstall"))) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(TDesktopEntries::ShortcutFiles().first()));
}
