/*
 * Tests TTreeDeleter by building trees in a temporary folder, running DeleteTree on them and
 * reading back what is left with TreeEntries. Each test first sets up files, links and
 * permissions. It may then set a refusal hook with SetRefuseRemoval before DeleteTree. It reads
 * NotDeleted only after DeleteTree returns. The return value of DeleteTree says whether the root
 * itself is gone, while NotDeleted lists only real failures.
 */
#include "uninstall/core/TreeDeleter.h"

#include "UninstallFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace uninstalltest;

namespace {

// One fixture entry: path is relative to the tree root with '/' separators, and kept says whether
// the entry must still exist after DeleteTree.
struct Case {
    const char* path;
    bool kept;
};

// An installed tree with user data: what stays and what goes.
const Case kTree[] = {
    {"HostConfig", false},
    {"UnInstall", false},
    {"GXQM/QXIM", false},
    {"GXQM/LoginHost.xml", false},
    {"GXQM/Users/10001/PersonalConfig.XML", true},
    {"GXQM/Users/10001/MessageHistory.DAT", true},
    {"GXQM/Users/10001/我接收到的文件/图片.jpg", true},
    {"gxqm/users/10002/PersonalConfig.XML", false},  // other letter case
    {"GXQM/UsersBackup/x.XML", true},                // the kept text is only a part of the path
    {"Extensions/History.xml", true},
    {"Extensions/GXBookMarks.htm", true},
    {"Extensions/GXBookMarks.htm.bak", true},
    {"Extensions/10001/GXBookMarks.htm", false},  // a user's favourites go
    {"Extensions/Config", false},
    {"onlineshare/10001/2026-12-12.xml", false},
    {"onlineshare/10001/Supported.xml", false},
    {"Update/Updategrad.ini", false},
    {"Skins/皮肤/蓝色.bmp", false},
};

}  // namespace

TEST(TreeDeleter, KeepsUserDataAndRemovesTheRest)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The root has a non-ASCII name, so path handling is checked beyond plain ASCII.
    const QString root = temp.path() + QStringLiteral("/翠鸣");
    // A sibling folder outside the tree holds a canary file, and links inside the tree point at it
    // to show that deletion does not follow them.
    const QString outside = temp.path() + QStringLiteral("/outside");
    for (const Case& c : kTree)
        ASSERT_TRUE(WriteFile(root, QString::fromUtf8(c.path))) << c.path;
    ASSERT_TRUE(WriteFile(outside, QStringLiteral("canary")));
    // Nested empty folders must go too, since the expected set below lists no Cache entry.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Cache/empty/deeper")));
    // Links out of the tree are removed as links; what they point at stays.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/Cache/outside-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/canary"), root + QStringLiteral("/Cache/outside-file")));
    // A dangling link must be removed even though its target cannot be examined.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nowhere"), root + QStringLiteral("/Cache/dangling")));
    // Read-only files and a read-only folder, kept or not.
    ASSERT_TRUE(MakeReadOnly(root + QStringLiteral("/Update/Updategrad.ini")));
    // A read-only file that is kept; the last check of this test expects it to have become
    // owner-writable.
    ASSERT_TRUE(MakeReadOnly(root + QStringLiteral("/GXQM/Users/10001/MessageHistory.DAT")));
    // A read-only folder whose contents are deleted; removing entries needs write permission on
    // the folder itself.
    ASSERT_TRUE(MakeReadOnly(root + QStringLiteral("/onlineshare/10001")));

    TTreeDeleter deleter;
    // The result concerns the root only: false here because kept files hold the root in place, not
    // because something failed.
    EXPECT_FALSE(deleter.DeleteTree(root));  // kept files stay, so the root stays
    // Keeping user data is not a failure, so nothing may be reported; on failure the reported
    // paths are printed one per line.
    EXPECT_TRUE(deleter.NotDeleted().isEmpty()) << deleter.NotDeleted().join(QLatin1Char('\n')).toStdString();

    // Builds the expected leftovers: each kept path plus every folder above it, each folder with a
    // trailing '/' as TreeEntries writes it.
    QSet<QString> expected;
    for (const Case& c : kTree) {
        if (!c.kept)
            continue;
        QString path = QString::fromUtf8(c.path);
        expected << path;
        // lastIndexOf gives -1 once no slash is left, which ends the loop.
        // "GXQM/Users/10001/PersonalConfig.XML" adds "GXQM/Users/10001/", then "GXQM/Users/", then
        // "GXQM/". The set drops repeats from sibling files.
        for (int slash = path.lastIndexOf(QLatin1Char('/')); slash > 0; slash = path.lastIndexOf(QLatin1Char('/'))) {
            path.truncate(slash);
            expected << path + QLatin1Char('/');
        }
    }
    // Exact equality proves that every unkept file, the three links and the empty Cache folders
    // are gone.
    EXPECT_EQ(TreeEntries(root), expected);
    // The link to the outside folder was removed without descending through it.
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/canary")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/GXQM/Users/10001/MessageHistory.DAT")).permissions() & QFile::WriteOwner)
        << "a kept read-only file gets the owner's write permission";
}

