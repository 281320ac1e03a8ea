#pragma once
// The program folder and the per-user folder tree below "Users/<login>/".
// Every getter creates the missing folders on its way and returns the path
// with a trailing '/'. A folder that already exists under another letter case
// of the same name is reused, as the original's case-insensitive file system did.
#include <QString>

class TUserFolders {
public:
    // programFolder: the folder of the program file (a trailing '/' is added).
    explicit TUserFolders(const QString& programFolder);

    const QString& ProgramFolder() const { return fProgramFolder; }
    // The login the user folder follows (the session's LoginedUserName).
    const QString& UserName() const { return fUserName; }
    void SetUserName(const QString& userName) { fUserName = userName; }

    // Throw ESettingsError when no user is set, the login cannot name a folder
    // (path separators, "." or ".."), or a folder cannot be created.
    QString GetUserFolder() const;
    QString GetDownloadFilesFolder() const;
    QString GetFileExtImagesFolder() const;
    QString GetMyFacesFolder() const;
    QString GetCacheFacesFolder() const;
    QString GetReceivedFacesFolder() const;
    QString GetHeadImagesFolder() const;
    QString GetUserInformationsFolder() const;

    // The path of name inside folder, matching an existing entry without regard
    // to letter case; name itself when none exists.
    static QString ResolvePath(const QString& folder, const QString& name);

private:
    QString SubFolder(const QString& name) const;
    static QString MakeFolder(const QString& parent, const QString& name);

    QString fProgramFolder;
    QString fUserName;
};
