/*
 * Downloads URLs into local files, each on its own QThread running a local event loop with its own
 * QNetworkAccessManager. Progress reaches the handler directly from the worker, while completion
 * is posted to the main thread. The component and its workers share one Shared block held by
 * shared_ptr, so a worker can outlive the component. The destructor clears owner, raises cancel
 * and joins every thread. Completions posted after that see a null owner and skip the handler.
 */
#include "engine/util/DownFile.h"

#include "platform/MainThread.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <vector>

struct TDownFile::Shared {
    std::mutex mu;                    // guards onProgress and transferTimeoutMs
    TOnProgressEvent onProgress;      // read by the workers
    int transferTimeoutMs = 30000;
    TOnCompleteEvent onComplete;      // main thread only
    TDownFile* owner = nullptr;       // main thread only; null once the component is gone
    std::atomic<bool> cancel{false};
    std::atomic<int> active{0};
    std::vector<QThread*> threads;    // main thread only

    // The handler is copied under the lock and called outside it, so a handler that calls
    // SetOnProgress does not block on mu.
    void Progress(qint64 done, qint64 total, int code, const QString& text) {
        TOnProgressEvent handler;
        {
            std::lock_guard<std::mutex> lock(mu);
            handler = onProgress;
        }
        if (handler)
            handler(owner, done, total, code, text);
    }
};

namespace {

struct Outcome {
    bool ok = false;
    QString error;
};

// Length of the body as announced, or -1 where the received byte count
// cannot be checked against it (unknown, or content that Qt decompresses).
qint64 ExpectedLength(QNetworkReply* reply) {
    const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
    // With any Content-Encoding, Qt hands over decompressed bytes, so their count need not match
    // Content-Length.
    if (!len.isValid() || !reply->rawHeader("Content-Encoding").isEmpty())
        return -1;
    return len.toLongLong();
}

// Fetches url into localFile through a temporary file that only replaces
// localFile once the whole body has arrived, so a failure leaves nothing behind.
Outcome Fetch(TDownFile::Shared& s, const QString& url, const QString& localFile, int timeoutMs) {
    Outcome result;
    const QUrl qurl(url);
    if (!qurl.isValid() || qurl.scheme().isEmpty()) {
        result.error = QStringLiteral("Invalid web address: %1").arg(url);
        return result;
    }
    // QSaveFile writes to a temporary file; localFile is replaced only by a successful commit, and
    // destruction without commit discards the temporary.
    QSaveFile out(localFile);
    if (!out.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("Cannot write %1: %2").arg(localFile, out.errorString());
        return result;
    }

    QNetworkAccessManager nam;
    QNetworkRequest request(qurl);
    request.setTransferTimeout(timeoutMs);
    s.Progress(0, 0, TDownFile::kStatusConnecting, url);
    QNetworkReply* reply = nam.get(request);
    QString writeError;
    qint64 received = 0;
    QEventLoop loop;
    // After the first failed write, later chunks are still counted but not written, and the reply
    // is aborted so finished comes soon.
    auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (!chunk.isEmpty() && writeError.isEmpty() && out.write(chunk) != chunk.size()) {
            writeError = QStringLiteral("Cannot write %1: %2").arg(localFile, out.errorString());
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 done, qint64 total) {
        s.Progress(done, total < 0 ? 0 : total, TDownFile::kStatusDownloadingData, url);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The owner may be destroyed meanwhile: it raises cancel and waits for us.
    QTimer poll;
    // cancel is an atomic flag, not a signal, so it is polled every 50 ms; abort makes the reply
    // finish with an error, which quits the loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (s.cancel.load())
            reply->abort();
    });
    poll.start(50);
    // A reply already finished would never emit finished again, and the loop would wait forever.
    if (!reply->isFinished())
        loop.exec();
    // Picks up bytes left unread after the last readyRead.
    drain();

    // Checks run in order: write error, HTTP status 400 or more, network error, short body,
    // commit. For example, Content-Length 1000 with 600 bytes received and no error reports a
    // cut-off download.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!writeError.isEmpty()) {
        result.error = writeError;
    } else if (status >= 400) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.error = QStringLiteral("HTTP status %1 %2 for %3").arg(status).arg(reason, url);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = QStringLiteral("Download of %1 failed: %2").arg(url, reply->errorString());
    } else if (const qint64 expected = ExpectedLength(reply); expected >= 0 && received != expected) {
        // A connection dropped mid-body is not always flagged as an error.
        result.error = QStringLiteral("Download of %1 was cut off: %2 of %3 bytes arrived")
                           .arg(url)
                           .arg(received)
                           .arg(expected);
    } else if (!out.commit()) {
        result.error = QStringLiteral("Cannot write %1: %2").arg(localFile, out.errorString());
    } else {
        result.ok = true;
        s.Progress(received, received, TDownFile::kStatusEndDownloadData, url);
    }
    // The reply is deleted before the manager that made it leaves scope.
    delete reply;
    return result;
}

}  // namespace

TDownFile::TDownFile(QObject* owner) : QObject(owner), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

TDownFile::~TDownFile() {
    shared_->owner = nullptr;
    // Each running Fetch sees cancel within about one 50 ms poll and aborts, so the waits below
    // end.
    shared_->cancel = true;
    for (QThread* t : shared_->threads) {
        t->wait();
        delete t;
    }
}

void TDownFile::SetOnComplete(TOnCompleteEvent handler) {
    shared_->onComplete = std::move(handler);
}

void TDownFile::SetOnProgress(TOnProgressEvent handler) {
    std::lock_guard<std::mutex> lock(shared_->mu);
    shared_->onProgress = std::move(handler);
}

void TDownFile::SetTransferTimeout(int ms) {
    std::lock_guard<std::mutex> lock(shared_->mu);
    shared_->transferTimeoutMs = ms;
}

int TDownFile::ActiveCount() const {
    return shared_->active.load();
}

void TDownFile::DownloadFile(const QString& url, const QString& localFile) {
    // Threads that have ended are released here rather than by themselves,
    // so the destructor can always wait for the rest.
    auto& threads = shared_->threads;
    // Finished threads are joined and freed here; running ones stay listed for the destructor.
    for (auto it = threads.begin(); it != threads.end();) {
        if ((*it)->isFinished()) {
            (*it)->wait();
            delete *it;
            it = threads.erase(it);
        } else {
            ++it;
        }
    }

    int timeoutMs;
    {
        std::lock_guard<std::mutex> lock(shared_->mu);
        timeoutMs = shared_->transferTimeoutMs;
    }
    // active rises before the thread starts and falls only in the posted completion, so
    // ActiveCount includes downloads whose outcome has not yet been delivered.
    ++shared_->active;
    std::shared_ptr<Shared> s = shared_;
    QThread* worker = QThread::create([s, url, localFile, timeoutMs] {
        Outcome r;
        // An exception becomes a failed outcome, so a completion is posted in either case and
        // active always comes back down.
        try {
            r = Fetch(*s, url, localFile, timeoutMs);
        } catch (const std::exception& e) {
            r.ok = false;
            r.error = QString::fromUtf8(e.what());
        }
        PostToMainThread([s, url, localFile, r] {
            --s->active;
            // Once the component is destroyed owner is null, and the completion only decrements
            // active.
            if (s->owner && s->onComplete)
                s->onComplete(s->owner, url, localFile, r.ok, r.error);
        });
    });
    threads.push_back(worker);
    worker->start();
}
