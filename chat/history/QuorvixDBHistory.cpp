/*
 * Stores one user's chat and system messages in a SQLite file and reads them back in pages, with
 * message texts enciphered under a key derived from the current login. Every statement goes
 * through Run, which keeps one prepared query per statement text in fPrepared, and every failure
 * is raised by Fail as an EHistoryError classified Damaged, NoSpace or Other. Inserts go through
 * Write: when the file cannot take a row, the row is appended to the TUnsavedRows queue beside the
 * file and replayed, in order and in one transaction, on the next write, read or open. Trouble
 * reports why rows wait, and for a damaged file StartAgain sets it aside and starts a new copy of
 * the template. Close must clear fPrepared before the connection closes, and reads call RefreshKey
 * before deciphering.
 */
#include "chat/history/QuorvixDBHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <algorithm>
#include <atomic>

#include "engine/core/QuorvixClient.h"
#include "engine/crypto/DesCipher.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/DayTime.h"
#include "platform/FileSetAside.h"
#include "platform/Logs.h"
#include "platform/UserNotice.h"

namespace {

// GetRecentContacts scans at most this many newest one-to-one rows, and stops early once
// kRecentContactCount distinct partners are found.
constexpr int kRecentContactRows = 1000;
constexpr int kRecentContactCount = 20;

// A null QString would bind as NULL; stored texts are never NULL.
QVariant Text(const QString& s)
{
    // A bound NULL would also make a comparison such as Sender=? match no row, so empty and null
    // texts are stored and matched alike.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Finds each column's position by name once per result set, so the readers work on SELECT *
// whatever the column order in the table; a missing column gives index -1, whose values read back
// as invalid and convert to 0 or empty.
struct MessageColumns {
    int ID, TeamID, Sender, Receiver, SendDateTime, Font, Message;
    explicit MessageColumns(const QSqlRecord& r)
        : ID(r.indexOf(QStringLiteral("ID"))), TeamID(r.indexOf(QStringLiteral("TeamID"))),
          Sender(r.indexOf(QStringLiteral("Sender"))), Receiver(r.indexOf(QStringLiteral("Receiver"))),
          SendDateTime(r.indexOf(QStringLiteral("SendDateTime"))), Font(r.indexOf(QStringLiteral("Font"))),
          Message(r.indexOf(QStringLiteral("Message")))
    {
    }
};

// Pre-incremented for each store, so the first store's connection is named QuorvixDBHistory-1, the
// next QuorvixDBHistory-2, and no two stores share a named connection.
std::atomic<int> gConnectionCount{0};

// Told once while rows cannot go in for a cause other than a full disk.
const QString UnsavedKey = QStringLiteral("history-unsaved");

}  // namespace

// Example: TeamID -1, A "Bob", B "alice": min of the lowered pair is "alice" and max is "bob", so
// rows alice→Bob and BOB→alice both match, while alice→carol does not.
TSqlStatement TQuorvixDBHistory::ConversationWhere(int TeamID, const QString& A, const QString& B)
{
    // TeamID=? is kept for one-to-one conversations too, so these rows match only when they were
    // stored with exactly the TeamID passed here.
    TSqlStatement w{QStringLiteral("TeamID=?"), {TeamID}};
    if (TeamID <= 0) {
        // Sender A and Receiver B or the other way round, as the pair of
        // logins folded like NOCASE, smaller first: one range of the pair
        // index holds both directions in ID order.
        w.Text += QStringLiteral(" AND min(lower(Sender),lower(Receiver))=min(lower(?),lower(?))"
                                 " AND max(lower(Sender),lower(Receiver))=max(lower(?),lower(?))");
        // Four placeholders follow TeamID, and the order A, B, A, B matches min(...) first and
        // then max(...).
        w.Bindings << Text(A) << Text(B) << Text(A) << Text(B);
    }
    return w;
}

// Only registers the named connection; nothing is opened until Open or OpenOrStartAgain.
TQuorvixDBHistory::TQuorvixDBHistory(std::function<QString()> currentLogin)
    : fCurrentLogin(std::move(currentLogin)),
      fConnectionName(QStringLiteral("QuorvixDBHistory-%1").arg(++gConnectionCount))
{
    fConnection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fConnectionName);
}

