// What the messenger acknowledges it keeps: messages from bob reach alice's
// main window through the engine and the arrival road while her history
// cannot take them (a real full disk, a file with damaged pages). Every
// message bob saw acknowledged is in her history once the fault is over, and
// she was told once.
#include "ChatFixture.h"

#include "chat/history/QuorvixDBHistory.h"
#include "chat/history/UnsavedRows.h"
#include "engine/core/QuorvixMessage.h"
#include "platform/AtomicFile.h"
#include "platform/UserNotice.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

class UnsavedHistoryTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        if (HasFatalFailure())
            return;
        // Troubles told by earlier tests of this program are over.
        DiskSpaceIsBack();
        ForgetUserNotice(QStringLiteral("history-unsaved"));
        SetUserNoticeHandler([this](const QString& text) { fTold << text; });
        fUserFolder = fProgramFolder + QStringLiteral("Users/10001");
    }
    void TearDown() override
    {
        ChatTest::TearDown();
        fDisk.reset();
        SetUserNoticeHandler(nullptr);
    }

    // Bob sends count messages; returns the texts he saw acknowledged (those
    // that did not fail) once none waits any more.
    std::vector<QString> BobSends(const QString& prefix, int count)
    {
        TQuorvixClient& bob = Bob();
        std::vector<QString> failed;
        bob.OnSendMessageFailed = [&](QObject*, const std::shared_ptr<TQuorvixMessage>& m) { failed.push_back(m->Text); };
        std::vector<QString> sent;
        for (int i = 0; i < count; ++i) {
            sent.push_back(QStringLiteral("%1 %2 ").arg(prefix).arg(i) + QString(120, u'字'));
            Send(bob, QStringLiteral("10001"), sent.back());
        }
        EXPECT_TRUE(qxtest::WaitFor([&] { return bob.PendingMessages.Count() == 0; }, 30000));
        bob.OnSendMessageFailed = nullptr;
        std::vector<QString> acknowledged;
        for (const QString& text : sent)
            if (std::find(failed.begin(), failed.end(), text) == failed.end())
                acknowledged.push_back(text);
        return acknowledged;
    }

    // Bob's engine, logged in on first use: alice sees him online only once he is.
    TQuorvixClient& Bob()
    {
        if (!fBob)
            fBob = &Engine(QStringLiteral("10002"));
        return *fBob;
    }

    std::vector<QString> AliceHistory()
    {
        std::vector<QString> texts;
        if (!fForm || !fForm->History || !fForm->History->IsOpen())
            return texts;
        for (const auto& r :
             fForm->History->GetMessagesPage(-1, QStringLiteral("10001"), QStringLiteral("10002"), 0, 0, 1, 1000).List)
            texts.push_back(r.Message);
        return texts;
    }

    void AliceQuits()
    {
        fForm.reset();
        EXPECT_TRUE(qxtest::WaitFor([this] { return !fService->OnlineSession(QStringLiteral("10001")); }));
    }

    TQuorvixClient* fBob = nullptr;
    QString fUserFolder;
    QStringList fTold;
    std::unique_ptr<qxtest::TSmallDisk> fDisk;
};

}  // namespace

TEST_F(UnsavedHistoryTest, MessagesAcknowledgedOnAFullDiskAreInTheHistoryAfterARestart)
{
    fDisk = std::make_unique<qxtest::TSmallDisk>(fUserFolder, 8 << 20);
    if (!fDisk->Mounted())
        GTEST_SKIP() << qPrintable(fDisk->Why());
    Alice();
    Bob();
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    std::vector<QString> acknowledged = BobSends(QStringLiteral("before"), 2);
    ASSERT_EQ(AliceHistory(), acknowledged);

    ASSERT_TRUE(fDisk->Fill());
    const std::vector<QString> whileFull = BobSends(QStringLiteral("full"), 30);
    EXPECT_EQ(whileFull.size(), 30u);
    acknowledged.insert(acknowledged.end(), whileFull.begin(), whileFull.end());
    // The disk really refused them: they wait beside the history.
    EXPECT_GT(fForm->History->PendingRows(), 0);
    ASSERT_TRUE(qxtest::WaitFor([this] { return !fTold.isEmpty(); }));
    EXPECT_TRUE(fTold[0].startsWith(QStringLiteral("磁盘空间不足"))) << qPrintable(fTold.join(u'|'));

    // Alice quits while the disk is full, space comes back, she starts again.
    AliceQuits();
    fDisk->Free();
    Alice();
    EXPECT_EQ(AliceHistory(), acknowledged);
    EXPECT_EQ(QFileInfo(TUnsavedRows::FileOf(fUserFolder + QStringLiteral("/MessageHistory.DAT"))).size(), 0);
    EXPECT_EQ(fTold.size(), 1) << qPrintable(fTold.join(u'|'));
}

TEST_F(UnsavedHistoryTest, AHistoryWithDamagedPagesIsReplacedAtLoginAndKeepsWhatArrives)
{
    // Alice's history from an earlier run, pages 2 to 6 garbage under a whole header.
    const QString file = fUserFolder + QStringLiteral("/MessageHistory.DAT");
    ASSERT_TRUE(QDir().mkpath(fUserFolder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier-run"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Messages (Sender,Receiver,Message) VALUES "
                                              "('10002','10001','%1')")
                                   .arg(QString(80, QChar(u'A' + i % 26)))));
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("earlier-run"));
    ASSERT_TRUE(qxtest::DamageSqlitePages(file, 2, 6));

    Alice();
    Bob();
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    const std::vector<QString> acknowledged = BobSends(QStringLiteral("after"), 26);
    EXPECT_EQ(acknowledged.size(), 26u);
    EXPECT_EQ(AliceHistory(), acknowledged);
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".bak")));
    ASSERT_TRUE(qxtest::WaitFor([this] { return !fTold.isEmpty(); }));
    EXPECT_EQ(fTold.size(), 1) << qPrintable(fTold.join(u'|'));
    EXPECT_TRUE(fTold[0].contains(QStringLiteral("MessageHistory.DAT.bak"))) << qPrintable(fTold[0]);
}
