#pragma once
// The history file "Extensions/History.xml": root "History" in namespace
// "GXHistory", one "Item" per address (the address is the item's namespace
// URI and its text), oldest visit first. Items older than a week are pruned
// from the front on every save.
#include "browser/tabs/PayloadRecords.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace HistoryFile {

// "yyyy-M-d hh:mm", the visit time as the file keeps it.
QString NavTimeText(const QDateTime& when);

// Merges the visits into the file: a known address moves to the end with the
// new title and time. A file that is not well-formed XML is set aside as a
// numbered copy ("<file>.bak", ".bak2", ...), the user is told, and a new one
// is started, so a damaged file never stops the history. The file is
// replaced atomically. False when it cannot be written (the caller keeps the
// visits).
bool SaveHistory(const QString& fileName, const std::vector<THistoryRec>& visits,
                 const QDate& today = QDate::currentDate());

// The title the file holds for the address; empty when there is none.
QString ReadTitle(const QString& fileName, const QString& url);

// Every item, oldest first (for the address box's completer). A damaged file
// is set aside as SaveHistory does, and reads as empty.
std::vector<THistoryRec> ReadAll(const QString& fileName);

}  // namespace HistoryFile
