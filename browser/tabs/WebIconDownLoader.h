#pragma once
// One site-icon download: an asynchronous request that stores the body in the
// cache file and tells the page when it is there. The body is capped (a site
// that sends without end is cut off and leaves no file); an HTTP error leaves
// no file. Aborting (page closed, window closing) deletes the partial file.
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class TWebIconDownLoader2 : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxIconBytes = 1024 * 1024;

    TWebIconDownLoader2(const QUrl& iconUrl, const QString& fileName, QNetworkAccessManager* net);
    ~TWebIconDownLoader2() override;

    // Called when the download ends, stored or not (not when it is aborted).
    std::function<void()> OnDone;

    void Start();
    void Abort();
    bool IsRunning() const { return fRunning; }
    const QString& FileName() const { return fFileName; }

private:
    void ReadSome();
    void Finished();
    void Discard();

    QUrl fUrl;
    QString fFileName;
    QPointer<QNetworkAccessManager> fNet;
    QPointer<QNetworkReply> fReply;
    QFile fFile;
    qint64 fWritten = 0;
    bool fRunning = false;
};
