// The message history store against the sqlite3 C API on the same file,
// schema and pragmas: 1,000,000 messages of 500 contacts and 50 teams, one
// contact with 20,000. The raw side runs the same statements, reads the same
// columns and deciphers the same texts, so the ratio is what the store's
// layers cost.
#include "bench/support/BenchSupport.h"
#include "chat/history/QuorvixDBHistory.h"
#include "engine/crypto/DesCipher.h"
#include "platform/DayTime.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Fill gives contact0 every fiftieth row, and 1,000,000 / 50 = 20,000 matches kBigContact. Measure
// runs 200, 9 or 3 rounds, and the insert part does kInserts in five rounds of 2,000.
constexpr int kRows = 1000000, kContacts = 500, kTeams = 50, kBigContact = 20000;
constexpr int kInserts = 10000, kPageSize = 50, kLatest = 10;
const QString kOwn = QStringLiteral("alice");
const QString kFont = QStringLiteral("\"宋体\", 9, [], [clBlack]");

QString ContactName(int i)
{
    return QStringLiteral("contact%1").arg(i);
}

// Success includes SQLITE_DONE and SQLITE_ROW, so the same check can wrap sqlite3_step. Any other
// code prints the connection's error message and ends the whole process.
void Check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A text with the searched word in about one message of forty.
QString TextOf(int i)
{
    // Row text is one of eight words plus " #" and i % 997. When i % 40 == 7 the searched keyword
    // is appended. For example, i = 47 gives words[7] and " #47", and because 47 % 40 == 7 it also
    // gets the keyword.
    static const char* const words[] = {"好的", "明天见", "收到", "the report is ready", "看一下这个文件",
                                        "晚上一起吃饭吗", "OK", "会议改到三点"};
    QString t = QString::fromUtf8(words[i % 8]) + QStringLiteral(" #%1").arg(i % 997);
    if (i % 40 == 7)
        t += QStringLiteral(" 项目进度");
    return t;
}

struct RawDb {
    sqlite3* db = nullptr;
    explicit RawDb(const QString& file)
    {
        Check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
        Check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr), db,
              "pragmas");
    }
    ~RawDb() { sqlite3_close(db); }
};

// One prepared statement with the store's bindings.
struct RawStatement {
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
    // The statement is prepared and bound at once; an empty binding list binds nothing yet.
    RawStatement(sqlite3* d, const TSqlStatement& s) : db(d)
    {
        Check(sqlite3_prepare_v2(db, s.Text.toUtf8().constData(), -1, &stmt, nullptr), db, "prepare");
        Bind(s.Bindings);
    }
    ~RawStatement() { sqlite3_finalize(stmt); }
    void Bind(const QVariantList& values)
    {
        // A statement that has been stepped must be reset before it is rebound. Parameters are
        // 1-based, hence i + 1. Doubles, strings and everything else (ints such as team -1) map to
        // double, UTF-16 text and int64.
        sqlite3_reset(stmt);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::QString)
                sqlite3_bind_text16(stmt, i + 1, v.toString().utf16(), int(v.toString().size() * 2), SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        }
    }
};

// sqlite3_column_bytes16 counts bytes, so halving it gives the number of UTF-16 code units.
QString Column(sqlite3_stmt* s, int i)
{
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(s, i)),
                              sqlite3_column_bytes16(s, i) / 2);
}

// Reads every row as the store does: all columns, the text deciphered, kept
// when it holds the keyword (or always, for an empty keyword).
std::vector<TMessageSearchResult> RawRows(sqlite3_stmt* s, const QString& key, const QString& keyword = QString())
{
    std::vector<TMessageSearchResult> rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
        TMessageSearchResult m;
        m.ID = sqlite3_column_int64(s, 0);
        const QString hex = Column(s, 6);
        // Deciphering has to come before the keyword test because the stored text is cipher hex.
        // An empty column stays empty without being deciphered.
        m.Message = hex.isEmpty() ? QString() : DecryptHexToStr(hex, key);
        if (!keyword.isEmpty() && !m.Message.contains(keyword))
            continue;
        // Columns are read by position, so the table's order must be ID, TeamID, Sender, Receiver,
        // SendDateTime, Font, Message. A row that failed the keyword test above never reads them.
        m.TeamID = sqlite3_column_int(s, 1);
        m.Sender = Column(s, 2);
        m.Receiver = Column(s, 3);
        m.SendDateTime = sqlite3_column_double(s, 4);
        m.Font = Column(s, 5);
        rows.push_back(std::move(m));
    }
    // The reset lets the same prepared statement run again in the next round.
    sqlite3_reset(s);
    return rows;
}

int RawCount(sqlite3_stmt* s)
{
    // Returns the first column of the first row, or 0 if the query gave no row. The reset makes
    // the statement reusable.
    const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_reset(s);
    return n;
}

