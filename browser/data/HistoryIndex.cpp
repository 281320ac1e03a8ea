/*
 * Keeps an in-memory index of visited addresses whose items run from oldest to newest. Load
 * rebuilds it through Clear and Merge, and Merge marks the earlier item of a revisited address
 * dead before Add appends the new one. Add files the item's position under every three-character
 * piece of its case-folded address in fPieces. Find walks the shortest position list of the typed
 * text's pieces backwards and tests each item. Compact rebuilds the index from the live items once
 * the dead ones pile up.
 */
#include "HistoryIndex.h"

#include <algorithm>

namespace {

constexpr qsizetype kPiece = 3;
// Dead items are dropped once they outnumber the live ones (and are many).
constexpr int kCompactAfter = 4096;

// Packs three UTF-16 units into one key, 16 bits each: "abc" gives 0x61 << 32 | 0x62 << 16 | 0x63.
// The caller must keep at + 2 inside the string.
quint64 Piece(const QString& folded, qsizetype at)
{
    return quint64(folded[at].unicode()) << 32 | quint64(folded[at + 1].unicode()) << 16 | folded[at + 2].unicode();
}

}  // namespace

void THistoryIndex::Load(const std::vector<THistoryRec>& rows)
{
    Clear();
    fItems.reserve(rows.size());
    fByUrl.reserve(qsizetype(rows.size()));
    Merge(rows);
}

void THistoryIndex::Merge(const std::vector<THistoryRec>& visits)
{
    for (const THistoryRec& v : visits) {
        const auto known = fByUrl.constFind(v.URL);
        if (known != fByUrl.constEnd()) {
            TItem& old = fItems[known.value()];
            // Emptying the old item frees its strings, and with an empty Folded it can never
            // match. Its positions stay in fPieces, and Find skips the item by Alive.
            old = TItem{};
            old.Alive = false;
            ++fDead;
        }
        Add(v);
    }
    // Example: 5000 dead items beside 4000 live ones trigger compaction; 5000 dead beside 6000
    // live do not.
    if (fDead > kCompactAfter && fDead > Count())
        Compact();
}

void THistoryIndex::Add(const THistoryRec& visit)
{
    const auto at = quint32(fItems.size());
    // Case folded as a case-insensitive comparison folds each character;
    // an address without capitals shares its text.
    TItem item{visit.URL, visit.Title, visit.URL.toCaseFolded()};
    std::vector<quint64> pieces;
    pieces.reserve(size_t(std::max<qsizetype>(0, item.Folded.size() - kPiece + 1)));
    for (qsizetype i = 0; i + kPiece <= item.Folded.size(); ++i)
        pieces.push_back(Piece(item.Folded, i));
    // Duplicates go, so an address like "aaaa" files its position once under "aaa". Positions are
    // appended in increasing order, which Find relies on.
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    for (quint64 p : pieces)
        fPieces[p].push_back(at);
    fByUrl.insert(visit.URL, at);
    fItems.push_back(std::move(item));
}

void THistoryIndex::Compact()
{
    std::vector<THistoryRec> live;
    live.reserve(size_t(Count()));
    for (const TItem& i : fItems)
        if (i.Alive)
            live.push_back({i.Title, i.Url, QString()});
    Load(live);
}

void THistoryIndex::Clear()
{
    fByUrl.clear();
    fItems.clear();
    fPieces.clear();
    fDead = 0;
}

QString THistoryIndex::Title(const QString& url) const
{
    const auto it = fByUrl.constFind(url);
    return it == fByUrl.constEnd() ? QString() : fItems[it.value()].Title;
}

QStringList THistoryIndex::NewestFirst() const
{
    QStringList urls;
    urls.reserve(Count());
    for (auto it = fItems.rbegin(); it != fItems.rend(); ++it)
        if (it->Alive)
            urls << it->Url;
    return urls;
}

QStringList THistoryIndex::Find(const QString& text, int limit, const QSet<QString>& skip) const
{
    QStringList found;
    const QString folded = text.toCaseFolded();
    if (folded.isEmpty() || limit <= 0)
        return found;
    const auto take = [&](quint32 at) {
        const TItem& item = fItems[at];
        if (item.Alive && item.Folded.contains(folded) && !skip.contains(item.Url))
            found << item.Url;
        return found.size() < limit;
    };
    if (folded.size() < kPiece) {
        // Too short for a piece: newest first until the list is full.
        for (auto at = quint32(fItems.size()); at-- > 0;)
            if (!take(at))
                break;
        return found;
    }
    // Every match holds every piece of the text: walk the rarest piece's items.
    const std::vector<quint32>* rarest = nullptr;
    for (qsizetype i = 0; i + kPiece <= folded.size(); ++i) {
        const auto it = fPieces.find(Piece(folded, i));
        // If no address holds a piece, no address can hold the whole text, so the answer is empty.
        if (it == fPieces.end())
            return found;
        if (!rarest || it->second.size() < rarest->size())
            rarest = &it->second;
    }
    // The list is ascending, so walking it backwards yields the newest first, and take stops the
    // walk once limit addresses are found.
    for (auto it = rarest->rbegin(); it != rarest->rend(); ++it)
        if (!take(*it))
            break;
    return found;
}
