/*
 * Checks how TUserFolders builds per-user folders under Users/<login>/ inside a root folder. Each
 * getter creates its folder on demand and returns a path ending in a slash. An existing folder
 * whose name differs only in letter case is reused, and a login that cannot serve as a plain
 * folder name throws ESettingsError.
 */
#include "engine/settings/SettingsError.h"
#include "engine/settings/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(UserFoldersTest, EveryFolderIsMadeOnTheWayAndEndsWithASlash)
{
    QTemporaryDir temp;
    // The root is given here without a trailing slash and in the next test with one; both give a
    // single slash before Users.
    TUserFolders folders(temp.path());
    folders.SetUserName(QStringLiteral("张三"));
    const QString user = temp.path() + QStringLiteral("/Users/张三/");
    EXPECT_EQ(folders.GetUserFolder(), user);
    // CacheFaces on a fresh user makes MyFaces and the folder inside it.
    EXPECT_EQ(folders.GetCacheFacesFolder(), user + QStringLiteral("MyFaces/CacheFaces/"));
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("MyFaces/CacheFaces")).isDir());
    // Each getter is called through a member pointer and must return the expected path and leave
    // that folder on disk.
    const std::pair<QString (TUserFolders::*)() const, const char*> table[] = {
        {&TUserFolders::GetDownloadFilesFolder, "DownloadFiles/"},
        {&TUserFolders::GetFileExtImagesFolder, "FileExtImages/"},
        {&TUserFolders::GetMyFacesFolder, "MyFaces/"},
        {&TUserFolders::GetReceivedFacesFolder, "ReceivedFaces/"},
        {&TUserFolders::GetHeadImagesFolder, "HeadImages/"},
        {&TUserFolders::GetUserInformationsFolder, "UserInformations/"},
    };
    for (const auto& [getter, name] : table) {
        EXPECT_EQ((folders.*getter)(), user + QLatin1String(name));
        EXPECT_TRUE(QFileInfo((folders.*getter)()).isDir()) << name;
    }
}

TEST(UserFoldersTest, ExistingFolderInOtherLetterCaseIsReused)
{
    QTemporaryDir temp;
    ASSERT_TRUE(QDir().mkpath(temp.path() + QStringLiteral("/Users/Alice/HeadImages")));
    TUserFolders folders(temp.path() + QStringLiteral("/"));
    folders.SetUserName(QStringLiteral("alice"));
    // The existing Alice folder is found for the login alice instead of a new one being made.
    EXPECT_EQ(folders.GetHeadImagesFolder(), temp.path() + QStringLiteral("/Users/Alice/HeadImages/"));
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/Users/alice")));
}

TEST(UserFoldersTest, LoginsThatCannotNameAFolderAreRefused)
{
    QTemporaryDir temp;
    TUserFolders folders(temp.path());
    // An empty login, a parent reference, a path with a slash and one with a backslash each throw,
    // and the last check shows nothing was created outside Users.
    for (const QString& login : {QString(), QStringLiteral(".."), QStringLiteral("../etc"), QStringLiteral("a\\b")}) {
        folders.SetUserName(login);
        EXPECT_THROW(folders.GetUserFolder(), ESettingsError) << login.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/etc")));
}
