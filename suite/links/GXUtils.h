#pragma once
// Plain routines shared by the three programs: program folder, deleting files
// and trees, registry reads and the browser's registrations, INI wrappers,
// URL tests and favicon names, system facts and a thread-state test.
// Strings are QString; INI files are CP936 on disk (TIniFile).
#include <QString>
#include <QStringList>

class QDate;
class QThread;

// Program, files and folders.
QString GetApplicationPath();  // folder of the running program, with a trailing "/"
bool DeleteFilesInFolder(const QString& folder);
bool DeleteDirectoryTree(const QString& folder);
bool IsDotOrDotDot(const QString& name);

// Shell folder identifiers, as the programs name the folders they ask for.
constexpr int CSIDL_DESKTOP = 0;   // the user's desktop folder
constexpr int CSIDL_PROGRAMS = 2;  // the user's programs menu (desktop entries)
// Absolute path of a shell folder of the current user, without a trailing "/";
// empty for an identifier without a folder here. The folder need not exist.
//   CSIDL_DESKTOP:  XDG_DESKTOP_DIR of user-dirs.dirs, else $HOME/Desktop
//                   (what `xdg-user-dir DESKTOP` prints);
//   CSIDL_PROGRAMS: $XDG_DATA_HOME/applications, else ~/.local/share/applications.
QString GetSpecialFolderPath(int csidl);

// Registry (our store in place of the Windows registry, see platform/Registry.h).
enum class TRegistryKind { String = 0, Integer = 1 };
void ReadRegistryValue(const QString& rootKey, const QString& keyPath, int kind, QString& value,
                       const QString& valueName);
QString GetDefaultBrowserCommand();
// programPath: the running program's full path (tests pass their own).
void RegisterBrowserProtocol(const QString& programPath = QString());
void SetIEPostPlatformTag();
// The value names below the user-agent "Post Platform" key, as the web control
// appends them to its user agent.
QStringList UserAgentPostPlatformTags();

// INI files: each call opens the file, does one operation and closes it.
// Writers return false when the file cannot be written.
bool WriteIniString(const QString& file, const QString& section, const QString& key, const QString& text);
bool WriteIniInteger(const QString& file, const QString& section, const QString& key, int value);
bool WriteIniBool(const QString& file, const QString& section, const QString& key, bool value);
QString ReadIniString(const QString& file, const QString& section, const QString& key, const QString& def);
int ReadIniInteger(const QString& file, const QString& section, const QString& key, int def);
bool ReadIniBool(const QString& file, const QString& section, const QString& key, bool def);
bool EraseIniSection(const QString& file, const QString& section);
void ReadIniSectionList(const QString& file, const QString& section, QStringList& list, bool numbered);

// Text, numbers and dates.
int LastCharPos(QChar c, const QString& text);  // 1-based, 0 when absent
bool IsFloatText(const QString& text);
QDate StrToDateYMD(const QString& text);  // empty gives a null date; bad text throws std::invalid_argument

// URLs.
struct TTrustedHosts {
    QString RegisterHost, GetPSWHost, ModifyInforHost;
};
bool IsFileUrl(const QString& url);
bool IsTrustedUrl(const QString& url, const TTrustedHosts& hosts);
bool IsHistoryPageUrl(const QString& url);
QString RemoveUrlPrefix(const QString& url, const QString& prefix);
QString GetFaviconCacheName(const QString& url);
QString GetFaviconUrl(const QString& url);

// System facts. On this platform there is no Internet Explorer and no NT
// version; the routines answer from the registry store and the OS as callers
// expect (no Vista insets, no auto-hiding task bar).
int GetIEMajorVersion();
int IEMajorVersionFromText(const QString& versionVector);
QString GetIEPath();
bool IsInternetConnected();  // "unknown" counts as connected
bool CheckNTVersion();
bool CheckNTVersion(int major, int minor, bool isNT);
bool IsVistaOrLater();
bool IsTaskbarAutoHide();
bool IsThreadRunning(const QThread* thread);
