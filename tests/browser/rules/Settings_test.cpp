/*
 * Tests that read and write the browser's INI settings in a fresh temporary installation folder.
 * They cover the start-page plan for each start style, the first-run welcome page, saving the
 * start list, the default home page, and the proxy built from connection settings. The fixture
 * gives every test its own folder and config path, and Set writes one key into that config file.
 */
#include "browser/options/BrowserSettings.h"
#include "suite/links/GXUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a usable temporary folder every path below would be wrong, so the test stops
        // here.
        ASSERT_TRUE(fDir.isValid());
        fFolder = fDir.path() + u'/';
        QDir().mkpath(fFolder + "Extensions");
        fConfig = BrowserSettings::ConfigFile(fFolder);
    }
    void Set(const char* section, const char* key, const QString& value)
    {
        WriteIniString(fConfig, QString::fromLatin1(section), QString::fromLatin1(key), value);
    }

    QTemporaryDir fDir;
    QString fFolder, fConfig;
};

}  // namespace

TEST_F(SettingsFiles, StartPagesFollowTheStartStyle)
{
    Set("StartHomePage", "Default", "http://home/");
    Set("LastCloseList", "0", "http://last0/");
    Set("LastCloseList", "1", "http://last1/");
    Set("StartOpenPageList", "0", "http://list0/");
    Set("StartOpenPageList", "1", "http://list1/");
    Set("StartOpenPageList", "2", "http://list2/");
    // FirstRun 0 in DefaultConfig marks the first run as done, which is why every plan below has
    // FirstRun false.
    WriteIniString(fFolder + "DefaultConfig", "FirstRun", "Default", "0");
    struct {
        const char* style;
        const char* first;
        QStringList more;
    } const rows[] = {
        {"0", "about:blank", {}},
        {"1", "http://home/", {}},
        {"2", "http://last0/", {"http://last1/"}},
        {"3", "http://list0/", {"http://list1/", "http://list2/"}},
        {"7", "about:blank", {}},
    };
    // Style 2 opens the last-closed list and style 3 the saved start list, with the first entry as
    // FirstPage and the rest as MorePages. An unknown style such as 7 falls back to the blank
    // page.
    for (const auto& r : rows) {
        Set("StartPageOpenStyle", "Default", QString::fromLatin1(r.style));
        const TStartPagePlan plan = BrowserSettings::StartPagePlan(fFolder);
        EXPECT_EQ(plan.FirstPage, QString::fromLatin1(r.first)) << r.style;
        EXPECT_EQ(plan.MorePages, r.more) << r.style;
        EXPECT_FALSE(plan.FirstRun);
    }
    // Style 1 with no home page keeps the blank first page.
    Set("StartPageOpenStyle", "Default", "1");
    Set("StartHomePage", "Default", "");
    EXPECT_EQ(BrowserSettings::StartPagePlan(fFolder).FirstPage, "about:blank");
}

TEST_F(SettingsFiles, FirstRunOpensTheWelcomePageOnce)
{
    // A new installation: no DefaultConfig, no web site named.
    TStartPagePlan plan = BrowserSettings::StartPagePlan(fFolder);
    EXPECT_TRUE(plan.FirstRun);
    EXPECT_TRUE(plan.WelcomePage.isEmpty());
    WriteIniString(fFolder + "HostConfig", "WebHost", "QXWEB", "http://site/");
    plan = BrowserSettings::StartPagePlan(fFolder);
    // The welcome page is the host address with fun.htm appended directly; the stored host ends in
    // a slash here.
    EXPECT_EQ(plan.WelcomePage, "http://site/fun.htm");
    // FirstRunDone ends first-run mode, and the welcome page goes with it.
    BrowserSettings::FirstRunDone(fFolder);
    plan = BrowserSettings::StartPagePlan(fFolder);
    EXPECT_FALSE(plan.FirstRun);
    EXPECT_TRUE(plan.WelcomePage.isEmpty());
}

TEST_F(SettingsFiles, StartPageListIsSavedWithoutGaps)
{
    Set("StartOpenPageList", "0", "http://old0/");
    Set("StartOpenPageList", "1", "http://old1/");
    Set("StartOpenPageList", "2", "http://old2/");
    // Empty and blank-only entries are dropped and the rest are renumbered from 0. Old key 2 is
    // removed, so no stale entry outlives a shorter list.
    BrowserSettings::SaveStartPageList(fConfig, {"", "http://a/", "   ", "http://b/", ""});
    EXPECT_EQ(ReadIniString(fConfig, "StartOpenPageList", "0", ""), "http://a/");
    EXPECT_EQ(ReadIniString(fConfig, "StartOpenPageList", "1", ""), "http://b/");
    EXPECT_EQ(ReadIniString(fConfig, "StartOpenPageList", "2", "gone"), "gone");
    EXPECT_EQ(BrowserSettings::StartPageList(fConfig), QStringList({"http://a/", "http://b/"}));
}

TEST_F(SettingsFiles, DefaultHomePageFallsBackWhenTheInstallationNamesNone)
{
    // With no DefaultHomePage in HostConfig, the given fallback is returned.
    EXPECT_EQ(BrowserSettings::DefaultHomePage(fFolder, "about:blank"), "about:blank");
    WriteIniString(fFolder + "HostConfig", "DefaultHomePage", "Default", "http://maker/");
    EXPECT_EQ(BrowserSettings::DefaultHomePage(fFolder, "about:blank"), "http://maker/");
}

TEST_F(SettingsFiles, ConnectionSettingsGiveTheProxy)
{
    using BrowserSettings::TProxyMode;
    struct {
        TProxyMode mode;
        const char* host;
        int port;
        QNetworkProxy::ProxyType type;
    } const rows[] = {
        {TProxyMode::System, "", 0, QNetworkProxy::DefaultProxy},
        {TProxyMode::None, "h", 80, QNetworkProxy::NoProxy},
        {TProxyMode::Http, "proxy.lan", 3128, QNetworkProxy::HttpProxy},
        {TProxyMode::Socks5, "127.0.0.1", 1080, QNetworkProxy::Socks5Proxy},
        // A manual proxy without host or port is unusable: the system's applies.
        {TProxyMode::Http, "", 3128, QNetworkProxy::DefaultProxy},
        {TProxyMode::Socks5, "h", 0, QNetworkProxy::DefaultProxy},
    };
    for (const auto& r : rows) {
        // Each row is written and read back, so the mode must survive the round trip through the
        // file.
        BrowserSettings::WriteConnection(fConfig, {r.mode, QString::fromLatin1(r.host), r.port});
        const BrowserSettings::TConnection c = BrowserSettings::ReadConnection(fConfig);
        EXPECT_EQ(c.Mode, r.mode);
        const QNetworkProxy p = BrowserSettings::ProxyFor(c);
        EXPECT_EQ(p.type(), r.type) << r.host << r.port;
        // Host and port are checked only for the manual proxy types; System and None ignore them.
        if (r.type == QNetworkProxy::HttpProxy || r.type == QNetworkProxy::Socks5Proxy) {
            EXPECT_EQ(p.hostName(), QString::fromLatin1(r.host));
            EXPECT_EQ(p.port(), r.port);
        }
    }
    Set("Connection", "Mode", "9");
    // A stored mode outside the known values reads as System.
    EXPECT_EQ(BrowserSettings::ReadConnection(fConfig).Mode, TProxyMode::System);
}
