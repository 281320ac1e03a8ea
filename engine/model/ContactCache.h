#pragma once
// What the engine last learned about each contact, kept between logins in two
// XML files per contact in the user's UserInformations folder, named by the
// lower-case hex MD5 of the login: "<md5>.XML" (names, remarks, head image)
// and "<md5>Ex.XML" (extended profile, values enciphered under the md5 text).
// A missing or damaged file never stops the caller: the record keeps its values.
#include <QSet>
#include <QString>

class TQuorvixUser;

class TContactCache {
public:
    explicit TContactCache(const QString& userInformationsFolder);
    const QString& Folder() const { return fFolder; }

    // Lower-case hex MD5 of the login's CP936 bytes: file name stem and key.
    static QString ContactKey(const QString& loginName);
    QString BasicFileName(const QString& loginName) const;
    QString ExFileName(const QString& loginName) const;

    // Reads the basic file when it exists, then the extended one. Returns false
    // (with a message) when the basic file exists but is damaged; the record
    // then keeps its values for everything that file holds.
    bool LoadUserInformation(TQuorvixUser& user, QString* error = nullptr) const;
    // Writes the basic file; a damaged file is replaced by a fresh one.
    // Throws ESettingsError when the file cannot be written.
    void SaveUserInformation(const TQuorvixUser& user) const;
    // Reads the extended file when it exists; never throws. A damaged file is
    // skipped; an element missing or undecipherable ends the reading there.
    bool LoadUserExInformation(TQuorvixUser& user) const;
    // Writes the extended file; never throws, returns false when nothing was saved.
    bool SaveUserExInformation(const TQuorvixUser& user) const;
    // Removes both files of the login; missing or locked files are passed over.
    void DeleteUserFiles(const QString& loginName) const;

private:
    QString fFolder;
};

// The cache files present in one folder, listed once, so a caller reading many
// records (a friend list) looks up only the logins that have a file; when the
// folder is empty no login's key is even computed. File names compare without
// regard to letter case.
class TContactCacheIndex {
public:
    explicit TContactCacheIndex(const QString& userInformationsFolder);
    bool IsEmpty() const { return fNames.isEmpty(); }
    // True when the login has a basic or an extended file in the folder.
    bool Has(const QString& loginName) const;

private:
    QSet<QString> fNames;  // case-folded file names
};
