#pragma once
// One messenger user's local message history: chat messages and system
// messages in a SQLite file (MessageHistory.DAT, a copy of the template
// History.dat), their texts enciphered under a key derived from the login.
// Main thread only. Database failures are raised as EHistoryError; a stored
// text that cannot be deciphered is read back empty and logged.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "chat/history/HistoryError.h"
#include "chat/history/HistoryResults.h"
#include "chat/history/SqlStatement.h"
#include "chat/history/UnsavedRows.h"

class QSqlError;
class QSqlQuery;
class TQuorvixClient;

class TQuorvixDBHistory {
public:
    // currentLogin gives the login of the engine's current connection; the key
    // follows it.
    explicit TQuorvixDBHistory(std::function<QString()> currentLogin);
    explicit TQuorvixDBHistory(const TQuorvixClient& client);
    ~TQuorvixDBHistory();
    TQuorvixDBHistory(const TQuorvixDBHistory&) = delete;
    TQuorvixDBHistory& operator=(const TQuorvixDBHistory&) = delete;

    const QString& DatabaseFile() const { return fDatabaseFile; }
    const QString& HistoryKey() const { return fHistoryKey; }
    bool IsOpen() const;
    // The store's own named connection (one per store).
    const QSqlDatabase& Connection() const { return fConnection; }

    // Where failures to decipher a row are logged (Logs.txt); the program
    // folder when empty.
    void SetLogFolder(const QString& folder) { fLogFolder = folder; }

    // Closes the file open before, then opens fileName, which must exist and
    // hold both tables.
    void Open(const QString& fileName);
    // Opens fileName, copying templateFile to it when it is missing. A file
    // that is damaged is set aside (numbered copies, with its journal), a new
    // one is started from the template and the user is told once.
    void OpenOrStartAgain(const QString& fileName, const QString& templateFile);

    // Rows the file could not take (full disk, damaged file, not open) wait
    // in order in a queue file beside it (TUnsavedRows), which survives a
    // restart, and go in with the next write, read or open; the user is told
    // once. A row neither written nor queued is raised as EHistoryError: what
    // it holds must not be acknowledged.
    int PendingRows() const { return int(fUnsaved.Rows().size()); }
    // Writes the waiting rows now; false while they still cannot go in.
    bool RetryPendingRows();

    void AddMessage(int TeamID, const QString& Sender, const QString& Receiver, double SendDateTime,
                    const QString& Font, const QString& Message);
    // Written with the current local time.
    void AddSystemMessage(int MessageID, int MessageType, int PositionType, int Left, int Top, int Width,
                          int Height, const QString& Title, const QString& Content, const QString& Url,
                          int AutoCloseTime);

    void DeleteMessage(qint64 ID);
    void DeleteSystemMessage(qint64 ID);
    // The one-to-one messages exchanged with login.
    void DeleteUserMessages(const QString& login);
    void DeleteTeamMessages(int TeamID);
    void DeleteAllSystemMessages();

    // TeamID 0 or less: the one-to-one conversation of A and B, both ways.
    // Latest 1 or more: that many newest rows, newest first, numbers 0.
    // Else the page (clamped to 1..PageCount) of PageSize rows in ID order.
    TDBHistorySearchResult<TMessageSearchResult> GetMessagesPage(int TeamID, const QString& A, const QString& B,
                                                                 double Since, int Latest, int Page,
                                                                 int PageSize);
    TDBHistorySearchResult<TSystemMessageSearchResult> GetSystemMessagesPage(int Page, int PageSize, double Since);

    // Rows of the conversation (or of every row when All) whose text holds
    // Keyword, case-sensitively; an empty keyword finds nothing.
    std::vector<TMessageSearchResult> SearchMessages(int TeamID, const QString& A, const QString& B, bool All,
                                                     const QString& Keyword);

    // Up to 20 partners of Own's latest one-to-one messages, newest first.
    QStringList GetRecentContacts(const QString& Own);

    // Page (1-based) of size rows, pages in ascending ID order, of the rows of
    // table matching where; far pages are counted from the newer end. Empty
    // when page is outside 1..pages or size below 1.
    static TSqlStatement BuildPageSQL(const TSqlStatement& where, const QString& table, int total, int pages,
                                      int page, int size);

    // Where clause of a conversation: a team's rows (TeamID above 0), or the
    // one-to-one rows between A and B in either direction, logins compared
    // without ASCII case.
    static TSqlStatement ConversationWhere(int TeamID, const QString& A, const QString& B);

    // The key of a login: the last 8 digits of the MD5 of its upper-case form.
    static QString HistoryKeyOf(const QString& login);

private:
    void Close();
    void RefreshKey();
    QSqlQuery& Run(const TSqlStatement& statement);
    void Execute(const TSqlStatement& statement);
    int Count(const TSqlStatement& statement);
    QString Encipher(const QString& text) const;
    QString Decipher(const QString& hex, const char* table, qint64 id) const;
    [[noreturn]] void Fail(const QString& what, const QSqlError& error) const;
    [[noreturn]] void Fail(const QString& what, const QString& detail,
                           EHistoryError::TKind kind = EHistoryError::Other) const;
    // Reads and a new open first write the rows that wait, quietly.
    void CatchUp();
    // Writes a row, or queues it behind those that wait.
    void Write(const TSqlStatement& statement);
    // Appends a row to the queue file; raises when even that fails.
    void Keep(const TSqlStatement& statement);
    // Tells the user what keeps rows out of the file, or starts a new file for a damaged one.
    void Trouble(const EHistoryError& error);
    // Sets the damaged file aside and opens a new one from the template, rows that wait included.
    void SetAsideAndStartNew();
    bool StartAgain();
    void OpenQueue(const QString& fileName);
    template <typename Row, typename ReadRow>
    TDBHistorySearchResult<Row> ReadPage(const TSqlStatement& where, const QString& table, int page, int pageSize,
                                         ReadRow readRow);

    std::function<QString()> fCurrentLogin;
    QString fDatabaseFile;
    QString fHistoryKey;
    QString fLogFolder;
    QString fConnectionName;
    QSqlDatabase fConnection;
    QHash<QString, std::shared_ptr<QSqlQuery>> fPrepared;  // by statement text, for this connection
    QString fTemplateFile;                                // where a new file comes from, when known
    TUnsavedRows fUnsaved;                                // rows of fDatabaseFile waiting to go in
    bool fStartingAgain = false;
};
