/*
 * Tests BuildPageSQL, the static builder that turns a WHERE clause with its bindings, plus a page
 * request, into one SELECT that uses ? placeholders. The first test fixes the exact text and
 * bindings of each form. The second runs every form on an in-memory SQLite table and compares the
 * result with pages cut from a sorted list of the matching IDs. The form depends on the page: page
 * 1 reads from the oldest end, and later pages in the first half skip past the largest ID of the
 * pages before them. Pages in the second half count back from the newest end, and the last page
 * takes whatever rows remain.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>

#include "chat/history/QuorvixDBHistory.h"

namespace {

// The clause's one binding is repeated each time the clause appears in the text, so the forms that
// use it twice bind -1 twice.
const TSqlStatement kWhere{QStringLiteral("TeamID=?"), {-1}};

TSqlStatement Page(int total, int pages, int page, int size)
{
    return TQuorvixDBHistory::BuildPageSQL(kWhere, QStringLiteral("Messages"), total, pages, page, size);
}

QVariantList Binds(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

TEST(BuildPageSQL, MakesEachFormWithItsBindings)
{
    // 45 rows of 20: page 1 from the oldest end, page 2 (above 3 div 2) from
    // the newest, page 3 the short last page.
    EXPECT_EQ(Page(45, 3, 1, 20),
              (TSqlStatement{"SELECT * FROM Messages WHERE TeamID=? ORDER BY ID ASC LIMIT ?", Binds({-1, 20})}));
    // The 5 is 45 - 2×20, the number of rows that come after page 2. The query takes the 20 rows
    // just below the smallest ID among those 5, newest first, and then sorts them ascending.
    EXPECT_EQ(Page(45, 3, 2, 20),
              (TSqlStatement{"SELECT * FROM (SELECT * FROM Messages WHERE ID<(SELECT MIN(ID) FROM (SELECT ID FROM "
                             "Messages WHERE TeamID=? ORDER BY ID DESC LIMIT ?) DERIVEDTB) AND (TeamID=?) ORDER BY "
                             "ID DESC LIMIT ?) DERIVEDTB ORDER BY ID ASC",
                             Binds({-1, 5, -1, 20})}));
    // The last page holds the remainder, 45 - 2×20 = 5 rows, found from the newest end.
    EXPECT_EQ(Page(45, 3, 3, 20),
              (TSqlStatement{"SELECT * FROM (SELECT * FROM Messages WHERE TeamID=? ORDER BY ID DESC LIMIT ?) "
                             "DERIVEDTB ORDER BY ID ASC",
                             Binds({-1, 5})}));
    // First half past page 1: skip by the largest ID of the earlier pages.
    EXPECT_EQ(Page(100, 10, 3, 10),
              (TSqlStatement{"SELECT * FROM Messages WHERE ID>(SELECT MAX(ID) FROM (SELECT ID FROM Messages WHERE "
                             "TeamID=? ORDER BY ID ASC LIMIT ?) DERIVEDTB) AND (TeamID=?) ORDER BY ID ASC LIMIT ?",
                             Binds({-1, 20, -1, 10})}));
    // 2 pages: page 2 is the last-page form; 1 page: page 1 is the first form.
    EXPECT_EQ(Page(30, 2, 2, 20).Bindings, Binds({-1, 10}));
    // For 30 rows in pages of 20, the last page holds 30 - 20 = 10 rows.
    EXPECT_TRUE(Page(30, 2, 2, 20).Text.startsWith(QStringLiteral("SELECT * FROM (SELECT * FROM Messages WHERE TeamID=? ORDER BY ID DESC")));
    // With only one page, the first form is used with the full LIMIT, even though only 7 rows
    // exist.
    EXPECT_EQ(Page(7, 1, 1, 20).Bindings, Binds({-1, 20}));
    // Outside the pages, or no page size: nothing to run.
    for (const TSqlStatement& s : {Page(45, 3, 0, 20), Page(45, 3, 4, 20), Page(45, 3, 1000000, 20),
                                   Page(45, 3, 1, 0), Page(45, 3, 1, -5), Page(0, 0, 1, 20)})
        EXPECT_EQ(s, TSqlStatement{});
}

// Every form, run on a table with holes in its IDs and rows of other teams in
// between, gives exactly the page cut from the sorted list of matching rows.
TEST(BuildPageSQL, PagesMatchTheSortedRows)
{
    // A named connection keeps this database apart from the default connection; the test removes
    // it at the end.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("page-sql"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE Messages (ID INTEGER PRIMARY KEY, TeamID INTEGER)")));
        // A fixed seed makes all 40 rounds the same on every run.
        QRandomGenerator rng(20);
        for (int round = 0; round < 40; ++round) {
            ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM Messages")));
            const int total = int(rng.bounded(1, 120));
            const int size = int(rng.bounded(1, 30));
            std::vector<qint64> ids;
            qint64 id = 0;
            ASSERT_TRUE(db.transaction());
            QSqlQuery insert(db);
            ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO Messages (ID, TeamID) VALUES (?, ?)")));
            // The loop counts only matching rows, so total is the number of team -1 rows. Rows of
            // team 7 fall in between them, and so do gaps of up to four in the IDs.
            while (int(ids.size()) < total) {
                id += 1 + rng.bounded(5);  // holes
                // Two values out of three make a matching row.
                const bool match = rng.bounded(3) != 0;
                insert.bindValue(0, id);
                insert.bindValue(1, match ? -1 : 7);
                ASSERT_TRUE(insert.exec());
                if (match)
                    ids.push_back(id);
            }
            ASSERT_TRUE(db.commit());
            // Ceiling division: a total of 45 with a size of 20 gives 3 pages.
            const int pages = (total + size - 1) / size;
            for (int page = 1; page <= pages; ++page) {
                SCOPED_TRACE(testing::Message() << "total " << total << " size " << size << " page " << page);
                const TSqlStatement s = Page(total, pages, page, size);
                QSqlQuery read(db);
                ASSERT_TRUE(read.prepare(s.Text));
                for (int i = 0; i < s.Bindings.size(); ++i)
                    read.bindValue(i, s.Bindings[i]);
                ASSERT_TRUE(read.exec());
                std::vector<qint64> got;
                while (read.next())
                    got.push_back(read.value(0).toLongLong());
                // The expected page is a slice of the sorted IDs: page 3 of 45 rows in pages of 20
                // covers positions 40 to 44.
                const auto from = ids.begin() + (page - 1) * size;
                const std::vector<qint64> want(from, ids.begin() + std::min<int>(page * size, total));
                EXPECT_EQ(got, want);
            }
        }
    }
    // The handle is released before removeDatabase; otherwise Qt warns that the connection is
    // still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("page-sql"));
}

}  // namespace
