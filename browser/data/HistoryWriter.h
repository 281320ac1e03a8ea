#pragma once
// Writes the history file on a thread of its own, one job after the other,
// so the window never waits on a large file. Visits a write could not store
// go again with the next batch.
#include "browser/tabs/PayloadRecords.h"

#include <QString>
#include <QThreadPool>

#include <future>
#include <mutex>
#include <vector>

class THistoryWriter {
public:
    explicit THistoryWriter(const QString& fileName);
    ~THistoryWriter();  // waits for the jobs under way

    // The jobs asked for from now on wait until ready is (the file read at the start).
    void After(std::shared_future<void> ready);
    void Save(std::vector<THistoryRec> visits);
    // The file goes, with everything still waiting to be written.
    void Remove();
    void WaitForDone();

private:
    const QString fFile;
    std::mutex fMutex;
    std::vector<THistoryRec> fFailed;  // guarded by fMutex
    QThreadPool fPool;
};
