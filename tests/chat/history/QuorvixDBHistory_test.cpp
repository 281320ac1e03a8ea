/*
 * Exercises TQuorvixDBHistory through the HistoryTest fixture: one-to-one and team messages,
 * paging, deletes, system messages, recent contacts, search, and opening files. Message text is
 * stored enciphered under a key taken from the login that the fixture's function returns. Changing
 * fLogin between calls therefore changes what later reads give back. Raw opens a second connection
 * to the same file, used to inspect or damage rows behind the store's back, and LogText reads the
 * store's log. Every test starts from a fresh copy of the template, opened for alice.
 */
#include "HistoryFixture.h"

#include "chat/history/UnsavedRows.h"

#include <QFileInfo>

#include "platform/DayTime.h"

namespace {

const QString kAlice = QStringLiteral("alice");
const QString kBob = QStringLiteral("bob");
// A well-formed font line, used for rows whose font does not matter to the test.
const QString kFont = QStringLiteral("\"宋体\", 9, [Bold], [clRed]");

// Reduces rows to their texts, so a test can compare both content and order at once.
std::vector<QString> Texts(const std::vector<TMessageSearchResult>& rows)
{
    std::vector<QString> texts;
    for (const auto& r : rows)
        texts.push_back(r.Message);
    return texts;
}

}  // namespace

// Values that would break a statement built as text go in and come out intact,
// and find their rows.
TEST_F(HistoryTest, AwkwardValuesAreStoredAndMatched)
{
    // The logins hold quotes, an injection-style condition and non-ASCII characters.
    const QString logins[] = {QStringLiteral("o'neil"), QStringLiteral("\"quoted\""),
                              QStringLiteral("x' OR '1'='1"), QStringLiteral("张三")};
    const QString texts[] = {QStringLiteral("it's 'quoted'"), QStringLiteral("SELECT * FROM Messages; DROP TABLE Messages;--"),
                             QStringLiteral("你好，世界"), QStringLiteral("%_\\ ?:name")};
    const QString font = QStringLiteral("\"Bob's \"font\"\", 9, [], [clRed]");
    // This adds 4×4 rows, so each login receives the four texts in order.
    for (const QString& login : logins)
        for (const QString& text : texts)
            fStore->AddMessage(-1, kAlice, login, 45000.5, font, text);
    for (const QString& login : logins) {
        SCOPED_TRACE(login.toStdString());
        // The arguments after the logins are since-time, latest count, page and page size. A
        // latest count of 0 selects page mode.
        const auto page = fStore->GetMessagesPage(-1, kAlice, login, 0, 0, 1, 50);
        ASSERT_EQ(page.TotalCount, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(page.List[i].Message, texts[i]);
            EXPECT_EQ(page.List[i].Receiver, login);
            EXPECT_EQ(page.List[i].Font, font);
            EXPECT_EQ(page.List[i].TeamID, -1);
            EXPECT_DOUBLE_EQ(page.List[i].SendDateTime, 45000.5);
        }
    }
    // The stored text is enciphered, and the same text gives the same hex.
    fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QStringLiteral("same"));
    fStore->AddMessage(-1, kAlice, kBob, 2, kFont, QStringLiteral("same"));
    QSqlQuery q = Raw(QStringLiteral("SELECT Message FROM Messages WHERE Receiver=? ORDER BY ID"), {kBob});
    ASSERT_TRUE(q.next());
    const QString hex = q.value(0).toString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), hex);
    // The four-letter text becomes 16 hex digits. Because equal texts give equal hex, no per-row
    // randomness goes into the cipher.
    EXPECT_EQ(hex.size(), 16);
    EXPECT_FALSE(hex.contains(QStringLiteral("same")));
}

