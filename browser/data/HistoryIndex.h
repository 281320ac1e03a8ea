#pragma once
// The history the address box completes from, kept in memory: read from the
// file once, then given each batch of visits the file is given, so that
// typing an address never waits on a large file.
#include "browser/tabs/PayloadRecords.h"

#include <QHash>
#include <QStringList>

#include <list>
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
    int Count() const { return int(fItems.size()); }

private:
    struct TItem {
        QString Url, Title;
    };
    std::list<TItem> fItems;  // oldest first
    QHash<QString, std::list<TItem>::iterator> fByUrl;
};