// The lambda captures client by reference, so the client must outlive this store; the login is
// asked for again each time the key is refreshed.
TQuorvixDBHistory::TQuorvixDBHistory(const TQuorvixClient& client)
    : TQuorvixDBHistory([&client] { return client.LoginedUserName(); })
{
}

// fConnection is reset before removeDatabase because Qt warns and leaves the connection registered
// while a QSqlDatabase copy of it is still held.
TQuorvixDBHistory::~TQuorvixDBHistory()
{
    Close();
    fConnection = QSqlDatabase();
    QSqlDatabase::removeDatabase(fConnectionName);
}

bool TQuorvixDBHistory::IsOpen() const
{
    return fConnection.isOpen();
}

// Upper-casing first makes "bob" and "BOB" give the same key; right(8) keeps the last 8 characters
// of the hex digest.
QString TQuorvixDBHistory::HistoryKeyOf(const QString& login)
{
    return StringMD5Hex(login.toUpper()).right(8);
}

// Called at open and before each read, so rows read after the engine's login changes are
// deciphered with the new login's key.
void TQuorvixDBHistory::RefreshKey()
{
    fHistoryKey = HistoryKeyOf(fCurrentLogin ? fCurrentLogin() : QString());
}

// The cached queries are owned only by fPrepared, so clearing it destroys them before the
// connection they were prepared on closes.
void TQuorvixDBHistory::Close()
{
    // Statements belong to the connection they were prepared on.
    fPrepared.clear();
    if (fConnection.isOpen())
        fConnection.close();
}

// Always throws, naming the file with native separators; both overloads are declared noreturn, so
// callers need no code after a Fail.
void TQuorvixDBHistory::Fail(const QString& what, const QString& detail, EHistoryError::TKind kind) const
{
    throw EHistoryError(QStringLiteral("消息记录文件“%1”%2：%3").arg(QDir::toNativeSeparators(fDatabaseFile), what, detail),
                        kind);
}

// Example: extended code 266 & 0xff gives 10 (IoErr), so the error counts as NoSpace; a native
// code that is empty or not a number leaves known false and the kind Other.
void TQuorvixDBHistory::Fail(const QString& what, const QSqlError& error) const
{
    // SQLite's primary result codes (the low byte of an extended one).
    enum { IoErr = 10, Corrupt = 11, CantOpen = 14, Full = 13, NotADb = 26 };
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known) & 0xff;
    EHistoryError::TKind kind = EHistoryError::Other;
    // A journal or shared-memory file that cannot be made on a full disk is no damage:
    // the whole file must not be set aside for it.
    if (known && code == CantOpen)
        kind = NoSpaceLeftAt(fDatabaseFile) ? EHistoryError::NoSpace : EHistoryError::Damaged;
    else if (known && (code == Corrupt || code == NotADb))
        kind = EHistoryError::Damaged;
    else if (known && (code == Full || code == IoErr))
        kind = EHistoryError::NoSpace;
    Fail(what, error.text(), kind);
}

// The queue's path comes from the database file name; reopening for the same file keeps the queue
// already open. Failure to open it is only logged, so opening the database still goes ahead.
void TQuorvixDBHistory::OpenQueue(const QString& fileName)
{
    const QString queue = TUnsavedRows::FileOf(fileName);
    if (fUnsaved.IsOpen() && QFileInfo(fUnsaved.FileName()) == QFileInfo(queue))
        return;
    QString why;
    if (!fUnsaved.Open(queue, &why))
        AppendLog(QStringLiteral("消息记录暂存文件打不开，写不进的消息将无法暂存：%1").arg(why), fLogFolder);
}