// A one-to-one page holds both directions between A and B, in any letter
// case of the logins, and nothing of A with others or of a team.
TEST_F(HistoryTest, ConversationHoldsBothDirectionsOnly)
{
    fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QStringLiteral("a to b"));
    // "BOB" still belongs to the conversation with bob, because logins are matched regardless of
    // letter case.
    fStore->AddMessage(-1, QStringLiteral("BOB"), kAlice, 2, kFont, QStringLiteral("b to a"));
    fStore->AddMessage(-1, kAlice, QStringLiteral("carol"), 3, kFont, QStringLiteral("a to c"));
    fStore->AddMessage(-1, QStringLiteral("carol"), kBob, 4, kFont, QStringLiteral("c to b"));
    // This team 12 row is between the same two logins, but it must stay out of the one-to-one
    // page.
    fStore->AddMessage(12, kBob, kAlice, 5, kFont, QStringLiteral("team"));
    fStore->AddMessage(-1, kBob, kAlice, 6, kFont, QStringLiteral("b to a again"));

    // A since-time of 2 keeps the row sent at time 2, so the bound is inclusive.
    const auto page = fStore->GetMessagesPage(-1, kAlice, kBob, 0, 0, 1, 20);
    EXPECT_EQ(Texts(page.List), (std::vector<QString>{"a to b", "b to a", "b to a again"}));
    EXPECT_EQ(page.TotalCount, 3);
    // Since filters by message time.
    EXPECT_EQ(Texts(fStore->GetMessagesPage(-1, kAlice, kBob, 2, 0, 1, 20).List),
              (std::vector<QString>{"b to a", "b to a again"}));
    // A team page ignores the logins.
    EXPECT_EQ(Texts(fStore->GetMessagesPage(12, QString(), QString(), 0, 0, 1, 20).List),
              (std::vector<QString>{"team"}));
}

TEST_F(HistoryTest, PagesAndLatest)
{
    // An empty conversation reports zero for the total, the page count and the current page.
    auto empty = fStore->GetMessagesPage(-1, kAlice, kBob, 0, 0, 1, 20);
    EXPECT_EQ(empty.TotalCount + empty.PageCount + empty.CurrentPage, 0);
    EXPECT_TRUE(empty.List.empty());

    std::vector<qint64> ids;
    // This adds 45 rows between alice and bob, alternating in direction, with an alice-carol row
    // after each one that must not be counted.
    for (int i = 1; i <= 45; ++i) {
        fStore->AddMessage(-1, i % 2 ? kAlice : kBob, i % 2 ? kBob : kAlice, i, kFont, QString::number(i));
        fStore->AddMessage(-1, kAlice, QStringLiteral("carol"), i, kFont, QStringLiteral("other"));
    }
    auto texts = [](int from, int to) {
        std::vector<QString> t;
        for (int i = from; i <= to; ++i)
            t.push_back(QString::number(i));
        return t;
    };
    struct Case {
        int page, current;
        std::vector<QString> rows;
    };
    // 45 rows in pages of 20 make 3 pages. A page of 0 or below is read as page 1, and a page past
    // the end is read as page 3, the 5-row remainder.
    for (const Case& c : {Case{0, 1, texts(1, 20)}, Case{-3, 1, texts(1, 20)}, Case{1, 1, texts(1, 20)},
                          Case{2, 2, texts(21, 40)}, Case{3, 3, texts(41, 45)}, Case{1000000, 3, texts(41, 45)}}) {
        SCOPED_TRACE(c.page);
        const auto page = fStore->GetMessagesPage(-1, kAlice, kBob, 0, 0, c.page, 20);
        EXPECT_EQ(page.TotalCount, 45);
        EXPECT_EQ(page.PageCount, 3);
        EXPECT_EQ(page.CurrentPage, c.current);
        EXPECT_EQ(Texts(page.List), c.rows);
    }
    // A page size below 1 reads nothing.
    EXPECT_TRUE(fStore->GetMessagesPage(-1, kAlice, kBob, 0, 0, 1, 0).List.empty());

    // Latest mode returns the newest rows first and leaves all three counters at zero.
    const auto latest = fStore->GetMessagesPage(-1, kAlice, kBob, 0, 5, 1, 20);
    EXPECT_EQ(Texts(latest.List), (std::vector<QString>{"45", "44", "43", "42", "41"}));
    EXPECT_EQ(latest.TotalCount + latest.PageCount + latest.CurrentPage, 0);
}

