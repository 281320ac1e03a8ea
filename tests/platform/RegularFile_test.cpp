// Settings files are read without ever waiting: a pipe or a folder
// under a settings file's name is refused at once by every reader.
#include "platform/IniFile.h"
#include "platform/RegularFile.h"
#include "platform/XmlFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(RegularFile, PipesAndFoldersAreRefusedAtOnceByEveryReader)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("LoginHost.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("ClientConfig.XML"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString regular = dir.filePath(QStringLiteral("HostConfig"));
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[LoginHosts]\r\nLonginHost=http://h/\r\n");
    }
    for (const QString& name : {fifo, folder}) {
        SCOPED_TRACE(name.toStdString());
        // Off the test's thread: a reader that waits must fail the test, not hang it.
        auto reads = std::async(std::launch::async, [name] {
            QByteArray bytes;
            QString error;
            QDomDocument doc;
            const bool raw = ReadRegularFile(name, bytes, &error);
            const bool xml = LoadXmlFile(name, doc);
            const QString ini = TIniFile(name).ReadString(QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"),
                                                          QStringLiteral("none"));
            return std::make_tuple(raw, xml, ini, error);
        });
        if (reads.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "a reader waits on it";
            // Let the waiting reader go, so the test program can end.
            const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            reads.wait();
            continue;
        }
        const auto [raw, xml, ini, error] = reads.get();
        EXPECT_FALSE(raw);
        EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << qPrintable(error);
        EXPECT_FALSE(xml);
        EXPECT_EQ(ini, QStringLiteral("none"));
    }
    QByteArray bytes;
    EXPECT_TRUE(ReadRegularFile(regular, bytes));
    EXPECT_EQ(TIniFile(regular).ReadString(QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"), QString()),
              QStringLiteral("http://h/"));
}
