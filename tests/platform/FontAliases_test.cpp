/*
 * Checks the fontconfig alias file shipped with the program and the call that installs it.
 * FontconfigFamily asks fc-match, with FONTCONFIG_FILE set only in the child's environment, which
 * family a name resolves to. FontconfigEnv saves the variable and puts it back on destruction, so
 * the install test can change the process environment freely.
 */
#include "platform/FontAliases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The family fontconfig picks for a name when it reads the given file.
QString FontconfigFamily(const QString& configFile, const QString& name)
{
    // The variable goes only to the child process, so the test process's own environment stays as
    // it was.
    QProcess fc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), configFile);
    fc.setProcessEnvironment(env);
    // The format prints only the first family name, so the result can be compared with one string.
    fc.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{family[0]}"), name});
    // A failure returns a marker text that cannot equal a family name, so the expectation fails
    // and shows the reason.
    if (!fc.waitForFinished(30000) || fc.exitCode() != 0)
        return QStringLiteral("<fc-match failed: %1>").arg(fc.errorString());
    return QString::fromUtf8(fc.readAllStandardOutput()).trimmed();
}

// Restores FONTCONFIG_FILE as it was when the test began.
class FontconfigEnv {
public:
    // Both presence and value are kept, because an unset variable and an empty one must be
    // restored differently.
    FontconfigEnv() : m_had(qEnvironmentVariableIsSet("FONTCONFIG_FILE")), m_value(qgetenv("FONTCONFIG_FILE")) {}
    ~FontconfigEnv()
    {
        if (m_had)
            qputenv("FONTCONFIG_FILE", m_value);
        else
            qunsetenv("FONTCONFIG_FILE");
    }

private:
    bool m_had;
    QByteArray m_value;
};

}  // namespace

TEST(FontAliases, TheShippedFileResolvesTheSkinFontsToZenHei)
{
    // QX_SOURCE_DIR is a string-literal macro joined to the path at compile time.
    const QString file = QStringLiteral(QX_SOURCE_DIR "/data/fonts/fonts.conf");
    for (const QString& name : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
        EXPECT_EQ(FontconfigFamily(file, name), QStringLiteral("WenQuanYi Zen Hei")) << name.toStdString();
    // Other names still go through the system's configuration.
    EXPECT_NE(FontconfigFamily(file, QStringLiteral("DejaVu Sans")), QStringLiteral("WenQuanYi Zen Hei"));
}

TEST(FontAliases, UseFontAliasesPointsFontconfigAtTheInstalledFile)
{
    FontconfigEnv restore;
    QTemporaryDir dir;
    // Starts with no user choice, so the only reason for a false result below is the missing file.
    qunsetenv("FONTCONFIG_FILE");
    EXPECT_FALSE(UseFontAliases(dir.path()));  // no file: nothing changes
    EXPECT_FALSE(qEnvironmentVariableIsSet("FONTCONFIG_FILE"));

    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Fonts")));
    // QFile::copy makes no folders, so Fonts is created first; the copy then goes to the name
    // FontAliasFile gives.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QX_SOURCE_DIR "/data/fonts/fonts.conf"), FontAliasFile(dir.path())));
    EXPECT_TRUE(UseFontAliases(dir.path()));
    EXPECT_EQ(qEnvironmentVariable("FONTCONFIG_FILE"), FontAliasFile(dir.path()));

    // A configuration the user chose is kept.
    qputenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf");
    // Returns false when FONTCONFIG_FILE is already set, and leaves the value untouched.
    EXPECT_FALSE(UseFontAliases(dir.path()));
    EXPECT_EQ(qEnvironmentVariable("FONTCONFIG_FILE"), QStringLiteral("/etc/fonts/fonts.conf"));
}
