/*
 * Downloads one site icon into a ".part" file and renames it to the cache name only after a
 * successful, non-empty reply within the cap; readyRead feeds ReadSome, finished runs Finished,
 * and fRunning stops any step after an abort or the end.
 */
#include "WebIconDownLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

TWebIconDownLoader2::TWebIconDownLoader2(const QUrl& iconUrl, const QString& fileName, QNetworkAccessManager* net)
    : fUrl(iconUrl), fFileName(fileName), fNet(net)
{
}

TWebIconDownLoader2::~TWebIconDownLoader2()
{
    Abort();
}

void TWebIconDownLoader2::Start()
{
    if (QFileInfo::exists(fFileName) || !fNet)
        return;
    QDir().mkpath(QFileInfo(fFileName).absolutePath());
    fFile.setFileName(fFileName + QStringLiteral(".part"));
    if (!fFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QNetworkRequest request(fUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("QXExplorer"));
    // Redirects are followed except from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    fReply = fNet->get(request);
    // Without a cap the reply buffers all a site sends before we see any of
    // it: an endless body would grow in memory faster than we cut it off.
    fReply->setReadBufferSize(64 * 1024);
    fRunning = true;
    connect(fReply, &QNetworkReply::readyRead, this, &TWebIconDownLoader2::ReadSome);
    connect(fReply, &QNetworkReply::finished, this, &TWebIconDownLoader2::Finished);
}

void TWebIconDownLoader2::Abort()
{
    if (!fRunning)
        return;
    fRunning = false;
    if (fReply) {
        // Disconnects first so the finished signal that abort emits never reaches Finished.
        fReply->disconnect(this);
        fReply->abort();
        fReply->deleteLater();
    }
    Discard();
}

void TWebIconDownLoader2::Discard()
{
    fFile.close();
    fFile.remove();
}

void TWebIconDownLoader2::ReadSome()
{
    if (!fRunning || !fReply)
        return;
    const QByteArray chunk = fReply->readAll();
    // Written 1,000,000 plus a 65,536 chunk passes 1,048,576, so the download is dropped; a short
    // write drops it too. OnDone is called here because Abort does not call it.
    if (fWritten + chunk.size() > kMaxIconBytes || fFile.write(chunk) != chunk.size()) {
        Abort();
        if (OnDone)
            OnDone();
        return;
    }
    fWritten += chunk.size();
}

void TWebIconDownLoader2::Finished()
{
    if (!fRunning)
        return;
    // Drains the last bytes, which may still trip the cap and abort.
    ReadSome();
    if (!fRunning)
        return;
    fRunning = false;
    const int status = fReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 accepts replies that carry no HTTP code.
    const bool ok = fReply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300));
    fReply->deleteLater();
    if (!ok || fWritten == 0) {
        Discard();
    } else {
        fFile.close();
        // The old file goes first because rename fails onto an existing name.
        QFile::remove(fFileName);
        if (!fFile.rename(fFileName))
            fFile.remove();
    }
    if (OnDone)
        OnDone();
}
