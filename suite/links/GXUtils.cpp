/*
 * Standalone helpers shared by the programs: folder cleanup, registry reads, the browser's
 * protocol and user-agent registrations through the Registry store, one-shot INI accessors over
 * TIniFile, text and date parsing, URL tests, favicon names, and fixed answers for system facts
 * with no counterpart here. Registry writes go through EnsureValue, which skips equal values, so
 * repeating a registration rewrites nothing. The favicon routines share SchemePrefix and
 * RemoveUrlPrefix to split a URL into scheme, host and path.
 */
#include "GXUtils.h"

#include "GXProcessMessages.h"
#include "platform/FolderPath.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkInformation>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>

namespace {

const QString kProtocolKey = QStringLiteral("HKEY_CLASSES_ROOT\\GXBrowserProtocol");
const QString kPostPlatformKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\User Agent\\Post Platform");

// Scheme prefixes in the order the favicon routines test them.
QString SchemePrefix(const QString& url)
{
    static const char* const kSchemes[] = {"HTTP://", "HTTPS://", "FTP://", "gopher://", "mailto:",
                                           "news:", "nntp://", "telnet://", "wais://", "prospero://"};
    for (const char* s : kSchemes)
        if (url.contains(QLatin1String(s), Qt::CaseInsensitive))
            return QString::fromLatin1(s);
    return {};
}

// Writes the value only when it differs, so a second registration writes nothing.
void EnsureValue(Registry& reg, const QString& key, const QString& name, const QString& value)
{
    if (!reg.ValueExists(key, name) || reg.ReadString(key, name) != value)
        reg.WriteString(key, name, value);
}

}  // namespace

QString GetApplicationPath()
{
    return GetAppFolder();
}

bool DeleteFilesInFolder(const QString& folder)
{
    // Removes only the files directly inside the folder and leaves subfolders alone. A missing
    // folder is the only case that returns false, even when some files could not be removed.
    const QDir dir(WithSlash(folder));
    if (!dir.exists())
        return false;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));  // a file that cannot go is skipped
    return true;
}

bool DeleteDirectoryTree(const QString& folder)
{
    QDir dir(folder);
    // A path that is not a directory, or does not exist, counts as already gone.
    if (!QFileInfo(folder).isDir())
        return true;
    // Keeps deleting after a failure so that as much as possible goes, but then leaves the folder
    // itself in place and returns false.
    bool all = true;
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (IsDotOrDotDot(e.fileName()))
            continue;
        if (e.isDir() && !e.isSymLink()) {  // never follow a link out of the tree
            all = DeleteDirectoryTree(e.filePath()) && all;
        } else {
            QFile f(e.filePath());
            // A read-only file gets owner write permission first. A link is removed as a link, and
            // its target is left untouched.
            if (!e.isSymLink() && !e.isWritable())
                f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
            all = f.remove() && all;
        }
    }
    if (!all)
        return false;
    return QDir().rmdir(folder);
}