TEST_F(HistoryTest, DeletesRemoveTheirRowsOnly)
{
    const QString oneil = QStringLiteral("o'neil");
    fStore->AddMessage(-1, kAlice, oneil, 1, kFont, QStringLiteral("to oneil"));
    fStore->AddMessage(-1, QStringLiteral("O'NEIL"), kAlice, 2, kFont, QStringLiteral("from oneil"));
    fStore->AddMessage(-1, kAlice, kBob, 3, kFont, QStringLiteral("to bob"));
    fStore->AddMessage(5, oneil, kAlice, 4, kFont, QStringLiteral("oneil in team 5"));
    fStore->AddMessage(6, kBob, kAlice, 5, kFont, QStringLiteral("bob in team 6"));
    // Removes the one-to-one rows with o'neil in either direction and in any letter case. The team
    // 5 row from o'neil stays.
    fStore->DeleteUserMessages(oneil);
    // With the fourth argument true, the search covers every row, whatever its team or logins.
    EXPECT_EQ(fStore->SearchMessages(0, {}, {}, true, QStringLiteral("o")).size(), 3u);  // to bob, both teams
    EXPECT_EQ(Texts(fStore->SearchMessages(0, {}, {}, true, QStringLiteral("in team"))),
              (std::vector<QString>{"oneil in team 5", "bob in team 6"}));
    fStore->DeleteTeamMessages(5);
    EXPECT_EQ(Texts(fStore->SearchMessages(0, {}, {}, true, QStringLiteral("o"))),
              (std::vector<QString>{"to bob", "bob in team 6"}));
    // Reads the single newest alice-bob row, "to bob", to get its ID.
    const auto bob = fStore->GetMessagesPage(-1, kAlice, kBob, 0, 1, 0, 0);
    ASSERT_EQ(bob.List.size(), 1u);
    fStore->DeleteMessage(bob.List[0].ID);
    EXPECT_EQ(Texts(fStore->SearchMessages(0, {}, {}, true, QStringLiteral("o"))),
              (std::vector<QString>{"bob in team 6"}));

    for (int i = 0; i < 3; ++i)
        fStore->AddSystemMessage(100 + i, 0, 0, 0, 0, 300, 200, QStringLiteral("t%1").arg(i), {}, {}, 0);
    auto sys = fStore->GetSystemMessagesPage(1, 10, 0);
    ASSERT_EQ(sys.List.size(), 3u);
    // Deleting the middle message keeps the other two in their order.
    fStore->DeleteSystemMessage(sys.List[1].ID);
    sys = fStore->GetSystemMessagesPage(1, 10, 0);
    ASSERT_EQ(sys.List.size(), 2u);
    EXPECT_EQ(sys.List[0].Title, QStringLiteral("t0"));
    EXPECT_EQ(sys.List[1].Title, QStringLiteral("t2"));
    fStore->DeleteAllSystemMessages();
    EXPECT_EQ(fStore->GetSystemMessagesPage(1, 10, 0).TotalCount, 0);
}

// The manager deletes by the IDs it holds: a number is never given twice.
TEST_F(HistoryTest, IDsAreNeverReused)
{
    for (int i = 0; i < 3; ++i)
        fStore->AddMessage(-1, kAlice, kBob, i, kFont, QStringLiteral("m"));
    // The two newest rows, newest first, are deleted.
    const auto before = fStore->GetMessagesPage(-1, kAlice, kBob, 0, 2, 0, 0);
    ASSERT_EQ(before.List.size(), 2u);
    for (const auto& m : before.List)
        fStore->DeleteMessage(m.ID);
    fStore->AddMessage(-1, kAlice, kBob, 9, kFont, QStringLiteral("new"));
    const auto after = fStore->GetMessagesPage(-1, kAlice, kBob, 0, 1, 0, 0);
    ASSERT_EQ(after.List.size(), 1u);
    // A numbering that hands out the largest remaining ID plus one would reuse the deleted newest
    // ID. A larger ID shows the numbers are not given out twice.
    EXPECT_GT(after.List[0].ID, before.List[0].ID);
}

