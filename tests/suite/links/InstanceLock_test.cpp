/*
 * Tests TInstanceLock, a named lock that one holder at a time can take with TryLock. The fixture
 * points XDG_RUNTIME_DIR at a temporary folder for each test. A held lock reports its process id
 * through HolderPid, and Unlock removes the lock file. In the second test, this same program runs
 * as a child to hold the lock, and is then killed so that it leaves its file behind for the parent
 * to take over.
 */
#include "platform/InstanceLock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved so TearDown puts the variable back.
        fOld = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", fOld); }
    QTemporaryDir fRuntime;
    QByteArray fOld;
};

TEST_F(InstanceLockTest, OneHolderAtATimeAndTheFileGoesWithIt)
{
    TInstanceLock first(QStringLiteral("Quorvim"));
    TInstanceLock second(QStringLiteral("Quorvim"));
    ASSERT_TRUE(first.TryLock());
    // HolderPid reports the process that holds the lock, here this one.
    EXPECT_EQ(first.HolderPid(), QCoreApplication::applicationPid());
    EXPECT_FALSE(second.TryLock());
    first.Unlock();
    // Unlock deletes the lock file, so the next TryLock starts with no file.
    EXPECT_FALSE(QFile::exists(first.FileName()));
    EXPECT_TRUE(second.TryLock());
}

// Child side of DeadHoldersLockIsTakenOver: takes the lock, says so, waits to be killed.
TEST(InstanceLockChild, HoldUntilKilled)
{
    if (qEnvironmentVariableIsEmpty("QX_LOCK_CHILD"))
        GTEST_SKIP() << "started only by DeadHoldersLockIsTakenOver";
    TInstanceLock lock(QStringLiteral("Quorvim"));
    ASSERT_TRUE(lock.TryLock());
    // The line tells the parent the lock is held. fflush is needed because stdout to a pipe is
    // block-buffered.
    std::printf("locked\n");
    std::fflush(stdout);
    // The condition is never true, so the child waits out 60000 unless the parent kills it first.
    qxtest::WaitFor([] { return false; }, 60000);
}

TEST_F(InstanceLockTest, DeadHoldersLockIsTakenOver)
{
    TInstanceLock lock(QStringLiteral("Quorvim"));
    // Another process takes the lock the same way and is then killed.
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fRuntime.path());
    env.insert(QStringLiteral("QX_LOCK_CHILD"), QStringLiteral("1"));
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=InstanceLockChild.HoldUntilKilled")});
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray said;
    ASSERT_TRUE(qxtest::WaitFor([&] {
        said += holder.readAllStandardOutput();
        return said.contains("locked\n");
    }));
    EXPECT_FALSE(lock.TryLock());
    holder.kill();  // SIGKILL: no clean-up, the file stays behind
    holder.waitForFinished();
    // The killed holder's file remains. TryLock must therefore judge the holder dead instead of
    // relying on the file being gone.
    EXPECT_TRUE(QFile::exists(lock.FileName()));
    EXPECT_TRUE(lock.TryLock());
}

}  // namespace