bool IsDotOrDotDot(const QString& name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

QString GetSpecialFolderPath(int csidl)
{
    // Qt reads the XDG variables and user-dirs.dirs on every call, so a changed
    // environment (tests, a session started later) is seen at once.
    QStandardPaths::StandardLocation location;
    switch (csidl) {
    case CSIDL_DESKTOP:
        location = QStandardPaths::DesktopLocation;
        break;
    case CSIDL_PROGRAMS:
        location = QStandardPaths::ApplicationsLocation;
        break;
    // Any other identifier has no folder here.
    default:
        return QString();
    }
    return QDir::cleanPath(QStandardPaths::writableLocation(location));
}

void ReadRegistryValue(const QString& rootKey, const QString& keyPath, int kind, QString& value,
                       const QString& valueName)
{
    const Registry reg;
    const QString key = rootKey + u'\\' + keyPath;
    if (!reg.ValueExists(key, valueName))
        return;  // the key is never created; the caller's value stays
    const QString raw = reg.ReadString(key, valueName);
    // Integer values are normalized: "007" becomes "7", and text that is not a number becomes
    // empty. Any other kind clears the value.
    if (kind == int(TRegistryKind::String)) {
        value = raw;
    } else if (kind == int(TRegistryKind::Integer)) {
        bool ok = false;
        const int n = raw.toInt(&ok);
        value = ok ? QString::number(n) : QString();
    } else {
        value.clear();
    }
}

QString GetDefaultBrowserCommand()
{
    const Registry reg;
    const QString key = QStringLiteral("HKEY_CLASSES_ROOT\\htmlfile\\shell\\open\\command");
    // An absent value gives this message text instead of an empty string.
    if (!reg.ValueExists(key, QString()))
        return QStringLiteral("No default browser found.");
    return reg.ReadString(key, QString());
}

void RegisterBrowserProtocol(const QString& programPath)
{
    const QString path = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
    Registry reg;
    const QString marker = QStringLiteral("GXBrowser2010Protocol");
    const QString urlProtocol = QStringLiteral("URL Protocol");
    // The default value and "URL Protocol" are checked as a pair, and both are rewritten when
    // either is missing or differs. The icon and the open command below are checked one at a time.
    const bool registered = reg.ValueExists(kProtocolKey, QString()) &&
                            reg.ReadString(kProtocolKey, QString()) == marker &&
                            reg.ValueExists(kProtocolKey, urlProtocol) &&
                            reg.ReadString(kProtocolKey, urlProtocol) == path;
    if (!registered) {
        reg.WriteString(kProtocolKey, QString(), marker);
        reg.WriteString(kProtocolKey, urlProtocol, path);
    }
    EnsureValue(reg, kProtocolKey + QStringLiteral("\\DefaultIcon"), QString(), path + QStringLiteral(",1"));
    // The command is the quoted program path followed by a quoted "%1".
    EnsureValue(reg, kProtocolKey + QStringLiteral("\\shell\\open\\command"), QString(),
                u'"' + path + QStringLiteral("\" \"%1\""));
}

void SetIEPostPlatformTag()
{
    Registry reg;
    EnsureValue(reg, kPostPlatformKey, QStringLiteral("QX2010"), QStringLiteral("IEAK"));
}

QStringList UserAgentPostPlatformTags()
{
    QStringList names = Registry().ValueNames(kPostPlatformKey);
    // Drops the key's unnamed default value, leaving only named values.
    names.removeAll(QString());
    return names;
}

bool WriteIniString(const QString& file, const QString& section, const QString& key, const QString& text)
{
    return TIniFile(file).WriteString(section, key, text);
}

bool WriteIniInteger(const QString& file, const QString& section, const QString& key, int value)
{
    return TIniFile(file).WriteInteger(section, key, value);
}

bool WriteIniBool(const QString& file, const QString& section, const QString& key, bool value)
{
    return TIniFile(file).WriteBool(section, key, value);
}

QString ReadIniString(const QString& file, const QString& section, const QString& key, const QString& def)
{
    return TIniFile(file).ReadString(section, key, def);
}

int ReadIniInteger(const QString& file, const QString& section, const QString& key, int def)
{
    return TIniFile(file).ReadInteger(section, key, def);
}

bool ReadIniBool(const QString& file, const QString& section, const QString& key, bool def)
{
    return TIniFile(file).ReadBool(section, key, def);
}

bool EraseIniSection(const QString& file, const QString& section)
{
    return TIniFile(file).EraseSection(section);
}

void ReadIniSectionList(const QString& file, const QString& section, QStringList& list, bool numbered)
{
    const TIniFile ini(file);
    const QStringList keys = ini.ReadSection(section);
    if (!numbered) {
        for (const QString& k : keys)
            list.append(k + u'=' + ini.ReadString(section, k, QString()));
        return;
    }
    // Numbered mode uses only the section's key count. It reads keys "0" up to that count minus
    // one and skips empty values; the names of the other keys are never consulted.
    for (int i = 0; i < keys.size(); ++i) {
        const QString v = ini.ReadString(section, QString::number(i), QString());
        if (!v.isEmpty())
            list.append(v);
    }
}

int LastCharPos(QChar c, const QString& text)
{
    // lastIndexOf gives -1 when the character is absent, so adding 1 yields 0. For '/' in "a/b/c"
    // the result is 4.
    return int(text.lastIndexOf(c)) + 1;
}

bool IsFloatText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // The C locale fixes '.' as the decimal point whatever the user's locale, so "1.5" passes and
    // "1,5" fails.
    QLocale::c().toDouble(t, &ok);
    return ok;
}

