#include "platform/AtomicFile.h"
#include "platform/FileSetAside.h"
#include "platform/UserNotice.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qxtest;

namespace {

// Records what the user is told, as the program's handler would show it.
struct TToldTexts {
    QStringList texts;
    TToldTexts() { SetUserNoticeHandler([this](const QString& t) { texts << t; }); }
    ~TToldTexts() { SetUserNoticeHandler(nullptr); }
    QStringList Drain()
    {
        QCoreApplication::processEvents();
        return std::exchange(texts, {});
    }
};

}  // namespace

TEST(AtomicFile, FullDiskKeepsTheOldFileAndTellsTheUserOnceUntilSpaceIsBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("GroupConfig.XML"));
    const QByteArray old = "<GroupConfig><Group Name=\"a\"/></GroupConfig>";
    ASSERT_TRUE(WriteFileAtomically(file, old));
    TToldTexts told;

    // Small and large writes: a small one sits in a buffer until the file is
    // closed, where the failure used to be lost.
    for (const int size : {200, 100000}) {
        QString error;
        {
            TFullDisk full(64);
            EXPECT_FALSE(WriteFileAtomically(file, QByteArray(size, 'n'), &error)) << size;
        }
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFileBytes(file), old) << size;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("GroupConfig.XML")}));
    }
    const QStringList texts = told.Drain();
    ASSERT_EQ(texts.size(), 1) << qPrintable(texts.join(u'|'));
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("磁盘空间不足"))) << qPrintable(texts[0]);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("GroupConfig.XML"))) << qPrintable(texts[0]);

    // Space is back: the write goes through, and a later full disk is told anew.
    ASSERT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(ReadFileBytes(file), QByteArray("new"));
    {
        TFullDisk full(0);
        EXPECT_FALSE(WriteFileAtomically(file, "newer"));
    }
    EXPECT_EQ(told.Drain().size(), 1);
    EXPECT_EQ(ReadFileBytes(file), QByteArray("new"));
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secret.ini"));
    ASSERT_TRUE(WriteFileBytes(file, "a"));
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(WriteFileAtomically(file, "b"));
    EXPECT_EQ(QFile::permissions(file) & 0xF0FF, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(FileSetAside, NumbersEachCopyAndNeverOverwritesOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Constract.xml"));
    // The first copy is where the older ".bak" readers look for it.
    for (int n = 1; n <= 3; ++n) {
        const QByteArray bytes = "damaged " + QByteArray::number(n);
        ASSERT_TRUE(WriteFileBytes(file, bytes));
        QString error;
        const QString aside = SetFileAside(file, &error);
        ASSERT_EQ(aside, SetAsideName(file, n)) << qPrintable(error);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(ReadFileBytes(aside), bytes);
    }
    EXPECT_EQ(SetAsideName(file, 1), file + QStringLiteral(".bak"));
    EXPECT_EQ(SetAsideName(file, 2), file + QStringLiteral(".bak2"));
    EXPECT_EQ(ReadFileBytes(file + QStringLiteral(".bak")), QByteArray("damaged 1"));

    // A folder in the file's place is set aside the same way.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inner")));
    EXPECT_EQ(SetFileAside(file), SetAsideName(file, 4));

    // Nothing to set aside, or nowhere to put it: an empty name and a reason.
    QString error;
    EXPECT_TRUE(SetFileAside(file, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(FileSetAside, TellsTheUserWhereEachCopyWent)
{
    QTemporaryDir dir;
    TToldTexts told;
    const QString a = dir.filePath(QStringLiteral("WindowColors.XML"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(WriteFileBytes(a, "x"));
        EXPECT_FALSE(SetFileAsideAndTell(a).isEmpty());
    }
    const QStringList texts = told.Drain();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("WindowColors.XML.bak，"))) << qPrintable(texts[0]);
    EXPECT_TRUE(texts[1].contains(QStringLiteral("WindowColors.XML.bak2"))) << qPrintable(texts[1]);
}
