// A damaged history file and a full disk: messages keep being stored.
#include "HistoryFixture.h"

#include "platform/AtomicFile.h"
#include "platform/UserNotice.h"
#include "chat/history/UnsavedRows.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString kOwner = QStringLiteral("alice");
const QString kPeer = QStringLiteral("bob");
const QString kPlainFont = QStringLiteral("\"宋体\", 9, [], [clBlack]");

class DamagedHistoryTest : public HistoryTest {
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        DiskSpaceIsBack();  // a full disk told by an earlier test is over
        SetUserNoticeHandler([this](const QString& t) { fTold << t; });
    }
    void TearDown() override
    {
        SetUserNoticeHandler(nullptr);
        HistoryTest::TearDown();
    }
    QStringList Told()
    {
        QCoreApplication::processEvents();
        return std::exchange(fTold, {});
    }
    std::vector<QString> Stored()
    {
        std::vector<QString> texts;
        for (const auto& r : fStore->GetMessagesPage(-1, kOwner, kPeer, 0, 0, 1, 100000).List)
            texts.push_back(r.Message);
        return texts;
    }
    QStringList fTold;
};

}  // namespace

TEST_F(DamagedHistoryTest, DamagedFileIsSetAsideOnceAndANewOneStarted)
{
    const QByteArray whole = qxtest::ReadFileBytes(fFile);
    struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"cut in half", whole.left(whole.size() / 2)}, {"random bytes", QByteArray(8192, '\x5a')}};
    int copy = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fStore.reset();
        ASSERT_TRUE(qxtest::WriteFileBytes(fFile, c.bytes));
        ASSERT_TRUE(qxtest::WriteFileBytes(fFile + QStringLiteral("-wal"), "stale journal"));
        fStore = std::make_unique<TQuorvixDBHistory>([this] { return fLogin; });
        fStore->SetLogFolder(fTemp.path());
        fStore->OpenOrStartAgain(fFile, QStringLiteral(QX_HISTORY_TEMPLATE));
        ++copy;
        const QString aside = copy == 1 ? fFile + QStringLiteral(".bak") : fFile + QStringLiteral(".bak%1").arg(copy);
        EXPECT_EQ(qxtest::ReadFileBytes(aside), c.bytes);
        // The old journal never meets the new file.
        EXPECT_NE(qxtest::ReadFileBytes(fFile + QStringLiteral("-wal")), QByteArray("stale journal"));
        fStore->AddMessage(-1, kOwner, kPeer, 1, kPlainFont, QStringLiteral("stored again"));
        EXPECT_EQ(Stored(), std::vector<QString>{QStringLiteral("stored again")});
        const QStringList told = Told();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QFileInfo(aside).fileName())) << qPrintable(told[0]);
    }

    // A healthy file is opened as it is; a missing one starts from the template.
    fStore->OpenOrStartAgain(fFile, QStringLiteral(QX_HISTORY_TEMPLATE));
    EXPECT_EQ(Stored().size(), 1u);
    const QString fresh = NewHistoryFile(QStringLiteral("carol"));
    ASSERT_TRUE(QFile::remove(fresh));
    fStore->OpenOrStartAgain(fresh, QStringLiteral(QX_HISTORY_TEMPLATE));
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(Told().isEmpty());
}

// The history on a small disk of its own that the test fills for real.
class FullDiskHistoryTest : public DamagedHistoryTest {
protected:
    void SetUp() override
    {
        DamagedHistoryTest::SetUp();
        fDisk = std::make_unique<qxtest::TSmallDisk>(fTemp.filePath(QStringLiteral("small")), 4 << 20);
        if (!fDisk->Mounted())
            GTEST_SKIP() << qPrintable(fDisk->Why());
        fFile = fTemp.filePath(QStringLiteral("small/MessageHistory.DAT"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), fFile));
        QFile::setPermissions(fFile, QFile::ReadOwner | QFile::WriteOwner);
        Reopen();
    }
    void TearDown() override
    {
        fStore.reset();
        fDisk.reset();
        DamagedHistoryTest::TearDown();
    }
    void Reopen()
    {
        fStore = std::make_unique<TQuorvixDBHistory>([this] { return fLogin; });
        fStore->SetLogFolder(fTemp.path());
        fStore->OpenOrStartAgain(fFile, QStringLiteral(QX_HISTORY_TEMPLATE));
    }
    void Add(const QString& text) { fStore->AddMessage(-1, kOwner, kPeer, 2, kPlainFont, text); }
    std::unique_ptr<qxtest::TSmallDisk> fDisk;
};

TEST_F(FullDiskHistoryTest, RowsWaitOnDiskForSpaceAndGoInWhenItReturns)
{
    Add(QStringLiteral("one"));
    ASSERT_TRUE(fDisk->Fill());
    // Enough rows that the WAL's free pages run out.
    std::vector<QString> all{QStringLiteral("one")};
    for (int i = 0; i < 200; ++i) {
        all.push_back(QStringLiteral("full %1 ").arg(i) + QString(100, u'x'));
        ASSERT_NO_THROW(Add(all.back())) << i;
    }
    EXPECT_GT(fStore->PendingRows(), 0);
    EXPECT_FALSE(fStore->RetryPendingRows());
    const QStringList told = Told();
    ASSERT_EQ(told.size(), 1) << qPrintable(told.join(u'|'));
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("磁盘空间不足"))) << qPrintable(told[0]);

    // Space is back: the next write puts in what waited, in order, and the file of the queue is empty.
    fDisk->Free();
    all.push_back(QStringLiteral("after"));
    Add(all.back());
    EXPECT_EQ(fStore->PendingRows(), 0);
    EXPECT_TRUE(Stored() == all) << Stored().size() << " rows stored of " << all.size();
    EXPECT_EQ(QFileInfo(TUnsavedRows::FileOf(fFile)).size(), 0);

    // A disk that fills again is told again.
    ASSERT_TRUE(fDisk->Fill());
    for (int i = 0; i < 200; ++i)
        Add(QStringLiteral("again %1 ").arg(i) + QString(100, u'x'));
    EXPECT_EQ(Told().size(), 1);
}

