#include "AccountStore.h"
#include "standin/store/LoginKey.h"
#include "SqlRows.h"

#include "engine/crypto/Md5.h"
#include "platform/AnsiText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

namespace {

// Logins are compared without regard to case: stored folded beside the spelling.
[[noreturn]] void Fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

// A value that is not an array gives an empty list; items that are not strings become empty
// strings.
QStringList ToStringList(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& item : v.toArray())
        out << item.toString();
    return out;
}

}  // namespace

// The UUID in the connection name lets two stores live in one process without sharing Qt's named
// connection. Fail throws, so a store whose database cannot open is never built.
TAccountStore::TAccountStore(const QString& databaseFile)
    : fConnection(QStringLiteral("qxstandin-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fConnection);
    db.setDatabaseName(databaseFile);
    if (!db.open())
        Fail(QStringLiteral("cannot open the account database %1: %2").arg(databaseFile, db.lastError().text()));
    // IF NOT EXISTS keeps data when an existing file is reopened. A seq declared INTEGER PRIMARY
    // KEY is SQLite's rowid, and it grows with each insert, which is what the ORDER BY seq reads
    // rely on. UNIQUE(owner, friend) makes a repeated friend pair replace the old row. Team
    // managers are stored as one newline-joined text.
    const char* schema[] = {
        "CREATE TABLE IF NOT EXISTS accounts (key TEXT PRIMARY KEY, login TEXT, digest TEXT, name TEXT,"
        " watchword TEXT, branch TEXT, result INTEGER, message TEXT)",
        "CREATE TABLE IF NOT EXISTS friends (owner TEXT, friend TEXT, login TEXT, grp TEXT, seq INTEGER PRIMARY KEY,"
        " UNIQUE(owner, friend))",
        "CREATE INDEX IF NOT EXISTS friends_by_friend ON friends(friend)",
        "CREATE TABLE IF NOT EXISTS groups_ (owner TEXT, id TEXT, name TEXT, seq INTEGER PRIMARY KEY)",
        "CREATE TABLE IF NOT EXISTS departments (id TEXT PRIMARY KEY, parent TEXT, name TEXT, seq INTEGER)",
        "CREATE TABLE IF NOT EXISTS teams (id INTEGER PRIMARY KEY, caption TEXT, creator TEXT, callboard TEXT,"
        " intro TEXT, validate INTEGER, managers TEXT)",
        "CREATE TABLE IF NOT EXISTS team_members (team INTEGER, member TEXT, login TEXT, seq INTEGER PRIMARY KEY)",
        "CREATE TABLE IF NOT EXISTS blacklist (owner TEXT, login TEXT, seq INTEGER PRIMARY KEY)",
        "CREATE TABLE IF NOT EXISTS team_creation_denied (key TEXT PRIMARY KEY)",
        "CREATE TABLE IF NOT EXISTS member_types (key TEXT PRIMARY KEY, type TEXT)",
    };
    for (const char* sql : schema)
        Exec(QString::fromLatin1(sql));
}

TAccountStore::~TAccountStore()
{
    {
        QSqlDatabase db = QSqlDatabase::database(fConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(fConnection);
}

// MD5 of the password's ToAnsi bytes, as hex text.
QString TAccountStore::PasswordDigest(const QString& plainPassword) { return Md5Hex(ToAnsi(plainPassword)); }

// A column count of 0 discards any result rows.
void TAccountStore::Exec(const QString& sql, const QVariantList& binds) const { SqlRows(fConnection, sql, binds, 0); }

QVariantList TAccountStore::Rows(const QString& sql, const QVariantList& binds, int columns) const
{
    return SqlRows(fConnection, sql, binds, columns);
}

// A transaction for SeedJson; the return values of transaction and commit are not checked.
void TAccountStore::BeginBatch() { QSqlDatabase::database(fConnection).transaction(); }
void TAccountStore::EndBatch() { QSqlDatabase::database(fConnection).commit(); }

void TAccountStore::AddAccount(const Account& a, const QString& plainPassword)
{
    // When the plain password is empty, a.PasswordDigest is stored as given instead of hashing.
    const QString digest = plainPassword.isEmpty() ? a.PasswordDigest : PasswordDigest(plainPassword);
    // Replaces by LoginKey, so adding a login again overwrites every field of it, including a
    // seeded account redefined by --account.
    Exec(QStringLiteral("INSERT OR REPLACE INTO accounts VALUES (?,?,?,?,?,?,?,?)"),
         {LoginKey(a.Login), a.Login, digest, a.DisplayName, a.Watchword, a.BranchID, a.ForcedResult, a.ResultMessage});
}

void TAccountStore::AddFriend(const QString& owner, const QString& login, const QString& groupID)
{
    // A replaced pair gets a new seq, which moves that friend to the end of Friends' order.
    Exec(QStringLiteral("INSERT OR REPLACE INTO friends (owner, friend, login, grp) VALUES (?,?,?,?)"),
         {LoginKey(owner), LoginKey(login), login, groupID});
}

void TAccountStore::AddGroup(const QString& owner, const QString& id, const QString& name)
{
    // A plain insert, so the same id added twice gives two groups.
    Exec(QStringLiteral("INSERT INTO groups_ (owner, id, name) VALUES (?,?,?)"), {LoginKey(owner), id, name});
}

void TAccountStore::AddDepartment(const Department& d)
{
    // seq is the row count at insert time, so a fresh table gives 0, then 1, then 2 in the order
    // departments are added.
    Exec(QStringLiteral("INSERT OR REPLACE INTO departments VALUES (?,?,?,(SELECT COUNT(*) FROM departments))"),
         {d.ID, d.ParentID, d.Name});
}

void TAccountStore::AddTeam(const Team& t)
{
    Exec(QStringLiteral("INSERT OR REPLACE INTO teams VALUES (?,?,?,?,?,?,?)"),
         {t.ID, t.Caption, t.Creator, t.CallBoard, t.Intro, int(t.Validate), t.Managers.join(QLatin1Char('\n'))});
    // Members are deleted and inserted again in list order, so their seq follows the latest
    // Members list.
    Exec(QStringLiteral("DELETE FROM team_members WHERE team = ?"), {t.ID});
    for (const QString& m : t.Members)
        Exec(QStringLiteral("INSERT INTO team_members (team, member, login) VALUES (?,?,?)"), {t.ID, LoginKey(m), m});
}

void TAccountStore::AddToBlacklist(const QString& owner, const QString& login)
{
    // The owner is keyed; the blocked login is kept as written and duplicates are not merged.
    Exec(QStringLiteral("INSERT INTO blacklist (owner, login) VALUES (?,?)"), {LoginKey(owner), login});
}

void TAccountStore::SetCanCreateTeams(const QString& login, bool allowed)
{
    // A row in the table means denied. A login with no row, even one with no account, may create
    // teams.
    if (allowed)
        Exec(QStringLiteral("DELETE FROM team_creation_denied WHERE key = ?"), {LoginKey(login)});
    else
        Exec(QStringLiteral("INSERT OR IGNORE INTO team_creation_denied (key) VALUES (?)"), {LoginKey(login)});
}

bool TAccountStore::CanCreateTeams(const QString& login) const
{
    return Rows(QStringLiteral("SELECT key FROM team_creation_denied WHERE key = ?"), {LoginKey(login)}, 1).isEmpty();
}

void TAccountStore::SetMemberType(const QString& login, const QString& type)
{
    // Empty text deletes the row, so MemberType then returns empty text.
    if (type.isEmpty())
        Exec(QStringLiteral("DELETE FROM member_types WHERE key = ?"), {LoginKey(login)});
    else
        Exec(QStringLiteral("INSERT OR REPLACE INTO member_types (key, type) VALUES (?, ?)"), {LoginKey(login), type});
}

QString TAccountStore::MemberType(const QString& login) const
{
    const QVariantList r = Rows(QStringLiteral("SELECT type FROM member_types WHERE key = ?"), {LoginKey(login)}, 1);
    return r.isEmpty() ? QString() : r[0].toString();
}

std::optional<TAccountStore::Account> TAccountStore::FindAccount(const QString& login) const
{
    // Seven columns come back flat, as r[0] to r[6], for the single matching row.
    const QVariantList r = Rows(
        QStringLiteral("SELECT login, digest, name, watchword, branch, result, message FROM accounts WHERE key = ?"),
        {LoginKey(login)}, 7);
    if (r.isEmpty())
        return std::nullopt;
    Account a;
    a.Login = r[0].toString();
    a.PasswordDigest = r[1].toString();
    a.DisplayName = r[2].toString();
    a.Watchword = r[3].toString();
    a.BranchID = r[4].toString();
    a.ForcedResult = r[5].toInt();
    a.ResultMessage = r[6].toString();
    return a;
}

std::vector<TAccountStore::Friend> TAccountStore::Friends(const QString& owner) const
{
    // The LEFT JOIN keeps friends with no account. Their name falls back to the stored login, and
    // the NULL watchword and branch become empty text.
    const QVariantList r = Rows(QStringLiteral("SELECT f.login, f.grp, COALESCE(a.name, f.login), a.watchword, a.branch"
                                               " FROM friends f LEFT JOIN accounts a ON a.key = f.friend"
                                               " WHERE f.owner = ? ORDER BY f.seq"),
                                {LoginKey(owner)}, 5);
    std::vector<Friend> out;
    // Five values per row, so a result of 15 values is 3 friends.
    out.reserve(size_t(r.size() / 5));
    for (qsizetype i = 0; i < r.size(); i += 5)
        out.push_back({r[i].toString(), r[i + 1].toString(), r[i + 2].toString(), r[i + 3].toString(),
                       r[i + 4].toString()});
    return out;
}

QStringList TAccountStore::FriendOf(const QString& login) const
{
    // The inner join returns only owners that have an account, spelled as in accounts.
    const QVariantList r = Rows(
        QStringLiteral("SELECT a.login FROM friends f JOIN accounts a ON a.key = f.owner WHERE f.friend = ?"),
        {LoginKey(login)}, 1);
    QStringList out;
    for (const QVariant& v : r)
        out << v.toString();
    return out;
}

std::vector<TAccountStore::Group> TAccountStore::Groups(const QString& owner) const
{
    const QVariantList r =
        Rows(QStringLiteral("SELECT id, name FROM groups_ WHERE owner = ? ORDER BY seq"), {LoginKey(owner)}, 2);
    std::vector<Group> out;
    for (qsizetype i = 0; i < r.size(); i += 2)
        out.push_back({r[i].toString(), r[i + 1].toString()});
    return out;
}

std::vector<TAccountStore::Department> TAccountStore::Departments() const
{
    const QVariantList r = Rows(QStringLiteral("SELECT id, parent, name FROM departments ORDER BY seq"), {}, 3);
    std::vector<Department> out;
    for (qsizetype i = 0; i < r.size(); i += 3)
        out.push_back({r[i].toString(), r[i + 1].toString(), r[i + 2].toString()});
    return out;
}

std::vector<int32_t> TAccountStore::TeamsOf(const QString& login) const
{
    // DISTINCT because team_members has no uniqueness: a member listed twice in one team gives its
    // id once.
    const QVariantList r =
        Rows(QStringLiteral("SELECT DISTINCT team FROM team_members WHERE member = ? ORDER BY team"), {LoginKey(login)}, 1);
    std::vector<int32_t> out;
    for (const QVariant& v : r)
        out.push_back(v.toInt());
    return out;
}

std::optional<TAccountStore::Team> TAccountStore::FindTeam(int32_t id) const
{
    const QVariantList r = Rows(
        QStringLiteral("SELECT caption, creator, callboard, intro, validate, managers FROM teams WHERE id = ?"), {id}, 6);
    if (r.isEmpty())
        return std::nullopt;
    Team t;
    t.ID = id;
    t.Caption = r[0].toString();
    t.Creator = r[1].toString();
    t.CallBoard = r[2].toString();
    t.Intro = r[3].toString();
    t.Validate = uint8_t(r[4].toInt());
    // SkipEmptyParts makes an empty managers text an empty list rather than one blank entry.
    t.Managers = r[5].toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Members come back in seq order, which is the list order of the last AddTeam.
    for (const QVariant& v : Rows(QStringLiteral("SELECT login FROM team_members WHERE team = ? ORDER BY seq"), {id}, 1))
        t.Members << v.toString();
    return t;
}

QStringList TAccountStore::Blacklist(const QString& owner) const
{
    QStringList out;
    for (const QVariant& v :
         Rows(QStringLiteral("SELECT login FROM blacklist WHERE owner = ? ORDER BY seq"), {LoginKey(owner)}, 1))
        out << v.toString();
    return out;
}

void TAccountStore::SeedFile(const QString& fileName)
{
    QFile f(fileName);
    // main catches this and exits with code 2.
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read the seed file %1: %2").arg(fileName, f.errorString()));
    SeedJson(f.readAll());
}

void TAccountStore::SeedJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject())
        Fail(QStringLiteral("the seed is not a JSON object: %1").arg(error.errorString()));
    const QJsonObject root = doc.object();
    // The whole seed is one transaction. Accounts go first, then groups, friends, departments,
    // teams and blacklist.
    BeginBatch();
    try {
        for (const QJsonValue& v : root.value(QStringLiteral("accounts")).toArray()) {
            const QJsonObject o = v.toObject();
            Account a;
            a.Login = o.value(QStringLiteral("login")).toString();
            if (a.Login.isEmpty())
                Fail(QStringLiteral("an account of the seed has no login"));
            // A missing name falls back to the login.
            a.DisplayName = o.value(QStringLiteral("name")).toString(a.Login);
            a.Watchword = o.value(QStringLiteral("watchword")).toString();
            a.BranchID = o.value(QStringLiteral("branch")).toString();
            a.ForcedResult = o.value(QStringLiteral("result")).toInt(0);
            a.ResultMessage = o.value(QStringLiteral("message")).toString();
            AddAccount(a, o.value(QStringLiteral("password")).toString());
            // createTeams defaults to true; only an explicit false writes a denial.
            if (!o.value(QStringLiteral("createTeams")).toBool(true))
                SetCanCreateTeams(a.Login, false);
            // Written as a number or as text; both mean the same class.
            const QJsonValue memberType = o.value(QStringLiteral("memberType"));
            // A number such as 3 is stored as the text "3", the same as "3" written as a string.
            if (memberType.isDouble())
                SetMemberType(a.Login, QString::number(memberType.toInt()));
            else if (memberType.isString())
                SetMemberType(a.Login, memberType.toString());
        }
        for (const QJsonValue& v : root.value(QStringLiteral("groups")).toArray()) {
            const QJsonObject o = v.toObject();
            AddGroup(o.value(QStringLiteral("owner")).toString(), o.value(QStringLiteral("id")).toString(),
                     o.value(QStringLiteral("name")).toString());
        }
        for (const QJsonValue& v : root.value(QStringLiteral("friends")).toArray()) {
            const QJsonObject o = v.toObject();
            AddFriend(o.value(QStringLiteral("owner")).toString(), o.value(QStringLiteral("friend")).toString(),
                      o.value(QStringLiteral("group")).toString());
        }
        for (const QJsonValue& v : root.value(QStringLiteral("departments")).toArray()) {
            const QJsonObject o = v.toObject();
            AddDepartment({o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("parent")).toString(),
                           o.value(QStringLiteral("name")).toString()});
        }
        for (const QJsonValue& v : root.value(QStringLiteral("teams")).toArray()) {
            const QJsonObject o = v.toObject();
            Team t;
            // A missing id reads as 0.
            t.ID = o.value(QStringLiteral("id")).toInt();
            t.Caption = o.value(QStringLiteral("caption")).toString();
            t.Creator = o.value(QStringLiteral("creator")).toString();
            t.CallBoard = o.value(QStringLiteral("callboard")).toString();
            t.Intro = o.value(QStringLiteral("intro")).toString();
            t.Validate = uint8_t(o.value(QStringLiteral("validate")).toInt());
            t.Managers = ToStringList(o.value(QStringLiteral("managers")));
            t.Members = ToStringList(o.value(QStringLiteral("members")));
            AddTeam(t);
        }
        for (const QJsonValue& v : root.value(QStringLiteral("blacklist")).toArray()) {
            const QJsonObject o = v.toObject();
            AddToBlacklist(o.value(QStringLiteral("owner")).toString(), o.value(QStringLiteral("login")).toString());
        }
    } catch (...) {
        // Rolls back everything seeded so far, then rethrows so the caller reports the failure.
        QSqlDatabase::database(fConnection).rollback();
        throw;
    }
    EndBatch();
}