// Without kept files even the root goes, and a read-only subfolder does not stop this.
TEST(TreeDeleter, TreeWithoutKeptFilesGoesWhole)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path() + QStringLiteral("/root");
    ASSERT_TRUE(MakeInstallTree(root));
    ASSERT_TRUE(MakeReadOnly(root + QStringLiteral("/GXQM")));
    TTreeDeleter deleter;
    EXPECT_TRUE(deleter.DeleteTree(root));
    EXPECT_FALSE(QFileInfo::exists(root));
    // Calling DeleteTree again on the vanished root must also return true.
    EXPECT_TRUE(deleter.DeleteTree(root)) << "a folder that does not exist counts as deleted";
}

// The refusal hook makes chosen paths fail. Each failure must be reported as an entry that starts
// with the path and a space, in the order shown. The folders that stay only because a child stayed
// are not reported.
TEST(TreeDeleter, ReportsWhatCouldNotBeRemoved)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path() + QStringLiteral("/root");
    ASSERT_TRUE(MakeInstallTree(root));
    ASSERT_TRUE(WriteFile(root, QStringLiteral("Skins/Blue/a.bmp")));
    ASSERT_TRUE(WriteFile(root, QStringLiteral("Extensions/History.xml")));
    const QString refusedFile = root + QStringLiteral("/GXQM/QXIM");
    const QString refusedFolder = root + QStringLiteral("/Skins/Blue");

    TTreeDeleter deleter;
    // The hook must be set before DeleteTree; it is compared with full paths, root included.
    deleter.SetRefuseRemoval([&](const QString& path) { return path == refusedFile || path == refusedFolder; });
    EXPECT_FALSE(deleter.DeleteTree(root));
    ASSERT_EQ(deleter.NotDeleted().size(), 2) << deleter.NotDeleted().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(deleter.NotDeleted()[0].startsWith(refusedFile + QLatin1Char(' ')));
    EXPECT_TRUE(deleter.NotDeleted()[1].startsWith(refusedFolder + QLatin1Char(' ')));
    // Everything else went; the parents of what stayed are no failures of their own.
    EXPECT_EQ(TreeEntries(root), (QSet<QString>{QStringLiteral("GXQM/"), QStringLiteral("GXQM/QXIM"),
                                                QStringLiteral("Skins/"), QStringLiteral("Skins/Blue/"),
                                                QStringLiteral("Extensions/"), QStringLiteral("Extensions/History.xml")}));
}

// Read-only files and folders, nested and kept, must still go for their owner. Only the kept
// History.xml stays, and it ends up writable.
TEST(TreeDeleter, ReadOnlyEntriesGoForTheirOwner)
{
    // Permissions only bind an ordinary user: as root the delete runs in a
    // child process that became the owner "nobody" of the fixture.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path() + QStringLiteral("/root");
    for (const char* file : {"HostConfig", "Cache/ro/inner/page.html", "Extensions/History.xml"})
        ASSERT_TRUE(WriteFile(root, QLatin1String(file)));
    for (const char* path : {"HostConfig", "Cache/ro/inner/page.html", "Cache/ro/inner", "Cache/ro", "Extensions/History.xml"})
        ASSERT_TRUE(MakeReadOnly(root + QLatin1Char('/') + QLatin1String(path)));

    // Starts at -1 so that a branch which never sets it fails the final check.
    int notDeleted = -1;
    if (geteuid() != 0) {
        TTreeDeleter deleter;
        deleter.DeleteTree(root);
        notDeleted = deleter.NotDeleted().size();
    } else {
        // The code names this uid nobody; the whole fixture is handed to it so the child owns what
        // it deletes.
        constexpr uid_t nobody = 65534;
        // Mode 0711 lets the non-owner child pass through the temporary folder to reach root.
        ASSERT_EQ(chmod(QFile::encodeName(temp.path()).constData(), 0711), 0);
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        // lchown changes links themselves rather than their targets, which matches the iterator
        // listing entries without following them.
        ASSERT_EQ(lchown(QFile::encodeName(root).constData(), nobody, nobody), 0);
        while (it.hasNext())
            ASSERT_EQ(lchown(QFile::encodeName(it.next()).constData(), nobody, nobody), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is dropped before the user, because after setuid the process may no longer
            // change its group. Exit code 100 makes the parent's check fail.
            if (setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(100);
            TTreeDeleter deleter;
            deleter.DeleteTree(root);
            // _exit skips the atexit handlers and destructors copied from the parent, such as the
            // one of the QTemporaryDir that would delete the fixture. The exit status carries the
            // failure count.
            _exit(int(deleter.NotDeleted().size()));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // WEXITSTATUS holds only the low 8 bits of the child's exit value.
        notDeleted = WEXITSTATUS(status);
    }
    EXPECT_EQ(notDeleted, 0);
    EXPECT_EQ(TreeEntries(root), (QSet<QString>{QStringLiteral("Extensions/"), QStringLiteral("Extensions/History.xml")}));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Extensions/History.xml")).permissions() & QFile::WriteOwner);
}
