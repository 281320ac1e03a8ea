/*
 * Runs every index job on a pool of one thread, so jobs never overlap and keep the order they were
 * asked in, and fIndex needs no lock. Load, Merge, Clear, Find and FindTitles each queue one job
 * through Run; Find and FindTitles emit their answers from that worker.
 */
#include "AddressCompletion.h"

#include "HistoryFile.h"

TAddressCompletion::TAddressCompletion(QObject* parent) : QObject(parent)
{
    fPool.setMaxThreadCount(1);  // one job after the other, in order
}

TAddressCompletion::~TAddressCompletion()
{
    // Cancel first, so queued Find jobs return without emitting; then wait for the pool before
    // fIndex is destroyed.
    Cancel();
    fPool.waitForDone();
}

void TAddressCompletion::Run(std::function<void()> job)
{
    fPool.start([this, job = std::move(job)] {
        job();
        // Count is refreshed after every job, so it lags behind only the job under way.
        fCount = fIndex.Count();
    });
}

std::shared_future<void> TAddressCompletion::Load(const QString& fileName)
{
    auto read = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = read->get_future().share();
    Run([this, fileName, read] {
        std::vector<THistoryRec> rows;
        try {
            rows = HistoryFile::ReadAll(fileName);
        } catch (...) {
            // an unreadable file completes nothing; the writers must not wait for ever
        }
        // The promise is kept before indexing, so writers waiting on the future go on as soon as
        // the file is read.
        read->set_value();
        fIndex.Load(rows);
    });
    return done;
}

void TAddressCompletion::Merge(std::vector<THistoryRec> visits)
{
    Run([this, visits = std::move(visits)] { fIndex.Merge(visits); });
}

void TAddressCompletion::Clear()
{
    Run([this] { fIndex.Clear(); });
}

quint64 TAddressCompletion::Find(const QString& text, const QStringList& typed, int limit)
{
    const quint64 question = ++fLatest;
    Run([this, question, text, typed, limit] {
        // A question overtaken by a later Find or Cancel is dropped before any search work.
        if (!IsLatest(question))
            return;
        QStringList urls;
        for (const QString& t : typed)
            if (urls.size() < limit && t.contains(text, Qt::CaseInsensitive))
                urls << t;
        // Typed matches fill first, and the index gets the room left. Example: limit 8 with three
        // typed matches gives the index 5.
        urls += fIndex.Find(text, limit - int(urls.size()), QSet<QString>(typed.begin(), typed.end()));
        emit Found(question, text, urls);
    });
    return question;
}

void TAddressCompletion::FindTitles(const QStringList& urls)
{
    Run([this, urls] {
        QStringList titles;
        titles.reserve(urls.size());
        for (const QString& url : urls)
            titles << fIndex.Title(url);
        emit TitlesFound(urls, titles);
    });
}
