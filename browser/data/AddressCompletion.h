#pragma once
// The address box's completion away from the window's thread: one worker
// holds the history index, reads the history file into it at the start,
// takes the visits as they come and answers each typed text with the
// addresses the list shows. Jobs run in the order they were asked for;
// answers come back on the window's thread, and a question the user has
// typed past is not answered at all.
#include "HistoryIndex.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <future>

class TAddressCompletion : public QObject {
    Q_OBJECT
public:
    explicit TAddressCompletion(QObject* parent = nullptr);
    ~TAddressCompletion() override;  // waits for the job under way

    // Reads the history file into the index; ready once the file is read (a
    // writer of the file waits for it). A damaged file is set aside as the
    // history file's reader does.
    std::shared_future<void> Load(const QString& fileName);
    void Merge(std::vector<THistoryRec> visits);
    void Clear();
    // Answers through Found: the typed addresses that hold the text first, in
    // their order, then the history's, newest first; limit in all. Returns
    // the question's number; each question makes the ones before it stale.
    quint64 Find(const QString& text, const QStringList& typed, int limit);
    // Makes every question asked so far stale.
    void Cancel() { ++fLatest; }
    bool IsLatest(quint64 question) const { return question == fLatest; }
    // Answers through TitlesFound: the history's title of each address (empty where none).
    void FindTitles(const QStringList& urls);
    // Addresses the index holds, as of the last finished job.
    int Count() const { return fCount; }

signals:
    void Found(quint64 question, const QString& text, const QStringList& urls);
    void TitlesFound(const QStringList& urls, const QStringList& titles);

private:
    void Run(std::function<void()> job);

    THistoryIndex fIndex;  // the worker's alone
    std::atomic<quint64> fLatest{0};
    std::atomic<int> fCount{0};
    QThreadPool fPool;  // last: it goes first, waiting for its jobs
};