// fDatabaseFile is set before the connection opens, so error texts and the later retries in Write
// name this file even when opening fails; any failure after the connection is open closes it
// again, leaving IsOpen false.
void TQuorvixDBHistory::Open(const QString& fileName)
{
    Close();
    // The queue first: rows for a file that does not open still have a place.
    OpenQueue(fileName);
    fDatabaseFile = fileName;
    // mode=rw: a missing file is an error, never a new empty history.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=rw"));
    // URI mode is needed for the mode=rw query to take effect; the busy timeout waits up to 1000
    // ms for a lock held by another connection instead of failing at once.
    fConnection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=1000"));
    fConnection.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    if (!fConnection.open())
        Fail(QStringLiteral("无法打开"), fConnection.lastError());
    try {
        // Exactly 2 means both tables exist, since each table name appears once in sqlite_master.
        const int tables = Count({QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                                                 "name IN ('Messages','SystemMessages')"),
                                  {}});
        if (tables != 2)
            Fail(QStringLiteral("不是消息记录文件"), QStringLiteral("缺少 Messages 或 SystemMessages 表"),
                 EHistoryError::Damaged);
        // Damaged pages are found now, before the first message is written into them.
        QSqlQuery& check = Run({QStringLiteral("PRAGMA quick_check(1)"), {}});
        const QString verdict = check.next() ? check.value(0).toString() : QString();
        // Finishing releases the read before the next statement runs on this connection.
        check.finish();
        if (verdict != QLatin1String("ok"))
            Fail(QStringLiteral("已损坏"), verdict, EHistoryError::Damaged);
        // WAL with normal syncing: a program crash loses no committed message.
        Execute({QStringLiteral("PRAGMA journal_mode=WAL"), {}});
        Execute({QStringLiteral("PRAGMA synchronous=NORMAL"), {}});
    } catch (...) {
        Close();
        throw;
    }
    // The key is needed before CatchUp replays queued rows; replay failures are handled by
    // RetryPendingRows through Trouble, so they do not propagate out of Open.
    RefreshKey();
    CatchUp();
}

// fileName refers to fDatabaseFile itself. SetFileAsideAndTell returns the set-aside path, or an
// empty one with the reason in why; failed journal renames are ignored.
void TQuorvixDBHistory::SetAsideAndStartNew()
{
    const QString& fileName = fDatabaseFile;
    QString why;
    if (QFileInfo::exists(fileName)) {
        const QString aside =
            SetFileAsideAndTell(fileName, QStringLiteral("已新建消息记录文件，以后的消息照常保存"), &why);
        if (aside.isEmpty())
            Fail(QStringLiteral("已损坏"), why, EHistoryError::Damaged);
        // The journal goes with its file: replayed into the new one it would damage it too.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const QString journal = fileName + QLatin1String(suffix);
            if (QFileInfo(journal).exists())
                QFile::rename(journal, aside + QLatin1String(suffix));
        }
    }
    // QFile::copy refuses to overwrite, so it succeeds only once the old file has been moved away
    // or was missing.
    if (!QFile::copy(fTemplateFile, fileName))
        Fail(QStringLiteral("无法创建"), QStringLiteral("不能复制 %1，请检查磁盘空间和写入权限").arg(fTemplateFile));
    // Only the owner may read or write the new file.
    QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
    Open(fileName);
}

// Only Damaged errors lead to replacement; NoSpace and Other are rethrown with fTemplateFile and
// fDatabaseFile already set, so a later Write tries this same open again.
void TQuorvixDBHistory::OpenOrStartAgain(const QString& fileName, const QString& templateFile)
{
    Close();
    fTemplateFile = templateFile;
    fDatabaseFile = fileName;
    OpenQueue(fileName);
    if (!QFileInfo(fileName).exists()) {
        SetAsideAndStartNew();
        return;
    }
    try {
        Open(fileName);
        return;
    } catch (const EHistoryError& e) {
        if (e.Kind() != EHistoryError::Damaged)
            throw;
        AppendLog(e.Message(), fLogFolder);
    }
    SetAsideAndStartNew();
}

// fStartingAgain stops the loop SetAsideAndStartNew → Open → CatchUp → RetryPendingRows → Trouble
// → StartAgain, which here returns false instead of replacing the new file again. Returns false as
// well when no template or no file is known.
bool TQuorvixDBHistory::StartAgain()
{
    // Once per trouble: a new file that fails too is told, not replaced again and again.
    if (fTemplateFile.isEmpty() || fStartingAgain || fDatabaseFile.isEmpty())
        return false;
    fStartingAgain = true;
    Close();
    bool started = true;
    try {
        SetAsideAndStartNew();
    } catch (const EHistoryError& e) {
        AppendLog(e.Message(), fLogFolder);
        started = false;
    }
    fStartingAgain = false;
    return started;
}

namespace {

QString HistoryDiskFullText()
{
    return QStringLiteral("磁盘空间不足，聊天记录暂时无法保存。请清理磁盘，空出空间后会自动补存。");
}

}  // namespace

