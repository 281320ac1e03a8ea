/*
 * Tests the shell helpers: pinyin initials of ANSI-coded text, file and folder sizes with sparse
 * files and symbolic links, silent deletion, loading the contact-tree pictures with fallbacks,
 * recognising the OS-boot switch, and the application guard that turns a throwing handler into a
 * log line. Each test works in its own temporary folders, except the picture test, which also
 * reads the installed data folder.
 */
#include "platform/AnsiText.h"
#include "shell/app/QXApplication.h"
#include "shell/app/SingleInstance.h"
#include "shell/util/ShellUtils.h"
#include "ui/contacts/TreeImages.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <unistd.h>

namespace {

// A value above 0xFF becomes two bytes, high then low, and a smaller value one byte. For example,
// {'x', 0xB0A1} gives the bytes 78 B0 A1, which FromAnsi then decodes.
QString FromCodes(std::initializer_list<int> codes)
{
    QByteArray bytes;
    for (int c : codes) {
        if (c > 0xFF)
            bytes += char(c >> 8);
        bytes += char(c & 0xFF);
    }
    return FromAnsi(bytes);
}

TEST(GetPinyinInitials, Table)
{
    struct Case {
        QString text;
        QString expected;
    };
    // Digits, spaces and leading ASCII are skipped and yield no initial, so only the two-byte
    // codes count.
    const Case cases[] = {
        {FromCodes({0xB0A1, 0xD7F9}), QStringLiteral("AZ")},
        // One ASCII character in front no longer shifts the pairs.
        {FromCodes({'x', 0xB0A1, 0xD7F9}), QStringLiteral("AZ")},
        {FromCodes({0xB0A1, '1', '2', 0xD7F9, ' '}), QStringLiteral("AZ")},
        {FromCodes({0xD1A1, 0xD1B8, 0xD1B9}), QStringLiteral("XXY")},
        {QStringLiteral("张三李四"), QStringLiteral("ZSLS")},
        {QStringLiteral("翠鸣"), QStringLiteral("CM")},
        {FromCodes({0xD7FA, 0xB0A0}), QString()},  // outside the level-1 ranges
        {QStringLiteral("abc 123"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPinyinInitials(c.text), c.expected) << qPrintable(c.text);
    // 55289 is 0xD7F9, the last code in the first case, read as Z. 55290 is 0xD7FA and 45216 is
    // 0xB0A0, the two codes the table treats as outside the ranges.
    EXPECT_EQ(PinyinInitialOfCode(55289), 'Z');
    EXPECT_EQ(PinyinInitialOfCode(55290), 0);
    EXPECT_EQ(PinyinInitialOfCode(45216), 0);
}

TEST(FileSizes, SparseFileOfFiveGiBAndMissingFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("big.bin"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 5 GiB plus 7 bytes is beyond the 32-bit range, so the size must come back as a 64-bit count.
    // The test is skipped when the file system cannot hold the sparse file.
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 7;
    if (!f.resize(size))
        GTEST_SKIP() << "the file system cannot hold a 5 GiB sparse file";
    f.close();
    EXPECT_EQ(FileSizeByName(name), size);
    EXPECT_EQ(GetFolderSize(dir.path()), size);
    // A missing file throws std::runtime_error. A missing folder, by contrast, gives a size of 0.
    EXPECT_THROW(FileSizeByName(dir.filePath(QStringLiteral("missing"))), std::runtime_error);
}

TEST(FileSizes, FolderSizeCountsSubfoldersAndNeverFollowsLinks)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("a/b")));
    auto write = [&](const QString& rel, int n) {
        QFile f(root.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(n, 'x'));
    };
    write(QStringLiteral("top.txt"), 10);
    write(QStringLiteral("a/one.txt"), 100);
    write(QStringLiteral("a/b/.hidden"), 1000);
    // The owner-only permissions on a subfolder do not keep its files from being counted.
    QFile(root.filePath(QStringLiteral("a/b"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner);  // unusual attributes count too
    // A link back to the top (a loop) and one to a big file elsewhere.
    ASSERT_EQ(::symlink(qPrintable(dir.path()), qPrintable(root.filePath(QStringLiteral("a/b/loop")))), 0);
    QTemporaryDir other;
    {
        QFile big(QDir(other.path()).filePath(QStringLiteral("big")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(5000, 'y'));
    }
    ASSERT_EQ(::symlink(qPrintable(QDir(other.path()).filePath(QStringLiteral("big"))),
                        qPrintable(root.filePath(QStringLiteral("link")))),
              0);
    // The total is 10 + 100 + 1000 = 1110 bytes. The hidden file counts, while neither the loop
    // link nor the link to the 5000-byte file adds anything.
    EXPECT_EQ(GetFolderSize(dir.path()), 1110);
    EXPECT_EQ(GetFolderSize(dir.path() + QStringLiteral("/missing")), 0);

    // Silent delete removes the links themselves, never what they point to.
    DeleteFilesSilently(dir.path(), QStringLiteral("*"));
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(QDir(other.path()).filePath(QStringLiteral("big"))));
}

TEST(LoadTreeImages, EightPicturesEvenWhenSomeAreMissing)
{
    const QString installed = QStringLiteral(QX_SOURCE_DIR "/data/GXQM/");
    const QList<QImage> all = LoadTreeImages(installed);
    ASSERT_EQ(all.size(), tiTreeImageCount);
    for (const QImage& image : all)
        EXPECT_FALSE(image.isNull());
    // The offline head is the contact head turned grey; the away head carries the mark.
    const QColor grey = all.at(tiOfflineHead).pixelColor(8, 4);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_NE(all.at(tiOfflineHead), all.at(tiContactHead));
    EXPECT_NE(all.at(tiContactHead), all.at(tiLeaveHead));

    // Without the folder pictures and the search picture each missing one repeats its predecessor.
    QTemporaryDir dir;
    // Only the default head, the leave head and the team picture are copied.
    for (const char* rel : {"Images/Small/DefaultHeadImage_16.bmp", "Images/Small/Leave.bmp", "Images/Small/Team.bmp"}) {
        QDir().mkpath(QFileInfo(dir.filePath(QLatin1String(rel))).path());
        ASSERT_TRUE(QFile::copy(installed + QLatin1String(rel), dir.filePath(QLatin1String(rel))));
    }
    const QList<QImage> some = LoadTreeImages(dir.path());
    ASSERT_EQ(some.size(), tiTreeImageCount);
    // Both folder pictures are missing, so each repeats the leave head before them. The search
    // picture repeats the team picture.
    EXPECT_EQ(some.at(tiOpenFolder), some.at(tiLeaveHead));
    EXPECT_EQ(some.at(tiClosedFolder), some.at(tiLeaveHead));
    EXPECT_EQ(some.at(tiTeam), all.at(tiTeam));
    EXPECT_EQ(some.at(tiSearch), all.at(tiTeam));

    QTemporaryDir empty;
    // Even an empty folder yields the full count of pictures.
    EXPECT_EQ(LoadTreeImages(empty.path()).size(), tiTreeImageCount);
}

TEST(IsOSBootStart, SwitchCharactersAndCase)
{
    // The switch may start with -, / or \, in any case and at any position, but must be exactly
    // the word. A bare word, a double dash or extra letters do not count.
    EXPECT_TRUE(IsOSBootStart({QStringLiteral("-OSBOOT")}));
    EXPECT_TRUE(IsOSBootStart({QStringLiteral("x"), QStringLiteral("/osboot")}));
    EXPECT_TRUE(IsOSBootStart({QStringLiteral("\\OsBoot")}));
    EXPECT_FALSE(IsOSBootStart({QStringLiteral("OSBOOT")}));
    EXPECT_FALSE(IsOSBootStart({QStringLiteral("--OSBOOT")}));
    EXPECT_FALSE(IsOSBootStart({QStringLiteral("-OSBOOTX")}));
    EXPECT_FALSE(IsOSBootStart({}));
}

TEST(QXApplication, AThrowingHandlerBecomesOneLogLine)
{
    QTemporaryDir dir;
    TQXApplication::SetLogFolder(dir.path());
    // Guarded returns false when the handler throws and writes one log line. The line break in the
    // message becomes a space after a full-width colon. Otherwise Guarded returns the handler's
    // result.
    const bool handled = TQXApplication::Guarded([]() -> bool {
        throw std::runtime_error("handler failed\nwith two lines");
    });
    EXPECT_FALSE(handled);
    EXPECT_TRUE(TQXApplication::Guarded([] { return true; }));
    QFile log(QDir(dir.path()).filePath(QStringLiteral("Logs.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = FromAnsi(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("：handler failed with two lines"))) << qPrintable(text);
    // The log folder is reset so later tests do not write into the removed directory.
    TQXApplication::SetLogFolder(QString());
}

}  // namespace
