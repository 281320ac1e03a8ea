/*
 * Resolves settings file names against the program and user folders, and loads one settings
 * document per object. EnsureUserFile makes sure a user's copy exists before it is opened.
 */
#include "suite/config/ConfigDocument.h"

#include "engine/settings/UserFolders.h"

QString TConfigFolders::ProgramFile(const QString& name) const
{
    return TUserFolders::ResolvePath(ProgramFolder, name);
}

QString TConfigFolders::UserFile(const QString& name) const
{
    // Before a login there is no user folder, so every per-user file name throws instead of
    // resolving.
    if (UserFolder.isEmpty())
        throw ESettingsError(QStringLiteral("没有登录用户，无法打开用户配置文件 %1").arg(name));
    return TUserFolders::ResolvePath(UserFolder, name);
}

TConfigDocument::TConfigDocument(const QString& fileName)
    : fFileName(fileName), fDoc(LoadSettingsDocument(fileName))
{
}

QString TConfigDocument::EnsureUserFile(const TConfigFolders& folders, const QString& name)
{
    const QString fileName = folders.UserFile(name);
    EnsureSettingsFile(fileName, folders.ProgramFile(name), true);
    return fileName;
}

QString NormalisePathText(const QString& path)
{
    QString p = path;
    // Every backslash becomes '/', for example "Faces\\01.gif" gives "Faces/01.gif".
    return p.replace(u'\\', u'/');
}