// Every error is logged. NoSpace shows the disk-full notice; Damaged ends quietly only when a new
// file was started, and otherwise falls through to the unsaved notice, as does Other unless the
// disk at the file is full.
void TQuorvixDBHistory::Trouble(const EHistoryError& error)
{
    AppendLog(error.Message(), fLogFolder);
    switch (error.Kind()) {
    case EHistoryError::NoSpace:
        TellDiskFull(HistoryDiskFullText());
        return;
    case EHistoryError::Damaged:
        // The new file takes the rows that wait; the set-aside copy is told.
        if (StartAgain())
            return;
        break;
    case EHistoryError::Other:
        // A file that could not even be opened on a full disk is the disk's fault.
        if (!fDatabaseFile.isEmpty() && NoSpaceLeftAt(fDatabaseFile)) {
            TellDiskFull(HistoryDiskFullText());
            return;
        }
        break;
    }
    NoticeUser(UnsavedKey, QStringLiteral("%1。聊天记录暂时无法保存，收到的消息已暂存，下次登录时补存。").arg(error.Message()));
}

// Success returns quietly and the caller carries on. On failure the user is told (disk full or not
// writable), and then Fail raises, so the row is in neither the file nor the queue, and
// AddMessage's caller gets the exception.
void TQuorvixDBHistory::Keep(const TSqlStatement& statement)
{
    QString why;
    int err = 0;
    if (fUnsaved.Append(statement, &why, &err))
        return;
    const bool full = IsNoSpaceError(err);
    if (full)
        TellDiskFull(QStringLiteral("磁盘空间不足，收到的消息无法保存，也不会向对方确认：对方会重发，或看到发送失败。"
                                    "请清理磁盘。"));
    else
        NoticeUser(UnsavedKey, QStringLiteral("消息记录暂存文件 %1 无法写入（%2）：收到的消息无法保存，也不会向对方确认。"
                                              "请检查安装目录的写入权限。")
                                   .arg(QDir::toNativeSeparators(fUnsaved.FileName()), why));
    Fail(QStringLiteral("无法保存消息"),
         QStringLiteral("暂存文件 %1 也无法写入：%2").arg(QDir::toNativeSeparators(fUnsaved.FileName()), why),
         full ? EHistoryError::NoSpace : EHistoryError::Other);
}

// Returns true with nothing waiting and false when the file is closed. The rows go in in queue
// order within one transaction. After a failure, Trouble may have started a new file whose Open
// already replayed and emptied the queue, hence the IsEmpty check.
bool TQuorvixDBHistory::RetryPendingRows()
{
    if (fUnsaved.IsEmpty())
        return true;
    if (!IsOpen())
        return false;
    try {
        // All or none: a row written twice would show twice.
        if (!fConnection.transaction())
            Fail(QStringLiteral("读写失败"), fConnection.lastError());
        try {
            for (const TSqlStatement& row : fUnsaved.Rows())
                Execute(row);
            if (!fConnection.commit())
                Fail(QStringLiteral("读写失败"), fConnection.lastError());
        } catch (...) {
            // The connection may have been closed during the failure; rollback is attempted only
            // on an open one.
            if (IsOpen())
                fConnection.rollback();
            throw;
        }
    } catch (const EHistoryError& e) {
        Trouble(e);  // a damaged file is replaced, and the new one takes the rows
        return fUnsaved.IsEmpty();
    }
    // Only after the commit is the queue emptied and the disk-full and unsaved notices withdrawn.
    fUnsaved.Clear();
    DiskSpaceIsBack();
    ForgetUserNotice(UnsavedKey);
    return true;
}

// The result is ignored: failures are already reported by RetryPendingRows, and reads go ahead on
// the rows that are in the file.
void TQuorvixDBHistory::CatchUp()
{
    if (!fUnsaved.IsEmpty() && IsOpen())
        RetryPendingRows();
}

