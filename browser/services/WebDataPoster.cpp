/*
 * Builds the form body of one page action and posts it once through its own TWebRequest, then
 * reports Posted or PostFailed with the poster itself as the argument. The shared, introduced and
 * commented bodies carry the user and end with MessageR, the salted MD5 hex of UserID. The vote
 * bodies carry only the address and the salted hash of an empty string.
 */
#include "WebDataPoster.h"

#include "WebRequest.h"
#include "suite/links/WebParams.h"

#include <QTimer>
#include <QUrl>

TWebDataPoster::TWebDataPoster(TPosterKind kind, const TPosterFields& fields, QObject* parent)
    : QObject(parent), fKind(kind), fFields(fields)
{
}

TWebDataPoster::~TWebDataPoster() = default;

QByteArray TWebDataPoster::BuildRequest(TPosterKind kind, const TPosterFields& f)
{
    QString body;
    // add joins pairs with "&" and encodes only the value. The keys are plain literals and need no
    // encoding.
    auto add = [&body](const char* key, const QString& value) {
        if (!body.isEmpty())
            body += QLatin1Char('&');
        body += QLatin1String(key) + QLatin1Char('=') + EncodeUrlParam(value);
    };
    switch (kind) {
    case TPosterKind::OnlineShare:
    case TPosterKind::URLIntroduce:
        add("UserID", f.UserID);
        add("UserName", f.UserName);
        add("Data", f.Data);
        add("UrlTitle", f.UrlTitle);
        add("HeadFile", f.HeadFile);
        add("OtherIM", f.OtherIM);
        break;
    case TPosterKind::CommentData:
        add("UserID", f.UserID);
        add("UserName", f.UserName);
        add("URL", f.URL);
        add("UrlTitle", f.UrlTitle);
        add("Data", f.Data);
        add("HeadFile", f.HeadFile);
        add("OtherIM", f.OtherIM);
        break;
    case TPosterKind::SupportData:
    case TPosterKind::UnSupportData:
        // The vote body starts with "&" and carries no user: the services expect it so.
        return (QStringLiteral("&URL=") + EncodeUrlParam(f.URL) + QStringLiteral("&MessageR=")
                + EncodeUrlParam(SaltedMD5Hex(QString())))
            .toLatin1();
    }
    // Only the cases that break reach this line, so every non-vote body ends with the user's
    // MessageR.
    body += QStringLiteral("&MessageR=") + EncodeUrlParam(SaltedMD5Hex(f.UserID));
    return body.toLatin1();
}

void TWebDataPoster::Start()
{
    // fRequest stays set after an answer, so a poster that reached the network never posts again.
    // One that failed on its address may be started again.
    if (fRunning || fRequest)
        return;
    fRunning = true;
    const QUrl url(fFields.Address);
    if (!url.isValid() || url.scheme().isEmpty()) {
        // An empty or unusable address fails like a network error, later, like one.
        QTimer::singleShot(0, this, [this] {
            fRunning = false;
            emit PostFailed(this);
        });
        return;
    }
    fRequest = new TWebRequest(this);
    // With a cap of 0 the reply is read and dropped, so a reply of any length counts as success.
    fRequest->SetReplyCap(0);
    // Only ok is taken; the body would be empty under a cap of 0 anyway.
    connect(fRequest, &TWebRequest::Done, this, [this](bool ok) {
        fRunning = false;
        if (ok)
            emit Posted(this);
        else
            emit PostFailed(this);
    });
    fRequest->PostForm(url, BuildRequest(fKind, fFields));
}
