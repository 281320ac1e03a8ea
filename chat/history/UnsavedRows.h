#pragma once
// Rows the history could not take (a full disk, a damaged file) wait in a
// small append-only file beside it. Each row is appended and synced before
// the message it holds is acknowledged, so it survives a crash and a restart;
// space is reserved ahead, so a disk that fills up still takes them.
#include <QList>
#include <QString>

#include "chat/history/SqlStatement.h"

class TUnsavedRows {
public:
    // Kept allocated beyond the file's end: some hundreds of messages.
    static constexpr qint64 ReserveBytes = 256 * 1024;

    TUnsavedRows() = default;
    ~TUnsavedRows();
    TUnsavedRows(const TUnsavedRows&) = delete;
    TUnsavedRows& operator=(const TUnsavedRows&) = delete;

    // The queue file of a history file.
    static QString FileOf(const QString& historyFile);

    // Opens (or creates) fileName and reads the rows that wait in it; a row
    // cut short by a crash ends the list and is cut off. False, with the
    // reason, when the file cannot be opened.
    bool Open(const QString& fileName, QString* error = nullptr);
    void Close();
    bool IsOpen() const { return fFd >= 0; }
    const QString& FileName() const { return fFileName; }

    const QList<TSqlStatement>& Rows() const { return fRows; }
    bool IsEmpty() const { return fRows.isEmpty(); }

    // Appends row and syncs it to disk. False, with the reason (and errno in
    // err), when it is not safely on disk; the file is then as before.
    bool Append(const TSqlStatement& row, QString* error = nullptr, int* err = nullptr);
    // Every row is in the history now: the file is emptied, its reserve kept.
    void Clear();

private:
    void Reserve();

    int fFd = -1;
    QString fFileName;
    QList<TSqlStatement> fRows;
    qint64 fEnd = 0;  // the end of the last whole row
};
