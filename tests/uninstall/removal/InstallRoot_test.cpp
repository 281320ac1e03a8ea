/*
 * Tests how TInstallRoot::FromProgram finds the installation root from the uninstaller's path. A
 * refused path gives an empty root and a non-empty reason. Each table case is built in its own
 * temporary home, with the same decoy files in every case. A linked uninstaller or folder must
 * lead to the real tree, and a missing program is refused.
 */
#include "uninstall/core/InstallRoot.h"

#include "UninstallFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace uninstalltest;

namespace {

struct GuardCase {
    const char* name;
    const char* program;   // relative to the temporary folder
    const char* tree;      // where an installation tree is made ("" for none)
    const char* expected;  // root relative to the temporary folder, "" for refused
};

// Being inside a tree is not enough. The home folder and its ancestor hold full trees and are
// still refused. half gets only the HostConfig file that the loop writes in every case.
const GuardCase kGuard[] = {
    {"installed tree", "opt/qx/UnInstall", "opt/qx", "opt/qx"},
    {"copy in Downloads", "home/Downloads/UnInstall", "", ""},
    {"folder holding only UnInstall", "lonely/UnInstall", "", ""},
    {"home folder", "home/UnInstall", "home", ""},
    {"ancestor of the home folder", "UnInstall", ".", ""},
    {"tree with HostConfig but no GXQM", "half/UnInstall", "", ""},
};

}  // namespace

TEST(InstallRoot, GuardTable)
{
    for (const GuardCase& c : kGuard) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        const QString base = QDir(temp.path()).canonicalPath();
        ScopedEnv env;
        UseHome(env, base);
        // An empty tree string means no installation tree is made.
        if (*c.tree) {
            ASSERT_TRUE(MakeInstallTree(base + QLatin1Char('/') + QLatin1String(c.tree)));
        }
        ASSERT_TRUE(WriteFile(base, QLatin1String(c.program)));
        // These two decoys are written in every case: a neighbour beside the Downloads copy, and a
        // lone HostConfig in half.
        ASSERT_TRUE(WriteFile(base, QStringLiteral("home/Downloads/neighbour.txt")));
        ASSERT_TRUE(WriteFile(base, QStringLiteral("half/HostConfig")));

        QString why;
        const QString root = TInstallRoot::FromProgram(base + QLatin1Char('/') + QLatin1String(c.program), &why);
        // An accepted case must give exactly the expected root with no reason. A refused case must
        // give an empty root with a reason.
        if (*c.expected) {
            EXPECT_EQ(root, base + QLatin1Char('/') + QLatin1String(c.expected));
            EXPECT_TRUE(why.isEmpty());
        } else {
            EXPECT_TRUE(root.isEmpty()) << root.toStdString();
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

TEST(InstallRoot, LinkedUninstallerUsesTheRealTree)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString base = QDir(temp.path()).canonicalPath();
    ScopedEnv env;
    UseHome(env, base);
    ASSERT_TRUE(MakeInstallTree(base + QStringLiteral("/opt/qx")));
    // A link in Downloads (and a linked folder on the way) to the real uninstaller.
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/home/Downloads")));
    // One link is to the uninstaller file and one is to a folder on its path. Both must resolve to
    // base/opt/qx.
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/opt/qx/UnInstall"), base + QStringLiteral("/home/Downloads/UnInstall")));
    ASSERT_TRUE(QFile::link(base + QStringLiteral("/opt"), base + QStringLiteral("/home/opt-link")));

    EXPECT_EQ(TInstallRoot::FromProgram(base + QStringLiteral("/home/Downloads/UnInstall")), base + QStringLiteral("/opt/qx"));
    EXPECT_EQ(TInstallRoot::FromProgram(base + QStringLiteral("/home/opt-link/qx/UnInstall")), base + QStringLiteral("/opt/qx"));
}

TEST(InstallRoot, MissingProgramIsRefused)
{
    QString why;
    // A path that does not exist yields no root but still sets a reason.
    EXPECT_TRUE(TInstallRoot::FromProgram(QStringLiteral("/nonexistent/UnInstall"), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
}
