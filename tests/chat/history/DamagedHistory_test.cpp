// A damaged history file and a full disk: messages keep being stored.
#include "HistoryFixture.h"

#include "platform/AtomicFile.h"
#include "platform/UserNotice.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString kAlice = QStringLiteral("alice");
const QString kBob = QStringLiteral("bob");
const QString kFont = QStringLiteral("\"宋体\", 9, [], [clBlack]");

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
        for (const auto& r : fStore->GetMessagesPage(-1, kAlice, kBob, 0, 0, 1, 100).List)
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
        fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QStringLiteral("stored again"));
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

TEST_F(DamagedHistoryTest, RowsWaitForSpaceAndGoInWhenItReturns)
{
    fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QStringLiteral("one"));
    {
        qxtest::TFullDisk full(0);
        for (const char* text : {"two", "three"})
            EXPECT_NO_THROW(fStore->AddMessage(-1, kAlice, kBob, 2, kFont, QString::fromLatin1(text)));
        EXPECT_EQ(fStore->PendingRows(), 2);
        EXPECT_FALSE(fStore->RetryPendingRows());
    }
    const QStringList told = Told();
    ASSERT_EQ(told.size(), 1) << qPrintable(told.join(u'|'));
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("磁盘空间不足"))) << qPrintable(told[0]);

    // Space is back: the next read writes what waited, in order.
    EXPECT_EQ(Stored(), (std::vector<QString>{"one", "two", "three"}));
    EXPECT_EQ(fStore->PendingRows(), 0);
    fStore->AddMessage(-1, kAlice, kBob, 3, kFont, QStringLiteral("four"));
    EXPECT_EQ(Stored().size(), 4u);

    // A disk that fills again is told again.
    {
        qxtest::TFullDisk full(0);
        fStore->AddMessage(-1, kAlice, kBob, 4, kFont, QStringLiteral("five"));
    }
    EXPECT_EQ(Told().size(), 1);
    fStore->AddMessage(-1, kAlice, kBob, 5, kFont, QStringLiteral("six"));
    EXPECT_EQ(Stored().size(), 6u);
}