// Example: two rows wait and AddMessage arrives; the new row is queued third and all three are
// retried in order, so it never lands ahead of older rows.
void TQuorvixDBHistory::Write(const TSqlStatement& statement)
{
    // A file that did not open at login (a full disk, say) is tried again, so that
    // the rows waiting go in once the fault is over.
    if (!IsOpen() && !fTemplateFile.isEmpty() && !fStartingAgain) {
        // Errors are dropped here: on a closed file, Execute below raises "not open" (kind Other)
        // and the row is queued.
        try {
            OpenOrStartAgain(fDatabaseFile, fTemplateFile);
        } catch (const EHistoryError&) {
        }
    }
    if (fUnsaved.IsEmpty()) {
        try {
            Execute(statement);
            return;
        } catch (const EHistoryError& e) {
            // Queued before Trouble runs, so a new file started by Trouble takes this row too;
            // when Keep itself raises, Trouble is skipped and the exception reaches the caller.
            Keep(statement);
            Trouble(e);
            return;
        }
    }
    // Behind the rows that wait, so the order holds.
    Keep(statement);
    RetryPendingRows();
}

// Prepares each distinct text once and rebinds it positionally on later calls. The returned query
// is the cached one: the caller must finish it before the same text runs again, and the reference
// dies at Close.
QSqlQuery& TQuorvixDBHistory::Run(const TSqlStatement& statement)
{
    if (!fConnection.isOpen())
        Fail(QStringLiteral("未打开"), QStringLiteral("请重新登录后再试"));
    // operator[] inserts a null entry for a new text, so a failed prepare removes it again and the
    // next call prepares afresh.
    std::shared_ptr<QSqlQuery>& q = fPrepared[statement.Text];
    if (!q) {
        auto fresh = std::make_shared<QSqlQuery>(fConnection);
        // Rows are read once, front to back, so the driver need not keep earlier rows.
        fresh->setForwardOnly(true);
        if (!fresh->prepare(statement.Text)) {
            const QSqlError error = fresh->lastError();
            fPrepared.remove(statement.Text);
            Fail(QStringLiteral("读写失败"), error);
        }
        q = fresh;
    }
    QSqlQuery& query = *q;
    for (int i = 0; i < statement.Bindings.size(); ++i)
        query.bindValue(i, statement.Bindings[i]);
    if (!query.exec())
        Fail(QStringLiteral("读写失败"), query.lastError());
    return query;
}

void TQuorvixDBHistory::Execute(const TSqlStatement& statement)
{
    Run(statement).finish();
}

// A result with no row counts as 0.
int TQuorvixDBHistory::Count(const TSqlStatement& statement)
{
    QSqlQuery& q = Run(statement);
    const int n = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return n;
}

// Example: "ab" followed by two zero characters is enciphered as "ab"; text that is empty or only
// zeros is stored as an empty string, which Decipher returns as a null string without deciphering.
QString TQuorvixDBHistory::Encipher(const QString& text) const
{
    // The cipher pads with zero bytes and strips them when reading, so trailing
    // zeros cannot survive anyway; dropping them lets the message be stored.
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isNull())
        --n;
    if (n == 0)
        return QStringLiteral("");
    return EncryptStrToHex(text.left(n), fHistoryKey);
}

// table and id serve only the log line; the key is whatever RefreshKey set last.
QString TQuorvixDBHistory::Decipher(const QString& hex, const char* table, qint64 id) const
{
    if (hex.isEmpty())
        return QString();
    try {
        return DecryptHexToStr(hex, fHistoryKey);
    } catch (const std::exception& e) {
        // One damaged row must not hide the rest of the conversation.
        AppendLog(QStringLiteral("消息记录文件“%1”表 %2 第 %3 条无法解密，显示为空：%4")
                      .arg(QDir::toNativeSeparators(fDatabaseFile), QLatin1String(table), QString::number(id),
                           QString::fromLocal8Bit(e.what())),
                  fLogFolder);
        return QString();
    }
}

// Sender, Receiver and Font stay plain, because ConversationWhere and GetRecentContacts filter on
// them in SQL; only Message is enciphered.
void TQuorvixDBHistory::AddMessage(int TeamID, const QString& Sender, const QString& Receiver, double SendDateTime,
                                   const QString& Font, const QString& Message)
{
    Write({QStringLiteral("INSERT INTO Messages (TeamID,Sender,Receiver,SendDateTime,Font,Message) "
                            "VALUES (?,?,?,?,?,?)"),
             {TeamID, Text(Sender), Text(Receiver), SendDateTime, Text(Font), Encipher(Message)}});
}