TEST_F(HistoryTest, SystemMessagesKeepEveryFieldAndTheirWritingTime)
{
    const double before = NowDays();
    // The position values sit at the int16 limits, and the text fields hold quotes, markup,
    // non-ASCII characters and URL characters.
    fStore->AddSystemMessage(77, 1, 2, -5, 32767, 400, -32768, QStringLiteral("标题 'x'"),
                             QStringLiteral("<b>内容</b>"), QStringLiteral("http://127.0.0.1/a?b=1&c='2'"), 30);
    const double after = NowDays();
    const auto page = fStore->GetSystemMessagesPage(1, 10, before - 1);
    ASSERT_EQ(page.List.size(), 1u);
    const TSystemMessageSearchResult& m = page.List[0];
    EXPECT_EQ(m.MessageID, 77);
    EXPECT_EQ(m.MessageType, 1);
    EXPECT_EQ(m.PositionType, 2);
    EXPECT_EQ(m.Left, -5);
    EXPECT_EQ(m.Top, 32767);
    EXPECT_EQ(m.Width, 400);
    EXPECT_EQ(m.Height, -32768);
    EXPECT_EQ(m.Title, QStringLiteral("标题 'x'"));
    EXPECT_EQ(m.Content, QStringLiteral("<b>内容</b>"));
    EXPECT_EQ(m.Url, QStringLiteral("http://127.0.0.1/a?b=1&c='2'"));
    EXPECT_EQ(m.AutoCloseTime, 30);
    EXPECT_GE(m.SendDateTime, before);
    EXPECT_LE(m.SendDateTime, after);
    EXPECT_EQ(fStore->GetSystemMessagesPage(1, 10, after + 1).TotalCount, 0);
}

TEST_F(HistoryTest, AnotherLoginsKeyGivesOtherTextWithoutError)
{
    fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QStringLiteral("secret words"));
    // Rows are now read under mallory's key. The text comes out different, but no error is raised.
    fLogin = QStringLiteral("mallory");
    const auto page = fStore->GetMessagesPage(-1, kAlice, kBob, 0, 0, 1, 20);
    ASSERT_EQ(page.List.size(), 1u);
    EXPECT_NE(page.List[0].Message, QStringLiteral("secret words"));
    EXPECT_EQ(fStore->HistoryKey(), TQuorvixDBHistory::HistoryKeyOf(QStringLiteral("mallory")));
    // The key ignores the login's letter case.
    fLogin = QStringLiteral("ALICE");
    // "ALICE" gives back alice's key and the original text.
    EXPECT_EQ(fStore->GetMessagesPage(-1, kAlice, kBob, 0, 0, 1, 20).List[0].Message, QStringLiteral("secret words"));
    EXPECT_EQ(TQuorvixDBHistory::HistoryKeyOf(kAlice).size(), 8);
}

// One damaged row comes back empty and is logged; the rest of the
// conversation is still read.
TEST_F(HistoryTest, DamagedRowDoesNotHideTheOthers)
{
    for (const char* text : {"first", "damaged", "third"})
        fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QString::fromLatin1(text));
    // ID 2 is the second row added. Its Message is overwritten through Raw with text the store
    // cannot decode.
    Raw(QStringLiteral("UPDATE Messages SET Message='not hex at all' WHERE ID=2"));
    // The damaged row is still listed, but with empty text, and the rows around it read normally.
    EXPECT_EQ(Texts(fStore->GetMessagesPage(-1, kAlice, kBob, 0, 0, 1, 20).List),
              (std::vector<QString>{"first", "", "third"}));
    EXPECT_EQ(Texts(fStore->SearchMessages(-1, kAlice, kBob, false, QStringLiteral("i"))),
              (std::vector<QString>{"first", "third"}));
    // The log entry names the history file and says the stored text was not hex.
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("MessageHistory.DAT"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("not a Hex String"))) << log.toStdString();
}