TEST_F(FullDiskHistoryTest, WaitingRowsSurviveARestartAndARowCutShortByACrash)
{
    ASSERT_TRUE(fDisk->Fill());
    std::vector<QString> all;
    for (int i = 0; i < 200; ++i) {
        all.push_back(QStringLiteral("kept %1 ").arg(i) + QString(100, u'y'));
        Add(all.back());
    }
    const int waiting = fStore->PendingRows();
    ASSERT_GT(waiting, 0);
    fStore.reset();  // the program ends with the disk still full
    // A crash in the middle of the next append leaves half a row behind.
    {
        QFile queue(TUnsavedRows::FileOf(fFile));
        ASSERT_TRUE(queue.open(QIODevice::Append));
        ASSERT_EQ(queue.write("\x40\0\0\0\x12\x34half", 10), 10);
    }
    fDisk->Free();
    Reopen();
    EXPECT_EQ(fStore->PendingRows(), 0);
    EXPECT_TRUE(Stored() == all) << Stored().size() << " rows stored of " << all.size();
}

TEST_F(FullDiskHistoryTest, ARowThatCannotEvenBeQueuedIsRaised)
{
    // Full before the store opened: the queue has no room kept for it.
    fStore.reset();
    ASSERT_TRUE(QFile::remove(TUnsavedRows::FileOf(fFile)));
    ASSERT_TRUE(fDisk->Fill());
    try {
        Reopen();  // the file's journal may not fit either: then the store stays closed
    } catch (const EHistoryError&) {
    }
    bool raised = false;
    for (int i = 0; i < 200 && !raised; ++i) {
        try {
            Add(QStringLiteral("nowhere %1 ").arg(i) + QString(100, u'z'));
        } catch (const EHistoryError& e) {
            raised = true;
            EXPECT_EQ(e.Kind(), EHistoryError::NoSpace);
        }
    }
    EXPECT_TRUE(raised);
    // The user hears that these messages are not acknowledged (a few rows
    // may have gone in first, where the journal freed some space).
    const QStringList told = Told();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(QStringLiteral("不会向对方确认"))) << qPrintable(told.join(u'|'));
}

TEST_F(DamagedHistoryTest, DamagedPagesAreFoundAtOpenAndWhileWriting)
{
    // Enough rows for six pages and more.
    for (int i = 0; i < 300; ++i)
        fStore->AddMessage(-1, kOwner, kPeer, 1, kPlainFont, QStringLiteral("old %1 ").arg(i) + QString(60, u'o'));
    fStore.reset();
    Raw(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QSqlDatabase::database(QStringLiteral("raw-history")).close();

    // At open: the header is whole, pages 2 to 6 are garbage.
    ASSERT_TRUE(qxtest::DamageSqlitePages(fFile, 2, 6));
    fStore = std::make_unique<TQuorvixDBHistory>([this] { return fLogin; });
    fStore->SetLogFolder(fTemp.path());
    fStore->OpenOrStartAgain(fFile, QStringLiteral(QX_HISTORY_TEMPLATE));
    EXPECT_TRUE(QFileInfo::exists(fFile + QStringLiteral(".bak")));
    fStore->AddMessage(-1, kOwner, kPeer, 2, kPlainFont, QStringLiteral("first"));
    EXPECT_EQ(Stored(), std::vector<QString>{QStringLiteral("first")});
    EXPECT_EQ(Told().size(), 1);

    // While open: pages go bad under the store; the row that meets them goes into a new file.
    for (int i = 0; i < 300; ++i)
        fStore->AddMessage(-1, kOwner, kPeer, 3, kPlainFont, QStringLiteral("more %1 ").arg(i) + QString(60, u'm'));
    // Another program's write, then everything into the main file, where the
    // damage goes: the store sees the file changed and reads its pages again.
    Raw(QStringLiteral("PRAGMA user_version=7"));
    Raw(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QSqlDatabase::database(QStringLiteral("raw-history")).close();
    ASSERT_TRUE(qxtest::DamageSqlitePages(fFile, 2, 6));
    ASSERT_NO_THROW(fStore->AddMessage(-1, kOwner, kPeer, 4, kPlainFont, QStringLiteral("late")));
    EXPECT_TRUE(QFileInfo::exists(fFile + QStringLiteral(".bak2")));
    // The row that found the damage is in the new file.
    EXPECT_EQ(Stored(), std::vector<QString>{QStringLiteral("late")});
    EXPECT_EQ(fStore->PendingRows(), 0);
    const QStringList told = Told();
    ASSERT_EQ(told.size(), 1) << qPrintable(told.join(u'|'));
    EXPECT_TRUE(told[0].contains(QStringLiteral("MessageHistory.DAT.bak2"))) << qPrintable(told[0]);
}
