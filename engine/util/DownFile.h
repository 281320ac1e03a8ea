#pragma once
// Fetches files from web addresses into local files, each download on its own
// worker thread; the end is reported on the main thread.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TDownFile : public QObject {
    Q_OBJECT
public:
    // Sender, web address, local file name, success, error text (empty on
    // success; on failure it says what failed, with the HTTP status if any).
    using TOnCompleteEvent = std::function<void(QObject* sender, const QString& sourceFile,
                                                const QString& destFile, bool blStatus,
                                                const QString& errMessage)>;
    // Sender, bytes so far, total bytes (0 while unknown), status code
    // (kStatus*), status text (the address).
    using TOnProgressEvent = std::function<void(QObject* sender, qint64 ulProgress,
                                                qint64 ulProgressMax, int ulStatusCode,
                                                const QString& szStatusText)>;

    static constexpr int kStatusConnecting = 2;
    static constexpr int kStatusDownloadingData = 5;
    static constexpr int kStatusEndDownloadData = 6;

    explicit TDownFile(QObject* owner = nullptr);
    // Aborts the downloads still running and waits for their threads; their
    // OnComplete is not called.
    ~TDownFile() override;

    // Called on the main thread when a download ends. The file appears
    // whole or not at all: a failed download leaves no partial file.
    void SetOnComplete(TOnCompleteEvent handler);
    // Called on the download's worker thread: must not touch windows.
    void SetOnProgress(TOnProgressEvent handler);

    // Starts one download and returns at once. Existing files are replaced
    // only when the download succeeds.
    void DownloadFile(const QString& url, const QString& localFile);

    // Longest silence of a transfer before it fails (ms).
    void SetTransferTimeout(int ms);

    // Downloads started and not yet finished (including a pending OnComplete).
    int ActiveCount() const;

    // State shared with the worker threads (internal).
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};
