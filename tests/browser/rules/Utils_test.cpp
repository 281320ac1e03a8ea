/*
 * Tests for shared utility functions: favicon cache names and addresses, prefix and character
 * search, number and version parsing, trusted and history-page address checks, date parsing, file
 * and folder deletion, and the INI wrappers. They also check protocol registration into a registry
 * that the QX_REGISTRY_FILE environment variable routes to a temporary INI file.
 */
#include "suite/links/GXUtils.h"

#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GXUtils, FaviconNamesAndAddresses)
{
    struct {
        const char* url;
        const char* cacheName;
        const char* iconUrl;
    } const rows[] = {
        {"http://www.example.com/news/a.html", "www.example.com_favicon.ico", "HTTP://www.example.com/favicon.ico"},
        {"http://www.example.com", "www.example.comfavicon.ico", "HTTP://www.example.com/favicon.ico"},
        {"HTTPS://Secure.example.com:8443/x?y=/z", "Secure.example.com:8443_favicon.ico",
         "HTTPS://Secure.example.com:8443/favicon.ico"},
        {"ftp://files.example.com/pub/", "files.example.com_favicon.ico", "FTP://files.example.com/favicon.ico"},
        {"", "favicon.ico", ""},
    };
    // The cache name is the host, with port and letter case kept, followed by _favicon.ico when a
    // slash follows the host, or by favicon.ico alone when none does. The icon address upper-cases
    // the scheme and keeps only host and port.
    for (const auto& r : rows) {
        EXPECT_EQ(GetFaviconCacheName(QString::fromLatin1(r.url)), QString::fromLatin1(r.cacheName)) << r.url;
        EXPECT_EQ(GetFaviconUrl(QString::fromLatin1(r.url)), QString::fromLatin1(r.iconUrl)) << r.url;
    }
}

TEST(GXUtils, TextAndUrlTests)
{
    // Only a leading prefix is removed, and only once; a later upper-case copy stays.
    EXPECT_EQ(RemoveUrlPrefix("http://a/HTTP://b", "http://"), "a/HTTP://b");
    EXPECT_EQ(RemoveUrlPrefix("www.a.com", "http://"), "www.a.com");
    EXPECT_EQ(RemoveUrlPrefix("", "http://"), "");
    // The position is 1-based, so the last slash of "a/b/c" is at 4, and a missing character gives
    // 0.
    EXPECT_EQ(LastCharPos(u'/', "a/b/c"), 4);
    EXPECT_EQ(LastCharPos(u'x', "abc"), 0);

    struct {
        const char* text;
        bool isFloat;
    } const floats[] = {{" 12.5 ", true}, {"1e3", true}, {"", false}, {"   ", false}, {"12a", false}, {"-0.5", true}};
    // Surrounding spaces, a sign and an exponent are accepted; empty, blank and trailing-letter
    // texts are not.
    for (const auto& f : floats)
        EXPECT_EQ(IsFloatText(QString::fromLatin1(f.text)), f.isFloat) << f.text;

    // A number before the dot gives the major version. Text without a dot gives 0, and a
    // non-number before the dot gives −1.
    EXPECT_EQ(IEMajorVersionFromText("8.0000"), 8);
    EXPECT_EQ(IEMajorVersionFromText("8"), 0);
    EXPECT_EQ(IEMajorVersionFromText("x.1"), -1);
    EXPECT_FALSE(CheckNTVersion(5, 0, true));  // 2000
    EXPECT_TRUE(CheckNTVersion(5, 1, true));   // XP
    EXPECT_FALSE(CheckNTVersion(6, 0, true));  // Vista
    EXPECT_TRUE(CheckNTVersion(6, 1, true));   // 7

    const TTrustedHosts hosts{"http://reg.example.com/", "", ""};
    EXPECT_TRUE(IsTrustedUrl("https://bank.example.com", hosts));
    // Matching is case-sensitive on the scheme, so the upper-case twin of the trusted address
    // fails.
    EXPECT_FALSE(IsTrustedUrl("HTTPS://bank.example.com", hosts));
    EXPECT_TRUE(IsTrustedUrl("http://reg.example.com/form", hosts));
    EXPECT_FALSE(IsTrustedUrl("http://other.example.com", hosts));  // the empty addresses match nothing
    EXPECT_TRUE(IsHistoryPageUrl("file:///opt/qx/Extensions/GXHistory.html"));
    EXPECT_TRUE(IsHistoryPageUrl("C:\\qx\\Extensions\\GXHistory.html"));
    // The file name and its Extensions folder must match in exact letter case, in a file URL and
    // in a backslash path alike.
    EXPECT_FALSE(IsHistoryPageUrl("file:///opt/qx/extensions/gxhistory.html"));
    EXPECT_TRUE(IsFileUrl("file:///tmp/a.html"));

    EXPECT_EQ(StrToDateYMD("2010-3-7"), QDate(2010, 3, 7));
    EXPECT_TRUE(StrToDateYMD("").isNull());
    // An empty text gives a null date, but a month or day out of range throws invalid_argument.
    EXPECT_THROW(StrToDateYMD("2010-13-40"), std::invalid_argument);
}

