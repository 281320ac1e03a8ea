/*
 * Builds and creates the per-user folder tree below the program folder, looking each level up
 * again on every call. GetUserFolder checks the login, then resolves and creates Users and the
 * login folder in turn. Each other getter resolves and creates one more level below that, or two
 * for CacheFaces, which sits under MyFaces.
 */
#include "engine/settings/UserFolders.h"

#include "engine/settings/SettingsError.h"
#include "platform/FolderPath.h"

#include <QDir>
#include <QFileInfo>


TUserFolders::TUserFolders(const QString& programFolder) : fProgramFolder(WithSlash(programFolder)) {}

QString TUserFolders::ResolvePath(const QString& folder, const QString& name)
{
    // The exact name is tried first. Only when it is absent is the folder listed, hidden entries
    // included, and the first case-insensitive match taken. With an entry "users" and the name
    // "Users", the result is folder + "users"; with no match it is folder + "Users", which
    // MakeFolder then creates.
    const QString path = WithSlash(folder) + name;
    if (QFileInfo::exists(path))
        return path;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return WithSlash(folder) + entry;
    return path;
}

QString TUserFolders::MakeFolder(const QString& parent, const QString& name)
{
    const QString path = WithSlash(ResolvePath(parent, name));
    // mkpath also succeeds when the folder already exists, so repeated calls re-check the tree and
    // recreate any folder deleted in the meantime.
    if (!QDir().mkpath(path))
        throw ESettingsError(QStringLiteral("无法创建文件夹 %1，请检查磁盘空间和写入权限").arg(path));
    return path;
}

QString TUserFolders::GetUserFolder() const
{
    // The login names a folder: refuse anything that would leave Users/.
    if (fUserName.isEmpty() || fUserName == QLatin1String(".") || fUserName == QLatin1String("..") ||
        fUserName.contains(QLatin1Char('/')) || fUserName.contains(QLatin1Char('\\')) ||
        fUserName.contains(QChar(0)))
        throw ESettingsError(QStringLiteral("用户名“%1”不能用作用户文件夹名").arg(fUserName));
    return MakeFolder(MakeFolder(fProgramFolder, QStringLiteral("Users")), fUserName);
}

QString TUserFolders::SubFolder(const QString& name) const { return MakeFolder(GetUserFolder(), name); }

QString TUserFolders::GetDownloadFilesFolder() const { return SubFolder(QStringLiteral("DownloadFiles")); }
QString TUserFolders::GetFileExtImagesFolder() const { return SubFolder(QStringLiteral("FileExtImages")); }
QString TUserFolders::GetMyFacesFolder() const { return SubFolder(QStringLiteral("MyFaces")); }
QString TUserFolders::GetCacheFacesFolder() const
{
    return MakeFolder(GetMyFacesFolder(), QStringLiteral("CacheFaces"));
}
QString TUserFolders::GetReceivedFacesFolder() const { return SubFolder(QStringLiteral("ReceivedFaces")); }
QString TUserFolders::GetHeadImagesFolder() const { return SubFolder(QStringLiteral("HeadImages")); }
QString TUserFolders::GetUserInformationsFolder() const { return SubFolder(QStringLiteral("UserInformations")); }
