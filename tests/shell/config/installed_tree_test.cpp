// A tree laid out by cmake --install: the readers work from it as a fresh
// installation, and the root's host files point at the stand-in.
#include "platform/IniFile.h"
#include "shell/config/DefaultConfig.h"
#include "shell/config/LoginRecord.h"
#include "suite/config/UserSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(InstalledTree, AFreshInstallationStartsAndLogsInFromItsOwnData)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path() + QStringLiteral("/tree");
    QByteArray log;
    ASSERT_TRUE(qxtest::InstallTree(root, &log)) << log.constData();
    const QString program = root + QStringLiteral("/GXQM/");

    // Start-up: the first run is placed and ended; the record passes.
    TDefaultConfig machine(program);
    machine.LoadDefaultConfig(1280, QSize(1280, 740));
    EXPECT_TRUE(machine.FirstRun);
    EXPECT_EQ(machine.MainFormTop, 96);
    TDefaultConfig second(program);
    second.LoadDefaultConfig(1280, QSize(1280, 740));
    EXPECT_FALSE(second.FirstRun);
    EXPECT_GT(machine.LoadHeadImagesConfig(), 0);
    TLoginRecord record(program);
    EXPECT_TRUE(record.CheckLoginRecordFile());
    EXPECT_EQ(record.CountLoginFailure(QStringLiteral("10001")), 2);
    EXPECT_TRUE(record.CheckLoginRecordFile());

    // First login: every user file made from the installed templates.
    TUserSettings user(program);
    const QString userFolder = program + QStringLiteral("Users/10001/");
    ASSERT_TRUE(QDir().mkpath(userFolder));
    user.SetUserFolder(userFolder);
    user.LoadUserSettings(false);
    EXPECT_EQ(int(user.Faces.FaceList.size()), user.Faces.DefaultFaceCount);
    EXPECT_GT(user.Faces.DefaultFaceCount, 0);
    EXPECT_TRUE(QFileInfo(user.Faces.FaceList.front().Face->FileName).isFile());
    EXPECT_TRUE(QFileInfo(user.HintAndSound.GetMessageSoundFile).isFile());
    EXPECT_TRUE(QFileInfo(user.ReceiveFile.RecvFileDir).isDir());

    // The root's files: the host query and the shown version.
    TIniFile hosts(root + QStringLiteral("/HostConfig"));
    EXPECT_TRUE(hosts.ReadString(QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"), QString())
                    .startsWith(QLatin1String("http://127.0.0.1:")));
    TIniFile userHosts(root + QStringLiteral("/UserHostConfig"));
    EXPECT_EQ(userHosts.ReadSection(QStringLiteral("OnlineCommentHost")).size(), 11);
    TIniFile version(root + QStringLiteral("/Update/Updategrad.ini"));
    EXPECT_FALSE(version.ReadString(QStringLiteral("Update"), QStringLiteral("QXShowVer"), QString()).isEmpty());
}