TEST(GXUtils, DeletingFilesAndTrees)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/tree";
    QDir().mkpath(root + "/sub/deeper");
    {
        QFile f(root + "/sub/deeper/ro.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // Making the file read-only after writing lets the tree deletion below show that such
        // files are removed too.
        f.setPermissions(QFileDevice::ReadOwner);
    }
    // Only subfolders: true, and nothing goes.
    EXPECT_TRUE(DeleteFilesInFolder(root));
    EXPECT_TRUE(QFile::exists(root + "/sub/deeper/ro.txt"));
    EXPECT_FALSE(DeleteFilesInFolder(tmp.path() + "/missing"));

    QFile plain(root + "/top.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_TRUE(DeleteFilesInFolder(root));
    EXPECT_FALSE(QFile::exists(root + "/top.txt"));

    EXPECT_TRUE(DeleteDirectoryTree(root));  // the read-only file goes too
    EXPECT_FALSE(QDir(root).exists());
    EXPECT_TRUE(DeleteDirectoryTree(root));  // a missing folder is fine
}

TEST(GXUtils, IniWrappersAndNumberedSections)
{
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/Config";
    EXPECT_TRUE(WriteIniBool(file, "WebContext", "KillPopWin", true));
    // Section and key lookups ignore letter case.
    EXPECT_TRUE(ReadIniBool(file, "webcontext", "killpopwin", false));
    EXPECT_TRUE(WriteIniInteger(file, "OtherCon", "TabAppendStyle", 0));
    EXPECT_EQ(ReadIniInteger(file, "OtherCon", "TabAppendStyle", 1), 0);
    EXPECT_EQ(ReadIniInteger(file, "OtherCon", "Missing", 7), 7);
    WriteIniString(file, "LastCloseList", "0", "http://a/");
    WriteIniString(file, "LastCloseList", "1", "");
    WriteIniString(file, "LastCloseList", "2", "http://c/");
    WriteIniString(file, "LastCloseList", "x", "http://ignored/");
    QStringList numbered;
    // With the numbered flag, only values under numeric keys are listed, which skips the empty
    // value and the key x. Without the flag, every key=value pair comes back.
    ReadIniSectionList(file, "LastCloseList", numbered, true);
    EXPECT_EQ(numbered, QStringList({"http://a/", "http://c/"}));
    QStringList pairs;
    ReadIniSectionList(file, "OtherCon", pairs, false);
    EXPECT_EQ(pairs, QStringList({"TabAppendStyle=0"}));
    EXPECT_TRUE(EraseIniSection(file, "LastCloseList"));
    QStringList none;
    ReadIniSectionList(file, "LastCloseList", none, true);
    EXPECT_TRUE(none.isEmpty());
}

TEST(GXUtils, ProtocolRegistrationWritesOnceAndUserAgentTag)
{
    QTemporaryDir tmp;
    const QString store = tmp.path() + "/registry.ini";
    // The variable routes registry writes into the temporary store, which Registry reads back
    // below.
    qputenv("QX_REGISTRY_FILE", store.toLocal8Bit());
    RegisterBrowserProtocol("/opt/qx/QXExplorer");
    Registry reg(store);
    const QString key = "HKEY_CLASSES_ROOT\\GXBrowserProtocol";
    EXPECT_EQ(reg.ReadString(key, ""), "GXBrowser2010Protocol");
    EXPECT_EQ(reg.ReadString(key, "URL Protocol"), "/opt/qx/QXExplorer");
    EXPECT_EQ(reg.ReadString(key + "\\DefaultIcon", ""), "/opt/qx/QXExplorer,1");
    // The command quotes both the program path and the %1 argument.
    EXPECT_EQ(reg.ReadString(key + "\\shell\\open\\command", ""), "\"/opt/qx/QXExplorer\" \"%1\"");
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    const QDateTime mtime = QFileInfo(store).lastModified();
    RegisterBrowserProtocol("/opt/qx/QXExplorer");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A second registration of the same path leaves the file's bytes and modification time
    // unchanged.
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QFileInfo(store).lastModified(), mtime);  // nothing written the second time

    SetIEPostPlatformTag();
    // After SetIEPostPlatformTag, the post-platform tag list holds exactly one entry.
    EXPECT_EQ(UserAgentPostPlatformTags(), QStringList({"QX2010"}));
    // Clearing the variable keeps the redirection out of later tests.
    qunsetenv("QX_REGISTRY_FILE");
}