void TQuorvixDBHistory::AddSystemMessage(int MessageID, int MessageType, int PositionType, int Left, int Top,
                                         int Width, int Height, const QString& Title, const QString& Content,
                                         const QString& Url, int AutoCloseTime)
{
    // Left is an SQL keyword, so it is quoted, and Top is quoted with it.
    Write({QStringLiteral("INSERT INTO SystemMessages (MessageID,MessageType,PositionType,\"Left\",\"Top\","
                            "Width,Height,Title,Content,Url,AutoCloseTime,SendDateTime) "
                            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
             {MessageID, MessageType, PositionType, Left, Top, Width, Height, Encipher(Title), Encipher(Content),
              Encipher(Url), AutoCloseTime, NowDays()}});
}

// Deletes go straight to Execute, not Write: they are never queued, failures reach the caller, and
// waiting rows stay in the queue.
void TQuorvixDBHistory::DeleteMessage(qint64 ID)
{
    Execute({QStringLiteral("DELETE FROM Messages WHERE ID=?"), {ID}});
}

void TQuorvixDBHistory::DeleteSystemMessage(qint64 ID)
{
    Execute({QStringLiteral("DELETE FROM SystemMessages WHERE ID=?"), {ID}});
}

void TQuorvixDBHistory::DeleteUserMessages(const QString& login)
{
    // Only rows with TeamID -1 are removed, although ConversationWhere treats any TeamID of 0 or
    // less as one-to-one.
    Execute({QStringLiteral("DELETE FROM Messages WHERE TeamID=-1 AND (Sender=? OR Receiver=?)"),
             {Text(login), Text(login)}});
}

void TQuorvixDBHistory::DeleteTeamMessages(int TeamID)
{
    Execute({QStringLiteral("DELETE FROM Messages WHERE TeamID=?"), {TeamID}});
}

void TQuorvixDBHistory::DeleteAllSystemMessages()
{
    Execute({QStringLiteral("DELETE FROM SystemMessages"), {}});
}

// Example: total 95, size 10, pages 10. Page 1 takes LIMIT 10; page 3 skips 20 rows and gives rows
// 21–30; page 10 takes the 5 newest, turned round; page 7 skips the newest 25 and gives rows
// 61–70.
TSqlStatement TQuorvixDBHistory::BuildPageSQL(const TSqlStatement& where, const QString& table, int total,
                                              int pages, int page, int size)
{
    // ReadPage clamps the page before calling, so this empty result only reaches other callers.
    if (size < 1 || page < 1 || page > pages)
        return {};
    const QString& w = where.Text;
    const qint64 n = size;
    const qint64 p = page;
    TSqlStatement s;
    if (page == 1) {
        s.Text = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY ID ASC LIMIT ?").arg(table, w);
        s.Bindings << where.Bindings << n;
    } else if (page <= pages / 2) {
        // Skip the first n*(p-1) rows by their largest ID.
        s.Text = QStringLiteral("SELECT * FROM %1 WHERE ID>(SELECT MAX(ID) FROM (SELECT ID FROM %1 WHERE %2 "
                                "ORDER BY ID ASC LIMIT ?) DERIVEDTB) AND (%2) ORDER BY ID ASC LIMIT ?")
                     .arg(table, w);
        // The where bindings appear twice because %2 appears twice: once in the skipping subquery
        // and once in the outer filter.
        s.Bindings << where.Bindings << n * (p - 1) << where.Bindings << n;
    } else if (page == pages) {
        // The last page, possibly short: the newest rows, turned round.
        s.Text = QStringLiteral("SELECT * FROM (SELECT * FROM %1 WHERE %2 ORDER BY ID DESC LIMIT ?) DERIVEDTB "
                                "ORDER BY ID ASC")
                     .arg(table, w);
        // Rows left for the last page: for 95 rows of 10, 95 − 90 = 5.
        s.Bindings << where.Bindings << qint64(total) - n * (p - 1);
    } else {
        // Later pages: skip the newest total-n*p rows by their smallest ID.
        s.Text = QStringLiteral("SELECT * FROM (SELECT * FROM %1 WHERE ID<(SELECT MIN(ID) FROM (SELECT ID FROM %1 "
                                "WHERE %2 ORDER BY ID DESC LIMIT ?) DERIVEDTB) AND (%2) ORDER BY ID DESC LIMIT ?) "
                                "DERIVEDTB ORDER BY ID ASC")
                     .arg(table, w);
        s.Bindings << where.Bindings << qint64(total) - n * p << where.Bindings << n;
    }
    return s;
}

// Counts first, then fetches one page; an empty match returns all three numbers as 0 without
// running the page query.
template <typename Row, typename ReadRow>
TDBHistorySearchResult<Row> TQuorvixDBHistory::ReadPage(const TSqlStatement& where, const QString& table, int page,
                                                        int pageSize, ReadRow readRow)
{
    TDBHistorySearchResult<Row> result;
    if (pageSize < 1)
        return result;
    const int total = Count({QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where.Text), where.Bindings});
    if (total == 0)
        return result;
    result.TotalCount = total;
    // Rounded up in 64 bits: (95 + 9) / 10 = 10 pages. Page 0 is clamped to 1 and page 50 to 10.
    result.PageCount = int((qint64(total) + pageSize - 1) / pageSize);
    result.CurrentPage = std::clamp(page, 1, result.PageCount);
    QSqlQuery& q = Run(BuildPageSQL(where, table, total, result.PageCount, result.CurrentPage, pageSize));
    readRow(q, result.List);
    q.finish();
    return result;
}

