/*
 * Wraps one QNetworkAccessManager and one reply. PostForm, Get or PostMultipart start the reply,
 * and Watch follows it, counting every byte read against fCap and keeping the bytes only when a
 * cap is set. Finish runs once: it detaches the reply, aborts it on failure, schedules it for
 * deletion, and emits Done, which carries the body only on success. The destructor aborts a reply
 * still in flight without emitting Done.
 */
#include "WebRequest.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

TWebRequest::TWebRequest(QObject* parent) : QObject(parent), fClient(std::make_unique<QNetworkAccessManager>())
{
    fClient->setCookieJar(nullptr);
}

TWebRequest::~TWebRequest()
{
    if (fReply) {
        fReply->disconnect(this);
        fReply->abort();
        fReply->deleteLater();
    }
}

namespace {

QNetworkRequest MakeRequest(const QUrl& url, int timeout)
{
    QNetworkRequest request(url);
    // The timeout is taken when the request is made, so SetTimeout must come before PostForm, Get
    // or PostMultipart.
    request.setTransferTimeout(timeout);
    // No cookies of any kind travel with a service request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirects are followed only when they do not go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

}  // namespace

void TWebRequest::PostForm(const QUrl& url, const QByteArray& body)
{
    QNetworkRequest request = MakeRequest(url, fTimeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    Watch(fClient->post(request, body));
}

void TWebRequest::Get(const QUrl& url)
{
    Watch(fClient->get(MakeRequest(url, fTimeout)));
}

void TWebRequest::PostMultipart(const QUrl& url, QHttpMultiPart* body)
{
    QNetworkReply* reply = fClient->post(MakeRequest(url, fTimeout), body);
    // Parenting the multipart to the reply keeps it alive for the upload and deletes it along with
    // the reply.
    body->setParent(reply);
    Watch(reply);
}

void TWebRequest::Watch(QNetworkReply* reply)
{
    fReply = reply;
    connect(reply, &QIODevice::readyRead, this, [this] {
        const QByteArray chunk = fReply->readAll();
        fRead += chunk.size();
        // With a 64 KiB cap, a reply arriving as 40 KiB and then 30 KiB fails at the second chunk,
        // because 71680 is more than 65536, and is aborted.
        if (fCap > 0 && fRead > fCap) {
            Finish(false, QStringLiteral("the reply is longer than %1 bytes").arg(fCap));
            return;
        }
        // With a cap of 0, bytes are counted but never kept.
        if (fCap > 0)
            fBody += chunk;
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        // The guard keeps Done single if finished still arrives after an earlier Finish.
        if (fFinished)
            return;
        if (fReply->error() != QNetworkReply::NoError) {
            Finish(false, fReply->errorString());
            return;
        }
        // Data not yet delivered through readyRead is read here, so the cap check is repeated.
        const QByteArray rest = fReply->readAll();
        fRead += rest.size();
        if (fCap > 0 && fRead > fCap) {
            Finish(false, QStringLiteral("the reply is longer than %1 bytes").arg(fCap));
            return;
        }
        if (fCap > 0)
            fBody += rest;
        Finish(true, QString());
    });
}

void TWebRequest::Finish(bool ok, const QString& error)
{
    if (fFinished)
        return;
    fFinished = true;
    // fReply is cleared before the reply is handed to deleteLater, so the destructor does not
    // abort it again.
    QNetworkReply* reply = fReply;
    fReply = nullptr;
    if (reply) {
        reply->disconnect(this);
        if (!ok)
            reply->abort();
        reply->deleteLater();
    }
    // A failure emits an empty body even if bytes had been kept.
    emit Done(ok, ok ? fBody : QByteArray(), error);
}
