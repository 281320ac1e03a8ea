/*
 * Keeps offline files in a SQLite database of its own, with one row per file in offline_files and
 * one row per (file, receiver) pair in offline_receivers. Add writes both inside a transaction.
 * WaitingFor and IsWaitingFor read the pairs, and MarkDone deletes one pair and reports whether
 * any remain, so the caller knows when Remove may drop the file. Every statement goes through
 * SqlRows on the connection named in fConnection, which is the one the constructor opened.
 */
#include "OfflineFileStore.h"
#include "SqlRows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <stdexcept>

namespace {

// Each failure to open or write becomes a std::runtime_error carrying the message.
[[noreturn]] void Fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Logins compare without regard to case.
// Stored rows carry the login lowered, as they always have.
QString LoweredLogin(const QString& login) { return login.toLower(); }

}  // namespace

// QtSql connection names are shared across the whole process, so a fresh UUID in the name lets
// several stores, each on its own file, exist side by side.
TOfflineFileStore::TOfflineFileStore(const QString& databaseFile)
    : fConnection(QStringLiteral("qxoffline-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fConnection);
    db.setDatabaseName(databaseFile);
    if (!db.open())
        Fail(QStringLiteral("cannot open %1: %2").arg(databaseFile, db.lastError().text()));
    // IF NOT EXISTS lets an existing file keep its rows. Receiver pairs form the primary key, so a
    // login is listed at most once per file.
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_files (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "sender TEXT, name TEXT, size INTEGER, path TEXT)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_receivers (file_id INTEGER, login_key TEXT, "
                        "PRIMARY KEY (file_id, login_key))"));
}

TOfflineFileStore::~TOfflineFileStore()
{
    {
        // The handle lives in an inner scope so that no QSqlDatabase copy is left when
        // removeDatabase runs; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(fConnection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(fConnection);
}

// With zero columns SqlRows runs the statement but reads no rows.
void TOfflineFileStore::Exec(const QString& sql, const QVariantList& binds) const { Rows(sql, binds, 0); }

QVariantList TOfflineFileStore::Rows(const QString& sql, const QVariantList& binds, int columns) const
{
    return SqlRows(fConnection, sql, binds, columns);
}

int32_t TOfflineFileStore::Add(const QString& sender, const QString& name, int64_t size, const QString& path,
                               const QStringList& receivers)
{
    QSqlDatabase db = QSqlDatabase::database(fConnection);
    // The receiver inserts below go through the same named connection, so they join this
    // transaction and are committed together with the file row.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO offline_files (sender, name, size, path) VALUES (?,?,?,?)"));
    q.addBindValue(sender);
    q.addBindValue(name);
    q.addBindValue(qint64(size));
    q.addBindValue(path);
    if (!q.exec()) {
        db.rollback();
        Fail(QStringLiteral("cannot record %1: %2").arg(name, q.lastError().text()));
    }
    // This is the AUTOINCREMENT id SQLite just assigned to the file row.
    const int32_t id = q.lastInsertId().toInt();
    for (const QString& r : receivers)
        Exec(QStringLiteral("INSERT OR IGNORE INTO offline_receivers VALUES (?,?)"), {id, LoweredLogin(r)});
    db.commit();
    return id;
}

// Reads the five values at at..at+4, in the column order of the SELECTs below: id, sender, name,
// size, path.
TOfflineFileStore::File TOfflineFileStore::FromRow(const QVariantList& rows, int at)
{
    File f;
    f.ID = rows[at].toInt();
    f.Sender = rows[at + 1].toString();
    f.Name = rows[at + 2].toString();
    f.Size = rows[at + 3].toLongLong();
    f.Path = rows[at + 4].toString();
    return f;
}

std::optional<TOfflineFileStore::File> TOfflineFileStore::Find(int32_t id) const
{
    const QVariantList rows =
        Rows(QStringLiteral("SELECT id, sender, name, size, path FROM offline_files WHERE id = ?"), {id}, 5);
    if (rows.isEmpty())
        return std::nullopt;
    return FromRow(rows, 0);
}

std::vector<TOfflineFileStore::File> TOfflineFileStore::WaitingFor(const QString& login) const
{
    const QVariantList rows = Rows(QStringLiteral("SELECT f.id, f.sender, f.name, f.size, f.path FROM offline_files f "
                                                  "JOIN offline_receivers r ON r.file_id = f.id "
                                                  "WHERE r.login_key = ? ORDER BY f.id"),
                                   {LoweredLogin(login)}, 5);
    std::vector<File> out;
    // Rows is flat, with five values per file, so ten values give files starting at 0 and 5.
    for (int i = 0; i + 4 < rows.size(); i += 5)
        out.push_back(FromRow(rows, i));
    return out;
}

bool TOfflineFileStore::IsWaitingFor(int32_t id, const QString& login) const
{
    return !Rows(QStringLiteral("SELECT 1 FROM offline_receivers WHERE file_id = ? AND login_key = ?"), {id, LoweredLogin(login)}, 1)
                .isEmpty();
}

bool TOfflineFileStore::MarkDone(int32_t id, const QString& login)
{
    Exec(QStringLiteral("DELETE FROM offline_receivers WHERE file_id = ? AND login_key = ?"), {id, LoweredLogin(login)});
    // The count is taken after the delete, so an id with no receiver rows left gives true,
    // including an id that was never added.
    return Rows(QStringLiteral("SELECT 1 FROM offline_receivers WHERE file_id = ?"), {id}, 1).isEmpty();
}

void TOfflineFileStore::Remove(int32_t id)
{
    // Receiver pairs go first, then the file row; the file on disk at Path is not touched here.
    Exec(QStringLiteral("DELETE FROM offline_receivers WHERE file_id = ?"), {id});
    Exec(QStringLiteral("DELETE FROM offline_files WHERE id = ?"), {id});
}

int TOfflineFileStore::Count() const
{
    const QVariantList rows = Rows(QStringLiteral("SELECT COUNT(*) FROM offline_files"), {}, 1);
    // COUNT(*) yields one row even on an empty table, so the empty check only guards the list
    // access.
    return rows.isEmpty() ? 0 : rows[0].toInt();
}
