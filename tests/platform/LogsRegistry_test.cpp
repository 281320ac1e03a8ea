/*
 * Tests the log appender, the INI-backed registry store and whole-file replacement. Logs are read
 * back as raw bytes to check CP936 text, the line format and that concurrent entries never mix.
 * Registry tests write through one object and read through others, including four child processes
 * of this same test binary that run the ChildWriter test against one store at once.
 */
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/Logs.h"
#include "platform/Registry.h"

#include <QDateTime>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <memory>
#include <vector>

namespace {

QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(Logs, AppendsOneCp936LinePerEntry)
{
    QTemporaryDir dir;
    // One second back, so an entry stamped at the start of this second still passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    AppendLog(QStringLiteral("访问冲突 at 0x0040"), dir.path());
    AppendLog(QStringLiteral("two\r\nlines\nhere"), dir.path());

    const QByteArray bytes = ReadAll(dir.filePath(QStringLiteral("Logs.txt")));
    // Each entry ends in CRLF, so two entries split into three parts, the last one empty.
    const QStringList lines = FromAnsi(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << bytes.constData();
    EXPECT_TRUE(lines[2].isEmpty());
    // The stamp and the message are separated by a full-width colon.
    static const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)：(.*)$"));
    const QRegularExpressionMatch first = re.match(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << qPrintable(lines[0]);
    EXPECT_EQ(first.captured(2), QStringLiteral("访问冲突 at 0x0040"));
    const QDateTime stamp = QDateTime::fromString(first.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The stamp has whole seconds only, so the lower bound drops its milliseconds.
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, QDateTime::currentDateTime());
    // CRLF counts as one line break and LF as another, each becoming a single space.
    EXPECT_EQ(re.match(lines[1]).captured(2), QStringLiteral("two lines here"));
    // Proves the file holds CP936 bytes rather than UTF-8.
    EXPECT_TRUE(bytes.contains(ToAnsi(QStringLiteral("：访问冲突"))));
}

TEST(Logs, ConcurrentEntriesStayWhole)
{
    QTemporaryDir dir;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                AppendLog(QStringLiteral("thread %1 entry %2 ").arg(t).arg(i) + QString(200, u'x'), dir.path());
        });
    for (std::thread& t : threads)
        t.join();
    // 4 threads times 50 entries give 200 lines plus the empty piece after the last LF.
    const QList<QByteArray> lines = ReadAll(dir.filePath(QStringLiteral("Logs.txt"))).split('\n');
    ASSERT_EQ(lines.size(), 201);
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(lines[i].endsWith(QByteArray(200, 'x') + '\r')) << i;
}

