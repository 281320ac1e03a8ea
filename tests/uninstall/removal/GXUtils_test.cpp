/*
 * Tests GXUtils' special-folder lookups and its dot-name check. The desktop folder is compared
 * with what the xdg-user-dir tool reports, both with no user-dirs.dirs file and with a localised
 * one. The programs folder must follow XDG_DATA_HOME, and an unknown folder id gives an empty
 * path.
 */
#include "suite/links/GXUtils.h"

#include "UninstallFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using uninstalltest::ScopedEnv;

// Runs xdg-user-dir with the current environment, including the test's changes. Returns its
// trimmed output, or a marker no path can equal if the tool takes over 10 seconds.
QString XdgUserDirDesktop()
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(QStringLiteral("xdg-user-dir"), {QStringLiteral("DESKTOP")});
    if (!p.waitForFinished(10000))
        return QStringLiteral("<xdg-user-dir did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(GXUtils, IsDotOrDotDot)
{
    EXPECT_TRUE(IsDotOrDotDot(QStringLiteral(".")));
    EXPECT_TRUE(IsDotOrDotDot(QStringLiteral("..")));
    // Near misses: empty, three dots, dot-prefixed or dot-suffixed names, and a leading space.
    for (const char* name : {"", "...", ".hidden", "a.", "..a", " ."})
        EXPECT_FALSE(IsDotOrDotDot(QString::fromUtf8(name))) << name;
}

TEST(GXUtils, DesktopFolderAgreesWithXdgUserDir)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedEnv env;
    env.Set("HOME", home.path());
    // Both variables point into the temporary home, so the user-dirs.dirs that the code and the
    // tool read is the one written below.
    env.Set("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/cfg")));

    // No user-dirs.dirs: the desktop is ~/Desktop.
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOP), home.path() + QStringLiteral("/Desktop"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOP), XdgUserDirDesktop());

    // A localised desktop folder named in user-dirs.dirs.
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/cfg")));
    QFile dirs(home.path() + QStringLiteral("/cfg/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // $HOME in the file must be expanded, so the expected path is the temporary home followed by
    // /桌面.
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    dirs.close();
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOP), home.path() + QStringLiteral("/桌面"));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_DESKTOP), XdgUserDirDesktop());
}

TEST(GXUtils, ProgramsFolderFollowsXdgDataHome)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedEnv env;
    env.Set("HOME", home.path());
    // With XDG_DATA_HOME unset, the default ~/.local/share applies.
    env.Unset("XDG_DATA_HOME");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PROGRAMS), home.path() + QStringLiteral("/.local/share/applications"));
    env.Set("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PROGRAMS), home.path() + QStringLiteral("/data/applications"));
}

TEST(GXUtils, UnknownFolderIsEmpty)
{
    // 12345 matches no CSIDL constant the code handles, so the path is empty.
    EXPECT_TRUE(GetSpecialFolderPath(12345).isEmpty());
}
