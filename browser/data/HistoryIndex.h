#pragma once
// The history the address box completes from, kept in memory: read from the
// file once, then given each batch of visits the file is given, so that
// typing an address never waits on a large file. Every address is indexed
// by its three-character pieces (case folded), so that a typed text finds its
// newest matches without looking at the rest of the history.
#include "browser/tabs/PayloadRecords.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <unordered_map>
#include <vector>

class THistoryIndex {
public:
    // The file's items, oldest first.
    void Load(const std::vector<THistoryRec>& rows);
    // A known address moves to the newest place with its new title.
    void Merge(const std::vector<THistoryRec>& visits);
    void Clear();
    // The title kept for the address; empty when there is none.
    QString Title(const QString& url) const;
    // Every address, newest first.
    QStringList NewestFirst() const;
    int Count() const { return int(fByUrl.size()); }
    // The addresses that hold text, case aside as the completer compares,
    // newest first: at most limit of them, none of skip.
    QStringList Find(const QString& text, int limit, const QSet<QString>& skip = {}) const;

private:
    struct TItem {
        QString Url, Title, Folded;
        bool Alive = true;
    };
    void Add(const THistoryRec& visit);
    void Compact();

    std::vector<TItem> fItems;  // oldest first; a revisited address leaves a dead item behind
    QHash<QString, quint32> fByUrl;  // the live item of each address
    std::unordered_map<quint64, std::vector<quint32>> fPieces;  // piece → items holding it, ascending
    int fDead = 0;
};