void Fill(const QString& file, const QString& key)
{
    RawDb raw(file);
    std::vector<QString> cipher;
    // 997 * 8 = 7,976 texts are enciphered once, and row i reuses cipher[i % 7976], so the million
    // inserts do no cipher work.
    for (int i = 0; i < 997 * 8; ++i)
        cipher.push_back(EncryptStrToHex(TextOf(i), key));
    // All million inserts share one transaction.
    sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
    RawStatement insert(raw.db, {QStringLiteral("INSERT INTO Messages (TeamID,Sender,Receiver,SendDateTime,Font,"
                                                "Message) VALUES (?,?,?,?,?,?)"),
                                 {}});
    // Timestamps are spread evenly over the last 400 days, 0.0004 days apart, so every one is
    // above 0.
    const double start = NowDays() - 400;
    for (int i = 0; i < kRows; ++i) {
        int team = -1;
        QString other;
        // Worked example: i = 51 is not a multiple of 50, and 51 % 5 == 1, so it is a team row for
        // team 1001 with contact52 (1 + 51 % 499). Multiples of 50 are also multiples of 5, so
        // they never reach the team branch.
        if (i % 50 == 0) {
            other = ContactName(0);  // the big conversation: 20,000 rows
        } else if (i % 5 == 1) {
            team = 1000 + i % kTeams;
            other = ContactName(1 + i % (kContacts - 1));
        } else {
            other = ContactName(1 + (i * 7) % (kContacts - 1));
        }
        // Direction alternates in runs of three: rows 0 to 2 are outgoing, rows 3 to 5 incoming.
        const bool outgoing = (i / 3) % 2 == 0;
        // Team rows have team ids of 1000 and up. In them the other contact is always the sender
        // and the owner the receiver.
        const QString sender = team > 0 ? other : outgoing ? kOwn : other;
        const QString receiver = team > 0 ? kOwn : outgoing ? other : kOwn;
        insert.Bind({team, sender, receiver, start + i * (400.0 / kRows), kFont, cipher[i % cipher.size()]});
        Check(sqlite3_step(insert.stmt), raw.db, "fill");
    }
    sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
}

// Runs ours and raw in turns and gives the median milliseconds of each.
std::pair<double, double> Measure(int rounds, const std::function<size_t()>& ours, const std::function<size_t()>& raw)
{
    std::vector<double> a, b;
    size_t rowsOurs = 0, rowsRaw = 0;
    // Ours and raw run back to back in each round, so a change in machine load falls on both
    // sides.
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        rowsOurs = ours();
        a.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        rowsRaw = raw();
        b.push_back(t.nsecsElapsed() / 1e6);
    }
    // Only the last round's row counts are compared. A mismatch ends the run, because then the two
    // sides did different work.
    if (rowsOurs != rowsRaw) {
        std::fprintf(stderr, "row counts differ: ours %zu, raw %zu\n", rowsOurs, rowsRaw);
        std::exit(1);
    }
    return {qxbench::Median(a), qxbench::Median(b)};
}

