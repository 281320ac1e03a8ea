#pragma once
// One web request of the browser's services: its own network client (no
// cookies, no retry), a read time-out and a cap on the reply. The result
// comes once, as Done; deleting the request aborts it and reports nothing.
#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <memory>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

class TWebRequest : public QObject {
    Q_OBJECT
public:
    // The read time-out of every service request, in milliseconds.
    static constexpr int ReadTimeout = 30000;
    // Replies longer than this are failures, unless the caller set another cap.
    static constexpr qint64 DefaultReplyCap = 64 * 1024;

    explicit TWebRequest(QObject* parent = nullptr);
    ~TWebRequest() override;

    // 0 discards the reply (it is read and dropped, never kept).
    void SetReplyCap(qint64 bytes) { fCap = bytes; }
    void SetTimeout(int ms) { fTimeout = ms; }

    void PostForm(const QUrl& url, const QByteArray& body);
    void Get(const QUrl& url);
    // Takes the multipart body.
    void PostMultipart(const QUrl& url, QHttpMultiPart* body);

    bool Finished() const { return fFinished; }

signals:
    // ok: reached the server and got a non-error status within the cap.
    void Done(bool ok, const QByteArray& body, const QString& error);

private:
    void Watch(QNetworkReply* reply);
    void Finish(bool ok, const QString& error);

    std::unique_ptr<QNetworkAccessManager> fClient;
    QNetworkReply* fReply = nullptr;
    QByteArray fBody;
    qint64 fCap = DefaultReplyCap;
    qint64 fRead = 0;
    int fTimeout = ReadTimeout;
    bool fFinished = false;
};