namespace {

// The text is deciphered first so that keyword misses are skipped before the other columns are
// read; a null keyword filters nothing.
template <typename Decipher>
void ReadMessages(QSqlQuery& q, std::vector<TMessageSearchResult>& list, const Decipher& decipher,
                  const QString& keyword = QString())
{
    const MessageColumns c(q.record());
    while (q.next()) {
        TMessageSearchResult m;
        m.ID = q.value(c.ID).toLongLong();
        m.Message = decipher(q.value(c.Message).toString(), m.ID);
        if (!keyword.isNull() && !m.Message.contains(keyword, Qt::CaseSensitive))
            continue;
        m.TeamID = q.value(c.TeamID).toInt();
        m.Sender = q.value(c.Sender).toString();
        m.Receiver = q.value(c.Receiver).toString();
        m.SendDateTime = q.value(c.SendDateTime).toDouble();
        m.Font = q.value(c.Font).toString();
        list.push_back(std::move(m));
    }
}

}  // namespace

// Since is appended to the conversation filter, so it also bounds the count. In the Latest path,
// Latest binds the last placeholder, LIMIT.
TDBHistorySearchResult<TMessageSearchResult> TQuorvixDBHistory::GetMessagesPage(int TeamID, const QString& A,
                                                                                const QString& B, double Since,
                                                                                int Latest, int Page, int PageSize)
{
    RefreshKey();
    CatchUp();
    TSqlStatement where = ConversationWhere(TeamID, A, B);
    where.Text += QStringLiteral(" AND SendDateTime>=?");
    where.Bindings << Since;
    const auto decipher = [this](const QString& hex, qint64 id) { return Decipher(hex, "Messages", id); };
    const auto read = [&](QSqlQuery& q, std::vector<TMessageSearchResult>& list) { ReadMessages(q, list, decipher); };
    if (Latest >= 1) {
        TDBHistorySearchResult<TMessageSearchResult> result;
        QSqlQuery& q = Run({QStringLiteral("SELECT * FROM Messages WHERE %1 ORDER BY ID DESC LIMIT ?").arg(where.Text),
                            where.Bindings + QVariantList{Latest}});
        read(q, result.List);
        q.finish();
        return result;
    }
    // Page and PageSize are used only here; PageSize below 1 yields an empty result.
    return ReadPage<TMessageSearchResult>(where, QStringLiteral("Messages"), Page, PageSize, read);
}

