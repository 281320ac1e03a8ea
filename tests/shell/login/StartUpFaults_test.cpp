// Faults of the user's machine met on the way to the login: a full disk that
// cannot take the host table, an installation this user cannot write. Each is
// told with its real cause.
#include "LoginFixture.h"

#include "platform/AtomicFile.h"
#include "platform/UserNotice.h"
#include "shell/app/WritableInstall.h"

#include <QCoreApplication>
#include <QDir>

namespace {

class StartUpFaultsTest : public LoginTest {
protected:
    void TearDown() override
    {
        LoginTest::TearDown();
        fDisk.reset();
        SetUserNoticeHandler(nullptr);
    }
    // Moves the laid installation tree onto a small disk of its own.
    bool MoveTreeToSmallDisk()
    {
        const QString root = QDir::cleanPath(fRoot);
        const QString laid = root + QStringLiteral(".laid");
        if (!QDir().rename(root, laid) || !QDir().mkpath(root))
            return false;
        fDisk = std::make_unique<qxtest::TSmallDisk>(root, 64 << 20);
        if (!fDisk->Mounted())
            return false;
        CopyTree(laid, root);
        return true;
    }
    std::unique_ptr<qxtest::TSmallDisk> fDisk;
};

}  // namespace

TEST_F(StartUpFaultsTest, HostTableThatCannotBeSavedOnAFullDiskSaysTheDiskIsFull)
{
    if (!MoveTreeToSmallDisk())
        GTEST_SKIP() << (fDisk ? qPrintable(fDisk->Why()) : "the tree could not be moved");
    DiskSpaceIsBack();
    SetUserNoticeHandler([](const QString&) {});  // the disk-full box of the file writer is not this test's
    Form();
    ASSERT_TRUE(fDisk->Fill());
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    EXPECT_EQ(TakeBox(20000), QStringLiteral("磁盘空间不足，无法保存服务器列表（HostConfig），请清理磁盘后重新登录！"));
    EXPECT_FALSE(fForm->QuorvixClient->LoggingIn());
    EXPECT_FALSE(fForm->lblGetServerHostState->isVisible());

    // Space back: the same login goes through.
    fDisk->Free();
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    EXPECT_TRUE(WaitLoggedIn(20000));
}

TEST_F(StartUpFaultsTest, AnInstallationThatCannotBeWrittenIsToldOnce)
{
    QStringList told;
    SetUserNoticeHandler([&told](const QString& text) { told << text; });
    ForgetUserNotice(QStringLiteral("install-unwritable"));
    EXPECT_EQ(FirstUnwritableFolder(fProgramFolder), QString());
    EXPECT_FALSE(TellIfInstallUnwritable(fProgramFolder));

    // The users' folder on a read-only medium: the kernel refuses even root.
    const QString users = fProgramFolder + QStringLiteral("Users");
    fDisk = std::make_unique<qxtest::TSmallDisk>(users, 1 << 20, true);
    if (!fDisk->Mounted())
        GTEST_SKIP() << qPrintable(fDisk->Why());
    EXPECT_EQ(FirstUnwritableFolder(fProgramFolder), QDir::cleanPath(users));
    EXPECT_TRUE(TellIfInstallUnwritable(fProgramFolder));
    EXPECT_TRUE(TellIfInstallUnwritable(fProgramFolder));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !told.isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(told.size(), 1) << qPrintable(told.join(u'|'));
    EXPECT_EQ(told[0], QStringLiteral("安装目录 %1 不可写：设置和消息记录无法保存。请把程序安装到当前用户可写的位置，"
                                      "或请管理员给予写入权限。")
                           .arg(QDir::cleanPath(users)));
}
