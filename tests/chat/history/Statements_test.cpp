// Every statement the store runs is fixed text with placeholders, prepared
// once per connection: values only ever travel as bindings.
#include "HistoryFixture.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <map>
#include <set>
#include <sqlite3.h>

namespace {

// Collects, for each distinct SQL text, the set of statement handles that ran it; a text run
// through two different handles ends up with a set of two.
struct Trace {
    std::map<std::string, std::set<const void*>> Statements;  // text -> prepared statements that ran it

    // Has the callback shape sqlite3_trace_v2 expects. For SQLITE_TRACE_STMT, stmt is the prepared
    // statement and text is its unexpanded SQL, so the placeholders show and the bound values do
    // not.
    static int OnStatement(unsigned type, void* self, void* stmt, void* text)
    {
        if (type == SQLITE_TRACE_STMT)
            static_cast<Trace*>(self)->Statements[static_cast<const char*>(text)].insert(stmt);
        return 0;
    }
};

// Qt's SQLite driver hands out its connection as a QVariant holding a sqlite3*. The type name is
// checked first, so any other driver gives nullptr and the test stops at the ASSERT_NE below.
sqlite3* Handle(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    return v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(v.constData())
                                                                   : nullptr;
}

}  // namespace

TEST_F(HistoryTest, StatementsHoldNoValuesAndArePreparedOnce)
{
    sqlite3* db = Handle(fStore->Connection());
    ASSERT_NE(db, nullptr);
    Trace trace;
    // From here on, every statement the store steps on this connection is recorded in trace.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Trace::OnStatement, &trace);

    // The quote and the word marker make a login that would show up in the traced text if it were
    // ever pasted into the SQL instead of bound.
    const QString login = QStringLiteral("loginmarker'x");
    // The second round reruns every statement. A statement prepared again instead of reused would
    // normally add a second handle to its text's set, which the size check at the end catches.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 6; ++i)  // six pages of one row: every page form runs
            fStore->AddMessage(-1, QStringLiteral("alicemarker"), login, 45678.25, QStringLiteral("fontmarker"),
                               QStringLiteral("textmarker"));
        fStore->AddMessage(4242, login, QStringLiteral("alicemarker"), 45678.25, QStringLiteral("fontmarker"), QStringLiteral("textmarker"));
        fStore->AddSystemMessage(5151, 1, 2, 3, 4, 5, 6, QStringLiteral("titlemarker"), QStringLiteral("contentmarker"),
                                 QStringLiteral("urlmarker"), 7373);
        for (int page : {1, 2, 3, 5, 6})
            fStore->GetMessagesPage(-1, QStringLiteral("alicemarker"), login, 45678.25, 0, page, 1);
        fStore->GetMessagesPage(-1, QStringLiteral("alicemarker"), login, 45678.25, 13, 0, 0);
        fStore->GetMessagesPage(4242, QString(), QString(), 45678.25, 0, 1, 37);
        fStore->GetSystemMessagesPage(1, 37, 45678.25);
        fStore->SearchMessages(-1, QStringLiteral("alicemarker"), login, false, QStringLiteral("keywordmarker"));
        fStore->SearchMessages(4242, {}, {}, false, QStringLiteral("keywordmarker"));
        fStore->SearchMessages(-1, {}, {}, true, QStringLiteral("keywordmarker"));
        fStore->GetRecentContacts(login);
        fStore->DeleteMessage(9191);
        fStore->DeleteSystemMessage(9191);
        fStore->DeleteUserMessages(login);
        fStore->DeleteTeamMessages(4242);
        fStore->DeleteAllSystemMessages();
    }
    // Tracing is switched off before trace goes out of scope, because SQLite keeps a pointer to
    // this local.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);

    // This is a lower bound on the number of distinct statement texts the calls above produce, so
    // a silently skipped call shows up here.
    EXPECT_GE(trace.Statements.size(), 19u);
    for (const auto& [text, prepared] : trace.Statements) {
        SCOPED_TRACE(text);
        // The driver names its placeholders ":0", ":1", ...
        const std::string bare =
            QString::fromStdString(text).remove(QRegularExpression(QStringLiteral(":\\d+"))).toStdString();
        // Placeholders were stripped first because a name such as ":13" would otherwise match the
        // value "13". Any numeric argument or marker string left in the text means a value was
        // written into the SQL.
        for (const char* value : {"marker", "45678", "4242", "5151", "7373", "9191", "37", "13"})
            EXPECT_EQ(bare.find(value), std::string::npos) << value;
        // Each text must have run through exactly one prepared statement across both rounds.
        EXPECT_EQ(prepared.size(), 1u);
    }
}