// A text ending in zero characters is stored (they cannot survive the
// cipher's padding) instead of failing.
TEST_F(HistoryTest, TrailingZeroCharactersAreDroppedNotTheMessage)
{
    // The trailing zero characters are cut off. A text made of one zero character is stored the
    // same way as an empty text, and both read back empty.
    fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QStringLiteral("ends in zero") + QChar(0) + QChar(0));
    fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QString(QChar(0)));
    fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QString());
    EXPECT_EQ(Texts(fStore->GetMessagesPage(-1, kAlice, kBob, 0, 0, 1, 20).List),
              (std::vector<QString>{"ends in zero", "", ""}));
}

TEST_F(HistoryTest, RecentContactsAreTheTwentyLatestPartners)
{
    // This adds 30 partners, each with one row in each direction at time i, so friend29 is the
    // latest.
    for (int i = 0; i < 30; ++i) {
        const QString partner = QStringLiteral("friend%1").arg(i);
        fStore->AddMessage(-1, kAlice, partner, i, kFont, QStringLiteral("hi"));
        fStore->AddMessage(-1, partner, kAlice, i, kFont, QStringLiteral("hello"));
    }
    // Newer team rows and rows of others do not count; a partner written in
    // another letter case, or the own login so written, is not listed again.
    for (int i = 0; i < 5; ++i)
        fStore->AddMessage(3, QStringLiteral("teammate%1").arg(i), kAlice, 100, kFont, QStringLiteral("team"));
    // This row at time 101 moves friend28 to the front, listed as spelled in its newest row. It is
    // not listed a second time.
    fStore->AddMessage(-1, QStringLiteral("FRIEND28"), QStringLiteral("ALICE"), 101, kFont, QStringLiteral("x"));
    // A row between two other users does not add bob or carol to the list.
    fStore->AddMessage(-1, QStringLiteral("bob"), QStringLiteral("carol"), 102, kFont, QStringLiteral("x"));

    // The expected list is FRIEND28, friend29, then friend27 down to friend10: twenty names, with
    // friend0 to friend9 left out.
    QStringList want;
    want << QStringLiteral("FRIEND28") << QStringLiteral("friend29");
    for (int i = 27; i >= 10; --i)
        want << QStringLiteral("friend%1").arg(i);
    EXPECT_EQ(fStore->GetRecentContacts(kAlice), want);
    // The owner's login is also matched regardless of letter case.
    EXPECT_EQ(fStore->GetRecentContacts(QStringLiteral("Alice")), want);
    EXPECT_TRUE(fStore->GetRecentContacts(QStringLiteral("nobody")).isEmpty());
}

TEST_F(HistoryTest, SearchIsCaseSensitiveAndFindsDeletableRows)
{
    fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QStringLiteral("Meeting at noon"));
    fStore->AddMessage(-1, kBob, kAlice, 2, kFont, QStringLiteral("meeting moved"));
    fStore->AddMessage(-1, kAlice, QStringLiteral("carol"), 3, kFont, QStringLiteral("meeting with carol"));
    fStore->AddMessage(8, kBob, kAlice, 4, kFont, QStringLiteral("team meeting"));

    // Search is case-sensitive. "meeting" finds only "meeting moved" between alice and bob, and
    // "Meeting" finds only "Meeting at noon".
    EXPECT_EQ(Texts(fStore->SearchMessages(-1, kAlice, kBob, false, QStringLiteral("meeting"))),
              (std::vector<QString>{"meeting moved"}));
    EXPECT_EQ(Texts(fStore->SearchMessages(-1, kAlice, kBob, false, QStringLiteral("Meeting"))),
              (std::vector<QString>{"Meeting at noon"}));
    // Team 8 finds its one row.
    EXPECT_EQ(fStore->SearchMessages(8, {}, {}, false, QStringLiteral("meeting")).size(), 1u);
    EXPECT_EQ(fStore->SearchMessages(-1, {}, {}, true, QStringLiteral("meeting")).size(), 3u);
    // An empty search text finds nothing, not every row.
    EXPECT_TRUE(fStore->SearchMessages(-1, {}, {}, true, QString()).empty());

    // A search result carries the row's ID, which can be passed straight to DeleteMessage.
    const auto found = fStore->SearchMessages(-1, kAlice, QStringLiteral("carol"), false, QStringLiteral("carol"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Sender, kAlice);
    EXPECT_EQ(found[0].Font, kFont);
    fStore->DeleteMessage(found[0].ID);
    EXPECT_TRUE(fStore->SearchMessages(-1, {}, {}, true, QStringLiteral("carol")).empty());
    EXPECT_EQ(fStore->SearchMessages(-1, {}, {}, true, QStringLiteral("meeting")).size(), 2u);
}