TEST(Registry, ValuesRoundTripExactly)
{
    QTemporaryDir dir;
    Registry reg(dir.filePath(QStringLiteral("cfg/registry.ini")));
    const QString run = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    // Quotes and outer spaces must come back exactly, unlike TIniFile::ReadString, which strips
    // them.
    const QStringList values = {QStringLiteral("\"/opt/qx/GXQM/QXIM\" -autorun"), QStringLiteral("  padded  "),
                                QStringLiteral("\"quoted\""), QStringLiteral("'single'"), QStringLiteral("中文 鎔"),
                                QString()};
    for (int i = 0; i < values.size(); ++i)
        ASSERT_TRUE(reg.WriteString(run, QStringLiteral("v%1").arg(i), values[i]));
    // An empty value name stands for the key's default value.
    ASSERT_TRUE(reg.WriteString(run, QString(), QStringLiteral("default")));
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(reg.ReadString(run.toLower(), QStringLiteral("V%1").arg(i), QStringLiteral("none")), values[i]) << i;
    EXPECT_EQ(reg.ReadString(run, QString()), QStringLiteral("default"));
    EXPECT_EQ(reg.ReadString(run, QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
    // The default value adds one name to the six written.
    EXPECT_EQ(reg.ValueNames(run).size(), values.size() + 1);
    EXPECT_TRUE(reg.ValueNames(run).contains(QString()));

    ASSERT_TRUE(reg.DeleteValue(run, QStringLiteral("v0")));
    EXPECT_FALSE(reg.ValueExists(run, QStringLiteral("v0")));
    EXPECT_TRUE(reg.ValueExists(run, QStringLiteral("v1")));
    // Another store object over the same file sees the same values.
    EXPECT_EQ(Registry(reg.StoreFile()).ReadString(run, QStringLiteral("v4")), QStringLiteral("中文 鎔"));
}

// One writer of the test below, started as a process of its own.
TEST(Registry, ChildWriter)
{
    const QByteArray store = qgetenv("QX_REGISTRY_CHILD_STORE");
    // Run directly, this test has no store to write to and is skipped.
    if (store.isEmpty())
        GTEST_SKIP() << "runs only as a child of WritersAtOnceLoseNothingAndKeysGoWithTheirSubkeys";
    Registry reg(QString::fromLocal8Bit(store));
    const QString id = qEnvironmentVariable("QX_REGISTRY_CHILD_ID");
    // 4 writers times 25 values make the 100 names checked by the parent.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(reg.WriteString(QStringLiteral("HKCU\\Software\\Test"), id + QString::number(i), QStringLiteral("x")));
}

TEST(Registry, WritersAtOnceLoseNothingAndKeysGoWithTheirSubkeys)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("registry.ini"));
    const QString key = QStringLiteral("HKCU\\Software\\Test");
    // Four processes change the store at once (both programs write it).
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < 4; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QX_REGISTRY_CHILD_STORE"), store);
        env.insert(QStringLiteral("QX_REGISTRY_CHILD_ID"), QStringLiteral("w%1-").arg(w));
        p->setProcessEnvironment(env);
        // Reruns this test binary filtered to ChildWriter, passing the store and a name prefix
        // through the environment.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Registry.ChildWriter")});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    Registry reg(store);
    // 100 names means no writer's changes were lost to another's.
    EXPECT_EQ(reg.ValueNames(key).size(), 100);

    ASSERT_TRUE(reg.WriteString(key + QStringLiteral("\\Sub"), QStringLiteral("a"), QStringLiteral("1")));
    // TestOther shares the prefix Test but is a sibling, so deleting Test must leave it.
    ASSERT_TRUE(reg.WriteString(QStringLiteral("HKCU\\Software\\TestOther"), QStringLiteral("b"), QStringLiteral("2")));
    ASSERT_TRUE(reg.DeleteKey(key));
    EXPECT_TRUE(reg.ValueNames(key).isEmpty());
    // The subkey Sub goes with the key deleted above it.
    EXPECT_FALSE(reg.ValueExists(key + QStringLiteral("\\Sub"), QStringLiteral("a")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("HKCU\\Software\\TestOther"), QStringLiteral("b")), QStringLiteral("2"));
    EXPECT_TRUE(reg.DeleteKey(key));  // a missing key is no error
}

TEST(Registry, StoreFileFromEnvironmentOrConfigFolder)
{
    const QByteArray saved = qgetenv("QX_REGISTRY_FILE");
    qputenv("QX_REGISTRY_FILE", "/tmp/qx-registry-test.ini");
    EXPECT_EQ(Registry().StoreFile(), QStringLiteral("/tmp/qx-registry-test.ini"));
    qunsetenv("QX_REGISTRY_FILE");
    EXPECT_TRUE(Registry().StoreFile().endsWith(QStringLiteral("/Quorvix/registry.ini"))) << qPrintable(Registry().StoreFile());
    // Puts back a value that was set before the test; an unset one is left unset.
    if (!saved.isEmpty())
        qputenv("QX_REGISTRY_FILE", saved);
}

TEST(AtomicFile, ReplacesWholeFileAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    // Both folders a and b are created for the first write.
    const QString file = dir.filePath(QStringLiteral("a/b/data.bin"));
    QString error;
    ASSERT_TRUE(WriteFileAtomically(file, QByteArray(100000, 'x'), &error)) << qPrintable(error);
    // Shorter data after longer data must leave no tail of the old bytes.
    ASSERT_TRUE(WriteFileAtomically(file, "short", &error)) << qPrintable(error);
    EXPECT_EQ(ReadAll(file), QByteArray("short"));
    // Hidden files are listed too, so no temporary file may be left beside the target.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("data.bin")}));

    // A folder that cannot exist (below a plain file): failure with a reason.
    EXPECT_FALSE(WriteFileAtomically(file + QStringLiteral("/x"), "y", &error));
    EXPECT_FALSE(error.isEmpty());
    // After the failed write below it, the existing file still holds its last content.
    EXPECT_EQ(ReadAll(file), QByteArray("short"));
}
