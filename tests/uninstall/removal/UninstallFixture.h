#pragma once
// Helpers of the uninstaller's tests: environment variables set for one test,
// a fixture tree written from a list of paths, and the tree read back.
#include <QMessageBox>
#include <QSet>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace uninstalltest {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    void Set(const char* name, const QString& value);
    void Unset(const char* name);
    ~ScopedEnv();

private:
    struct Saved {
        const char* name;
        bool had;
        QByteArray value;
    };
    void Remember(const char* name);
    std::vector<Saved> fSaved;
};

// Points HOME and the XDG folders at subfolders of base (made here).
void UseHome(ScopedEnv& env, const QString& base);

// Writes a file (its folders made) holding its own relative path.
bool WriteFile(const QString& root, const QString& relative);
// Makes the file or folder read-only for its owner (and everyone).
bool MakeReadOnly(const QString& path);
// A fresh installation tree: HostConfig, UnInstall, QXExplorer, GXQM/QXIM.
bool MakeInstallTree(const QString& root);

// The message box the user sees now, waited for; null when none appears.
QMessageBox* VisibleBox();
// Clicks a standard button of a box.
void Click(QMessageBox* box, QMessageBox::StandardButton button);

// Every file, folder and link below root, relative, folders ending in "/".
QSet<QString> TreeEntries(const QString& root);

}  // namespace uninstalltest