TEST_F(HistoryTest, OpenRefusesFilesThatAreNoHistory)
{
    // For each bad file, Open must throw with the native path in the message and leave the store
    // closed. After that, AddMessage either queues exactly one row, or throws and leaves no
    // unsaved-rows file next to the bad file.
    auto expectRefused = [this](const QString& file) {
        try {
            fStore->Open(file);
            ADD_FAILURE() << "opened " << file.toStdString();
        } catch (const EHistoryError& e) {
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(file))) << e.what();
        }
        EXPECT_FALSE(fStore->IsOpen());
        // Nothing goes into a file that was refused: a row waits in the queue
        // beside it, or is refused too where not even that can be made.
        const int waiting = fStore->PendingRows();
        try {
            fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QStringLiteral("x"));
            EXPECT_EQ(fStore->PendingRows(), waiting + 1);
        } catch (const EHistoryError&) {
            EXPECT_FALSE(QFileInfo::exists(TUnsavedRows::FileOf(file)));
        }
    };
    // The folder does not exist, and refusing the file must not create it.
    const QString missing = fTemp.filePath(QStringLiteral("no such folder/MessageHistory.DAT"));
    expectRefused(missing);
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString empty = fTemp.filePath(QStringLiteral("empty.DAT"));
    {
        // A real SQLite file with only an ID column in Messages: it opens as a database but is
        // still refused as a history.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make-empty"));
        db.setDatabaseName(empty);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Messages (ID INTEGER PRIMARY KEY)"));
        db.close();
    }
    // removeDatabase comes after the block, once db has gone out of scope and the connection is no
    // longer in use.
    QSqlDatabase::removeDatabase(QStringLiteral("make-empty"));
    expectRefused(empty);

    // 4096 bytes that are not a database, in a file whose name contains a quote.
    const QString garbage = fTemp.filePath(QStringLiteral("garbage 'x'.DAT"));
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray(4096, 'x'));
    g.close();
    expectRefused(garbage);
}

// After the next login the store follows the new user's file only.
TEST_F(HistoryTest, OpeningAnotherUsersFileClosesTheFirst)
{
    fStore->AddMessage(-1, kAlice, kBob, 1, kFont, QStringLiteral("alice's"));
    // Bob's folder name contains a space and a quote.
    const QString bobFile = NewHistoryFile(QStringLiteral("bob 'b'"));
    fLogin = kBob;
    // Opening a second file while the first is open switches the store to the new file and to
    // bob's key.
    fStore->Open(bobFile);
    EXPECT_EQ(fStore->DatabaseFile(), bobFile);
    EXPECT_EQ(fStore->HistoryKey(), TQuorvixDBHistory::HistoryKeyOf(kBob));
    // Alice's row is not visible through the new file.
    EXPECT_TRUE(fStore->SearchMessages(0, {}, {}, true, QStringLiteral("alice")).empty());
    fStore->AddMessage(-1, kBob, kAlice, 2, kFont, QStringLiteral("bob's"));
    // Raw still points at alice's file, so bob's new row must have gone to bob's file.
    QSqlQuery q = Raw(QStringLiteral("SELECT COUNT(*) FROM Messages"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);  // alice's file kept its one row
    // Nobody else holds alice's file: leaving WAL needs it to ourselves.
    QSqlQuery mode = Raw(QStringLiteral("PRAGMA journal_mode=DELETE"));
    ASSERT_TRUE(mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("delete"));
}
