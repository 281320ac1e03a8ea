/*
 * Checks DefaultBrowser against the real xdg-utils tools inside a throw-away home, so no setting
 * of the machine's user is touched. SetUp points HOME, the XDG config and data folders and
 * QX_REGISTRY_FILE into the temporary folder, saving each old value for TearDown. It then installs
 * other.desktop as the current browser and writes a small executable script as the browser's
 * program. The one test takes over twice, checks that the second take-over rewrites nothing, then
 * gives back and expects other.desktop to be the handler again.
 */
#include "browser/data/DefaultBrowser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The desktop's tools are slow on a busy machine: each is waited for until it
// ends, and one that failed fails the test here rather than a later check.
QString Tool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(-1)) << tool.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << " " << args.join(' ').toStdString() << ": "
                               << p.readAllStandardError().constData();
    // Output is trimmed so that a desktop id printed with a newline compares equal to a plain id
    // such as "other.desktop".
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The desktop's tools against a throw-away home: another browser is the default at first.
class DefaultBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("xdg-settings").isEmpty())
            GTEST_SKIP() << "xdg-utils is not installed";
        const QString root = home.path();
        for (const auto& [name, sub] : {std::pair{"HOME", ""}, {"XDG_CONFIG_HOME", "/config"},
                                        {"XDG_DATA_HOME", "/data"}}) {
            // qgetenv gives a null array for an unset variable, and TearDown relies on that to
            // unset it again instead of setting it empty.
            saved.emplace_back(name, qgetenv(name));
            QDir().mkpath(root + sub);
            // With a home of /tmp/h, XDG_CONFIG_HOME becomes /tmp/h/config, where the test later
            // reads mimeapps.list, and XDG_DATA_HOME becomes /tmp/h/data, where the entries go.
            qputenv(name, (root + sub).toLocal8Bit());
        }
        saved.emplace_back("QX_REGISTRY_FILE", qgetenv("QX_REGISTRY_FILE"));
        qputenv("QX_REGISTRY_FILE", (root + "/registry.ini").toLocal8Bit());
        saved.emplace_back("XDG_CURRENT_DESKTOP", qgetenv("XDG_CURRENT_DESKTOP"));
        qunsetenv("XDG_CURRENT_DESKTOP");
        QDir().mkpath(root + "/data/applications");
        // This entry claims the same web types, which gives the give-back a previous handler to
        // restore.
        ASSERT_TRUE(qxtest::WriteFileBytes(root + "/data/applications/other.desktop",
                                           "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %u\n"
                                           "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n"));
        // Both the browser setting and the text/html association are set, because the test checks
        // each of them after the give-back.
        Tool("xdg-settings", {"set", "default-web-browser", "other.desktop"});
        Tool("xdg-mime", {"default", "other.desktop", "text/html"});
        ASSERT_EQ(DefaultBrowser::CurrentDefault(), "other.desktop");
        // The desktop's tools check that the entry's program exists.
        program = root + "/opt/QXExplorer";
        QDir().mkpath(root + "/opt");
        ASSERT_TRUE(qxtest::WriteFileBytes(program, "#!/bin/sh\n"));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    QTemporaryDir home;
    std::vector<std::pair<const char*, QByteArray>> saved;
    QString program;
};

TEST_F(DefaultBrowserTest, TakeOverTwiceThenGiveBackRestoresTheHandlerBefore)
{
    EXPECT_FALSE(DefaultBrowser::IsDefaultBrowser(program));
    QString error;
    ASSERT_TRUE(DefaultBrowser::SetAsDefaultBrowser(true, program, &error)) << error.toStdString();
    EXPECT_EQ(DefaultBrowser::CurrentDefault(), DefaultBrowser::kDesktopId);
    EXPECT_EQ(Tool("xdg-mime", {"query", "default", "text/html"}), DefaultBrowser::kDesktopId);
    EXPECT_TRUE(DefaultBrowser::IsDefaultBrowser(program));
    // The desktop id is the same but the program path differs, so the check must compare the
    // entry's program, not only its id.
    EXPECT_FALSE(DefaultBrowser::IsDefaultBrowser("/other/QXExplorer"));

    const QByteArray mimeapps = qxtest::ReadFileBytes(home.path() + "/config/mimeapps.list");
    const QByteArray entry = qxtest::ReadFileBytes(home.path() + "/data/applications/QXExplorer.desktop");
    EXPECT_TRUE(entry.contains(("Exec=" + program + " %u").toUtf8())) << entry.constData();
    EXPECT_TRUE(entry.contains("x-scheme-handler/http;")) << entry.constData();
    EXPECT_TRUE(entry.contains("x-scheme-handler/gxbrowserprotocol;")) << entry.constData();
    ASSERT_TRUE(DefaultBrowser::SetAsDefaultBrowser(true, program, &error)) << error.toStdString();
    // A second take-over must change nothing: both files stay byte-for-byte the same.
    EXPECT_EQ(qxtest::ReadFileBytes(home.path() + "/config/mimeapps.list"), mimeapps);
    EXPECT_EQ(qxtest::ReadFileBytes(home.path() + "/data/applications/QXExplorer.desktop"), entry);

    // Giving back must restore what SetUp installed, both as the browser setting and as the
    // text/html handler.
    ASSERT_TRUE(DefaultBrowser::SetAsDefaultBrowser(false, program, &error)) << error.toStdString();
    EXPECT_EQ(DefaultBrowser::CurrentDefault(), "other.desktop");
    EXPECT_EQ(Tool("xdg-mime", {"query", "default", "text/html"}), "other.desktop");
    EXPECT_FALSE(DefaultBrowser::IsDefaultBrowser(program));
}

}  // namespace