void Report(const char* what, std::pair<double, double> ms, const char* goal)
{
    // The ratio is ours over raw. It prints 0 when raw measured 0 ms, which keeps the division
    // from dividing by zero.
    std::printf("%-44s ours %9.3f ms   raw %9.3f ms   ratio %5.2f   (%s)\n", what, ms.first, ms.second,
                ms.second > 0 ? ms.first / ms.second : 0.0, goal);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("MessageHistory.DAT"));
    if (!QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), file)) {
        std::fprintf(stderr, "cannot copy the template %s\n", QX_HISTORY_TEMPLATE);
        return 1;
    }
    // QFile::copy keeps the template's permissions, so owner write is granted here for the
    // read-write opens that follow.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // Fill, the raw reads and the store all use this one key derived from the owner's name.
    const QString key = TQuorvixDBHistory::HistoryKeyOf(kOwn);
    QElapsedTimer fill;
    fill.start();
    Fill(file, key);
    std::printf("%d messages written in %.1f s\n", kRows, fill.elapsed() / 1000.0);

    TQuorvixDBHistory store([] { return kOwn; });
    store.Open(file);
    // A second, raw connection on the same file, open beside the store's.
    RawDb raw(file);
    const QString big = ContactName(0);

    // The statements the store runs for the big conversation's last page.
    TSqlStatement where = TQuorvixDBHistory::ConversationWhere(-1, kOwn, big);
    where.Text += QStringLiteral(" AND SendDateTime>=?");
    where.Bindings << 0.0;
    // The extra SendDateTime >= 0.0 passes every filled row, so the count is the whole
    // conversation: 20,000 before any inserts.
    RawStatement count(raw.db, {QStringLiteral("SELECT COUNT(*) FROM Messages WHERE ") + where.Text, where.Bindings});
    const int total = RawCount(count.stmt);
    // Rounds up: 20,000 rows give 400 pages, and 20,001 would give 401.
    const int pages = (total + kPageSize - 1) / kPageSize;
    // Asks for page number pages, which is the last page.
    RawStatement lastPage(raw.db, TQuorvixDBHistory::BuildPageSQL(where, QStringLiteral("Messages"), total, pages,
                                                                  pages, kPageSize));
    // kLatest is appended after the conversation's bindings because LIMIT ? is the last parameter.
    RawStatement latest(raw.db, {QStringLiteral("SELECT * FROM Messages WHERE %1 ORDER BY ID DESC LIMIT ?").arg(where.Text),
                                 where.Bindings + QVariantList{kLatest}});
    std::printf("conversation of %s: %d rows, %d pages of %d\n", qPrintable(big), total, pages, kPageSize);

    const auto page = Measure(
        200, [&] { return store.GetMessagesPage(-1, kOwn, big, 0, 0, 1000000, kPageSize).List.size(); },
        [&] {
            // The raw side runs the same two statements as the store: a count, then the page. It
            // skips the page when the count is 0.
            const int n = RawCount(count.stmt);
            return n ? RawRows(lastPage.stmt, key).size() : 0;
        });
    Report("last page (50) of the 20,000-row contact", page, "goal: within 1.5x, under 10 ms");
    const auto newest = Measure(
        200, [&] { return store.GetMessagesPage(-1, kOwn, big, 0, kLatest, 0, 0).List.size(); },
        [&] { return RawRows(latest.stmt, key).size(); });
    Report("latest 10 of that contact", newest, "goal: within 1.5x, under 10 ms");

    const QString keyword = QStringLiteral("项目进度");
    const TSqlStatement conversation = TQuorvixDBHistory::ConversationWhere(-1, kOwn, big);
    // Unlike the page queries, the search has no date condition. It reads the conversation in ID
    // order and filters after deciphering.
    RawStatement searchOne(raw.db, {QStringLiteral("SELECT * FROM Messages WHERE %1 ORDER BY ID").arg(conversation.Text),
                                    conversation.Bindings});
    RawStatement searchAll(raw.db, {QStringLiteral("SELECT * FROM Messages ORDER BY ID"), {}});
    // Fewer rounds are used here because each search deciphers every row it reads: 20,000 for one
    // contact, 1,000,000 for all.
    const auto one = Measure(
        9, [&] { return store.SearchMessages(-1, kOwn, big, false, keyword).size(); },
        [&] { return RawRows(searchOne.stmt, key, keyword).size(); });
    Report("keyword search over that contact", one, "goal: within 1.5x");
    const auto all = Measure(
        3, [&] { return store.SearchMessages(-1, kOwn, big, true, keyword).size(); },
        [&] { return RawRows(searchAll.stmt, key, keyword).size(); });
    Report("keyword search over all 1,000,000 rows", all, "goal: within 1.5x");

    // Inserts, each its own transaction; raw binds the cipher text made once.
    const QString text = TextOf(3);
    // Enciphered once outside the loop. The raw side binds ready hex, while the store is given the
    // plain text.
    const QString hex = EncryptStrToHex(text, key);
    RawStatement insert(raw.db, {QStringLiteral("INSERT INTO Messages (TeamID,Sender,Receiver,SendDateTime,Font,"
                                                "Message) VALUES (?,?,?,?,?,?)"),
                                 {}});
    std::vector<double> oursRate, rawRate;
    // Five rounds of 2,000 inserts each. Without BEGIN, every raw step commits on its own. The
    // rate is 2,000 divided by the seconds taken, so 0.5 s gives 4,000 per second.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kInserts / 5; ++i)
            store.AddMessage(-1, kOwn, big, NowDays(), kFont, text);
        oursRate.push_back((kInserts / 5) / (t.nsecsElapsed() / 1e9));
        t.restart();
        for (int i = 0; i < kInserts / 5; ++i) {
            insert.Bind({-1, kOwn, big, NowDays(), kFont, hex});
            Check(sqlite3_step(insert.stmt), raw.db, "insert");
        }
        rawRate.push_back((kInserts / 5) / (t.nsecsElapsed() / 1e9));
    }
    const double oursPerSecond = qxbench::Median(oursRate), rawPerSecond = qxbench::Median(rawRate);
    // For rates a higher number is better, so this goal is a lower bound on ours / raw.
    std::printf("%-44s ours %9.0f /s   raw %9.0f /s   ratio %5.2f   (goal: at least 0.6)\n",
                "10,000 single inserts, one transaction each", oursPerSecond, rawPerSecond,
                oursPerSecond / rawPerSecond);
    return 0;
}
