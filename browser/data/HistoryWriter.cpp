/*
 * Queues each write or removal of the history file on a pool with one thread, so jobs run one at a
 * time. After can hold back later jobs until the startup read finishes, and fFailed carries a
 * failed batch over to the next Save.
 */
#include "HistoryWriter.h"

#include "HistoryFile.h"

#include <QFile>

THistoryWriter::THistoryWriter(const QString& fileName) : fFile(fileName)
{
    fPool.setMaxThreadCount(1);  // one job after the other, in order
}

THistoryWriter::~THistoryWriter()
{
    WaitForDone();
}

void THistoryWriter::After(std::shared_future<void> ready)
{
    fPool.start([ready = std::move(ready)] { ready.wait(); });
}

void THistoryWriter::Save(std::vector<THistoryRec> visits)
{
    fPool.start([this, visits = std::move(visits)]() mutable {
        {
            const std::lock_guard lock(fMutex);
            // Earlier failed visits go first, so the file gets them in their original order; if
            // this write fails too, both batches wait together.
            visits.insert(visits.begin(), fFailed.begin(), fFailed.end());
            fFailed.clear();
        }
        if (HistoryFile::SaveHistory(fFile, visits))
            return;
        const std::lock_guard lock(fMutex);
        fFailed = std::move(visits);
    });
}

void THistoryWriter::Remove()
{
    fPool.start([this] {
        {
            const std::lock_guard lock(fMutex);
            fFailed.clear();
        }
        QFile::remove(fFile);
    });
}

void THistoryWriter::WaitForDone()
{
    fPool.waitForDone();
}
