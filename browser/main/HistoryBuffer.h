#pragma once
// Visits not yet written to the history file: one entry per address, never
// "about:blank"; ten entries are written in one go. A failed write keeps the
// entries, so the next visit tries again.
#include "browser/tabs/PayloadRecords.h"

#include <functional>
#include <memory>
#include <vector>

class THistoryBuffer {
public:
    static constexpr int kWriteAt = 10;
    // Writes the entries to the history file; throws when it cannot.
    using TWriter = std::function<void(const std::vector<THistoryRec>&)>;

    TWriter Writer;

    void Add(std::unique_ptr<THistoryRec> entry);
    // Writes what is left (window closing); the buffer is empty afterwards, also after an error.
    void FlushAndClear();
    // Drops what is waiting (the history was cleared).
    void Clear() { fItems.clear(); }
    int Count() const { return int(fItems.size()); }
    const std::vector<std::unique_ptr<THistoryRec>>& Items() const { return fItems; }

private:
    void Write();

    std::vector<std::unique_ptr<THistoryRec>> fItems;
};
