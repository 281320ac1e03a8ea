/*
 * Buffers visits and hands them, copied into plain rows, to Writer once kWriteAt are waiting or
 * when the window flushes.
 */
#include "HistoryBuffer.h"

#include <QString>

void THistoryBuffer::Add(std::unique_ptr<THistoryRec> entry)
{
    if (!entry || entry->URL == QLatin1String("about:blank"))
        return;
    for (const auto& e : fItems)
        if (e->URL == entry->URL)
            return;
    fItems.push_back(std::move(entry));
    // Entries are cleared only after Write returns, so a throwing Writer leaves them for the next
    // Add to retry.
    if (Count() < kWriteAt)
        return;
    try {
        Write();
        fItems.clear();
    } catch (...) {
        // kept for the next try
    }
}

void THistoryBuffer::Write()
{
    // Without a Writer this returns normally, so the callers clear the entries unwritten.
    if (!Writer)
        return;
    std::vector<THistoryRec> rows;
    rows.reserve(fItems.size());
    for (const auto& e : fItems)
        rows.push_back(*e);
    Writer(rows);
}

void THistoryBuffer::FlushAndClear()
{
    try {
        if (!fItems.empty())
            Write();
    } catch (...) {
    }
    fItems.clear();
}