QDate StrToDateYMD(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QStringList parts = text.trimmed().split(u'-');
    bool okY = false, okM = false, okD = false;
    QDate d;
    // The ok flags stay false unless there are exactly three parts, so any other shape also
    // throws. A day that does not exist fails isValid and throws as well.
    if (parts.size() == 3)
        d = QDate(parts[0].toInt(&okY), parts[1].toInt(&okM), parts[2].toInt(&okD));
    if (!okY || !okM || !okD || !d.isValid())
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid date (yyyy-mm-dd)");
    return d;
}

bool IsFileUrl(const QString& url)
{
    return url.contains(QLatin1String("file:///"));
}

bool IsTrustedUrl(const QString& url, const TTrustedHosts& hosts)
{
    if (url.startsWith(QLatin1String("https://")))
        return true;
    // An empty host is skipped because every URL starts with an empty string. Any https URL has
    // already passed before the hosts are checked.
    for (const QString* h : {&hosts.RegisterHost, &hosts.GetPSWHost, &hosts.ModifyInforHost})
        if (!h->isEmpty() && url.startsWith(*h))
            return true;
    return false;
}

bool IsHistoryPageUrl(const QString& url)
{
    return url.contains(QLatin1String("Extensions\\GXHistory.html")) ||
           url.contains(QLatin1String("Extensions/GXHistory.html"));
}

QString RemoveUrlPrefix(const QString& url, const QString& prefix)
{
    if (url.isEmpty())
        return {};
    // Removes the first occurrence, ignoring case, wherever it appears in the URL. An empty prefix
    // leaves the URL unchanged.
    const qsizetype at = prefix.isEmpty() ? -1 : url.indexOf(prefix, 0, Qt::CaseInsensitive);
    if (at < 0)
        return url;
    QString rest = url;
    rest.remove(at, prefix.size());
    return rest;
}

QString GetFaviconCacheName(const QString& url)
{
    QString rest = RemoveUrlPrefix(url, SchemePrefix(url));
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0)
        rest.truncate(slash + 1);
    rest.replace(u'/', u'_');
    return rest + QStringLiteral("favicon.ico");
}

QString GetFaviconUrl(const QString& url)
{
    if (url.isEmpty())
        return {};
    const QString scheme = SchemePrefix(url);
    const QString rest = RemoveUrlPrefix(url, scheme);
    const qsizetype slash = rest.indexOf(u'/');
    const QString host = slash < 0 ? rest + u'/' : rest.left(slash + 1);
    return scheme + host + QStringLiteral("favicon.ico");
}

int IEMajorVersionFromText(const QString& versionVector)
{
    // "11.0" gives 11, text without a dot gives 0, and a non-numeric major part such as "x.1"
    // gives -1.
    const qsizetype dot = versionVector.indexOf(u'.');
    if (dot < 0)
        return 0;
    bool ok = false;
    const int major = versionVector.left(dot).toInt(&ok);
    return ok ? major : -1;
}

int GetIEMajorVersion()
{
    QString text;
    // ReadRegistryValue leaves the value untouched when the name is missing, so a surviving marker
    // means nothing was read.
    const QString unset = QStringLiteral("\x01");
    text = unset;
    ReadRegistryValue(QStringLiteral("HKEY_LOCAL_MACHINE"),
                      QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer\\Version Vector"), 0, text,
                      QStringLiteral("IE"));
    if (text == unset)
        return -1;  // the read failed
    return IEMajorVersionFromText(text);
}

QString GetIEPath()
{
    QString path;
    ReadRegistryValue(QStringLiteral("HKEY_LOCAL_MACHINE"),
                      QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE"), 0,
                      path, QString());
    return path;
}

bool IsInternetConnected()
{
    // The backend is loaded on first use. Only a Disconnected reachability counts as offline;
    // every other state counts as connected.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return true;  // no backend: unknown counts as connected
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool CheckNTVersion(int major, int minor, bool isNT)
{
    return major > 4 && minor != 0 && isNT;
}

bool CheckNTVersion()
{
    return false;  // not Windows NT: nothing to load
}

bool IsVistaOrLater()
{
    return false;  // the frame uses the plain 1-pixel insets here
}

bool IsTaskbarAutoHide()
{
    return false;
}

bool IsThreadRunning(const QThread* thread)
{
    // A null thread counts as not running.
    return thread && thread->isRunning();
}
