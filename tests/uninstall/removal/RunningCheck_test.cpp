#include "uninstall/core/RunningCheck.h"

#include "UninstallFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace uninstalltest;

namespace {

// Starts a copy of sleep under the given name; the test kills it at the end.
class Sleeper {
public:
    bool Start(const QString& program)
    {
        QDir().mkpath(QFileInfo(program).absolutePath());
        if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program))
            return false;
        fProcess.start(program, {QStringLiteral("300")});
        return fProcess.waitForStarted(10000);
    }
    qint64 Pid() const { return fProcess.processId(); }
    ~Sleeper()
    {
        fProcess.kill();
        fProcess.waitForFinished(10000);
    }

private:
    QProcess fProcess;
};

}  // namespace

TEST(RunningCheck, FindsAProcessStartedFromTheTree)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString base = QDir(temp.path()).canonicalPath();
    const QString root = base + QStringLiteral("/tree");
    ASSERT_TRUE(MakeInstallTree(root));
    EXPECT_TRUE(TRunningCheck::ProcessesBelow(root).isEmpty());

    Sleeper outside;  // a program beside the tree, whose folder name starts like it
    ASSERT_TRUE(outside.Start(base + QStringLiteral("/tree2/QXIM")));
    EXPECT_TRUE(TRunningCheck::ProcessesBelow(root).isEmpty());

    Sleeper messenger;  // a messenger of the tree that has no channel (hung or starting)
    ASSERT_TRUE(messenger.Start(root + QStringLiteral("/GXQM/QXIM-running")));
    EXPECT_EQ(TRunningCheck::ProcessesBelow(root), QList<qint64>{messenger.Pid()});

    // A program file deleted while it runs still counts.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/GXQM/QXIM-running")));
    EXPECT_EQ(TRunningCheck::ProcessesBelow(root), QList<qint64>{messenger.Pid()});
}