TDBHistorySearchResult<TSystemMessageSearchResult> TQuorvixDBHistory::GetSystemMessagesPage(int Page, int PageSize,
                                                                                            double Since)
{
    RefreshKey();
    CatchUp();
    // Column positions are looked up once per page; each of the three texts is deciphered on its
    // own, so one damaged text leaves the others readable.
    const auto read = [this](QSqlQuery& q, std::vector<TSystemMessageSearchResult>& list) {
        const QSqlRecord r = q.record();
        const int iID = r.indexOf(QStringLiteral("ID")), iMessageID = r.indexOf(QStringLiteral("MessageID")),
                  iType = r.indexOf(QStringLiteral("MessageType")),
                  iPosition = r.indexOf(QStringLiteral("PositionType")), iLeft = r.indexOf(QStringLiteral("Left")),
                  iTop = r.indexOf(QStringLiteral("Top")), iWidth = r.indexOf(QStringLiteral("Width")),
                  iHeight = r.indexOf(QStringLiteral("Height")), iTitle = r.indexOf(QStringLiteral("Title")),
                  iContent = r.indexOf(QStringLiteral("Content")), iUrl = r.indexOf(QStringLiteral("Url")),
                  iClose = r.indexOf(QStringLiteral("AutoCloseTime")),
                  iTime = r.indexOf(QStringLiteral("SendDateTime"));
        while (q.next()) {
            TSystemMessageSearchResult m;
            m.ID = q.value(iID).toLongLong();
            m.MessageID = q.value(iMessageID).toInt();
            m.MessageType = std::uint8_t(q.value(iType).toInt());
            m.PositionType = std::uint8_t(q.value(iPosition).toInt());
            m.Left = q.value(iLeft).toInt();
            m.Top = q.value(iTop).toInt();
            m.Width = q.value(iWidth).toInt();
            m.Height = q.value(iHeight).toInt();
            m.Title = Decipher(q.value(iTitle).toString(), "SystemMessages", m.ID);
            m.Content = Decipher(q.value(iContent).toString(), "SystemMessages", m.ID);
            m.Url = Decipher(q.value(iUrl).toString(), "SystemMessages", m.ID);
            m.AutoCloseTime = q.value(iClose).toInt();
            m.SendDateTime = q.value(iTime).toDouble();
            list.push_back(std::move(m));
        }
    };
    // Since is compared with SendDateTime, the time the row was written by AddSystemMessage.
    return ReadPage<TSystemMessageSearchResult>({QStringLiteral("SendDateTime>=?"), {Since}},
                                                QStringLiteral("SystemMessages"), Page, PageSize, read);
}

// Cost grows with the size of the scope, since every row is deciphered; the result is unpaged, in
// ascending ID order.
std::vector<TMessageSearchResult> TQuorvixDBHistory::SearchMessages(int TeamID, const QString& A, const QString& B,
                                                                    bool All, const QString& Keyword)
{
    RefreshKey();
    CatchUp();
    std::vector<TMessageSearchResult> list;
    // An empty keyword would match every row, so it returns nothing instead.
    if (Keyword.isEmpty())
        return list;
    // The texts are enciphered, so every row of the scope is read and deciphered.
    TSqlStatement s{QStringLiteral("SELECT * FROM Messages"), {}};
    if (!All) {
        const TSqlStatement w = ConversationWhere(TeamID, A, B);
        s.Text += QStringLiteral(" WHERE ") + w.Text;
        s.Bindings = w.Bindings;
    }
    s.Text += QStringLiteral(" ORDER BY ID");
    QSqlQuery& q = Run(s);
    ReadMessages(q, list, [this](const QString& hex, qint64 id) { return Decipher(hex, "Messages", id); }, Keyword);
    q.finish();
    return list;
}

// Reads no enciphered column, so it skips RefreshKey and CatchUp; rows still queued are not
// counted.
QStringList TQuorvixDBHistory::GetRecentContacts(const QString& Own)
{
    QStringList contacts;
    QSqlQuery& q = Run({QStringLiteral("SELECT Sender,Receiver FROM Messages WHERE (Receiver=? OR Sender=?) "
                                       "AND TeamID=-1 ORDER BY ID DESC LIMIT ?"),
                        {Text(Own), Text(Own), kRecentContactRows}});
    // Example: for Own "bob", the newest rows bob→Carol, Alice→bob and carol→bob give Carol, then
    // Alice; "carol" is skipped as a duplicate of Carol.
    while (contacts.size() < kRecentContactCount && q.next()) {
        const QString sender = q.value(0).toString();
        // Logins compare without case, as the file's columns do.
        const QString partner = sender.compare(Own, Qt::CaseInsensitive) != 0 ? sender : q.value(1).toString();
        if (!contacts.contains(partner, Qt::CaseInsensitive))
            contacts << partner;
    }
    q.finish();
    return contacts;
}
