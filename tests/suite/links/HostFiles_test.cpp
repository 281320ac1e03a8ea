// The installation root's host files: a damaged one gives way to the installed one.
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/GXUtils.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qxtest;

TEST(HostFiles, ADamagedHostFileIsSetAsideForTheInstalledOne)
{
    QTemporaryDir root;
    const QString hostConfig = root.filePath(QStringLiteral("HostConfig"));
    // Each case damages the file in a different way: zero bytes after the entry, no LonginHost, a
    // LonginHost that is not a web address, and a size past MaxHostFileBytes.
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"zero bytes", QByteArray("[LoginHosts]\nLonginHost=http://a/hosts\n") + QByteArray(64, '\0')},
        {"no host query", "[LoginHosts]\nRegisterHost=http://a/r\n"},
        {"no web address", "[LoginHosts]\nLonginHost=\x9f\x01garbage\n"},
        {"far too large", "[LoginHosts]\nLonginHost=http://a/hosts\n" + QByteArray(MaxHostFileBytes, ';')},
    };
    // copy counts the repairs. The first set-aside copy is named .bak and the n-th .bak<n>, so the
    // fourth case's copy is .bak4.
    int copy = 0;
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(WriteFileBytes(hostConfig, d.bytes));
        QString error;
        // Repair of a damaged file must return true. The error text is printed only if it does
        // not.
        EXPECT_TRUE(RepairHostFile(hostConfig, &error)) << qPrintable(error);
        ++copy;
        EXPECT_EQ(ReadFileBytes(hostConfig + (copy == 1 ? QStringLiteral(".bak") : QStringLiteral(".bak%1").arg(copy))),
                  d.bytes);
        EXPECT_TRUE(ReadIniString(hostConfig, QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"), QString())
                        .startsWith(QStringLiteral("http://")));
    }

    // A sound file is left as it is.
    const QByteArray sound = "[LoginHosts]\nLonginHost=https://hosts.example/q\n";
    ASSERT_TRUE(WriteFileBytes(hostConfig, sound));
    EXPECT_TRUE(RepairHostFile(hostConfig));
    EXPECT_EQ(ReadFileBytes(hostConfig), sound);
    // .bak5 would be the next set-aside name, so its absence shows the sound file was not moved.
    EXPECT_FALSE(QFile::exists(hostConfig + QStringLiteral(".bak5")));
}

TEST(HostFiles, AHugeUserHostConfigIsSetAsideBeforeTheTableIsWritten)
{
    QTemporaryDir root;
    const QString installRoot = root.path() + u'/';
    // A 50 MiB file of random bytes sits where UserHostConfig is written.
    ASSERT_TRUE(MakeRandomFile(installRoot + QStringLiteral("UserHostConfig"), 50 * 1024 * 1024));
    THostTable table;
    table.FavHost = QStringLiteral("http://fav.example/");
    table.UpdateHost = QStringLiteral("http://update.example/");
    QString error;
    // WriteHostFiles must still succeed. It moves the oversized file whole to UserHostConfig.bak
    // and writes a new one below MaxHostFileBytes.
    ASSERT_TRUE(table.WriteHostFiles(installRoot, &error)) << qPrintable(error);
    EXPECT_LT(QFileInfo(installRoot + QStringLiteral("UserHostConfig")).size(), MaxHostFileBytes);
    EXPECT_EQ(QFileInfo(installRoot + QStringLiteral("UserHostConfig.bak")).size(), 50 * 1024 * 1024);
    // FavHost lands under the Hosts section as WebFavHost.
    EXPECT_EQ(ReadIniString(installRoot + QStringLiteral("UserHostConfig"), QStringLiteral("Hosts"),
                            QStringLiteral("WebFavHost"), QString()),
              QStringLiteral("http://fav.example/"));
    // A missing HostConfig starts from the installed one, the table's value in it.
    EXPECT_FALSE(ReadIniString(installRoot + QStringLiteral("HostConfig"), QStringLiteral("LoginHosts"),
                               QStringLiteral("LonginHost"), QString())
                     .isEmpty());
}
