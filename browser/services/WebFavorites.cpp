/*
 * Moves a user's bookmark file, Extensions/<user>/GXBookMarks.htm, to and from the favourites
 * service whose host is [Hosts] WebFavHost of UserHostConfig. Start picks the direction. Setup
 * failures thrown by StartDownload or StartUpload become a deferred Finish(false), and each
 * request's answer also ends in Finish, which emits Done at most once per Start. A download goes
 * to <user>.tmp, is decompressed to <user>.diped, and only then replaces the bookmark file. An
 * upload compresses the bookmark file to <user>/<user>.zip and posts it.
 */
#include "WebFavorites.h"

#include "DataUtils.h"
#include "WebRequest.h"
#include "platform/AtomicFile.h"
#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QTimer>
#include <QUrl>

namespace {

QString FavHost(const QString& root)
{
    return ReadIniString(root + QStringLiteral("UserHostConfig"), QStringLiteral("Hosts"), QStringLiteral("WebFavHost"),
                         QString());
}

QString Extensions(const QString& root)
{
    return root + QStringLiteral("Extensions/");
}

}  // namespace

QString BookmarkFileOf(const QString& root, const QString& userId)
{
    return Extensions(root) + userId + QStringLiteral("/GXBookMarks.htm");
}

QString FavoritesDownloadAddress(const QString& root, const QString& userId)
{
    const QString host = FavHost(root);
    if (host.isEmpty())
        return QString();
    // UserID is put in unencoded, while its salted MD5 hex is encoded. An empty host gives an
    // empty address, which callers treat as having no service.
    return host + QStringLiteral("fav_down.aspx?UserID=") + userId + QStringLiteral("&MessageR=")
           + EncodeUrlParam(SaltedMD5Hex(userId));
}

QString FavoritesUploadAddress(const QString& root, const QString& userId, const QString& flag)
{
    const QString host = FavHost(root);
    if (host.isEmpty())
        return QString();
    // The flag becomes isfav. For example, user 42 with flag 1 gives
    // fav_add.aspx?FileName=42.zip&isfav=1&UserID=42&MessageR=...
    return host + QStringLiteral("fav_add.aspx?FileName=") + userId + QStringLiteral(".zip&isfav=") + flag
           + QStringLiteral("&UserID=") + userId + QStringLiteral("&MessageR=") + EncodeUrlParam(SaltedMD5Hex(userId));
}

TFavFileTransfer::TFavFileTransfer(TDirection direction, const QString& root, const QString& userId, int flag,
                                   QObject* parent)
    : QObject(parent), fDirection(direction), fRoot(root), fUserID(userId), fFlag(flag)
{
}

TFavFileTransfer::~TFavFileTransfer() = default;

void TFavFileTransfer::Start()
{
    // A Start during a transfer is ignored.
    if (fRunning)
        return;
    fRunning = true;
    try {
        if (fDirection == Download)
            StartDownload();
        else
            StartUpload();
    } catch (...) {
        // Reported later, like every other result, so the caller sees one road.
        QTimer::singleShot(0, this, [this] { Finish(false); });
    }
}

void TFavFileTransfer::StartDownload()
{
    const QString address = FavoritesDownloadAddress(fRoot, fUserID);
    // An empty user id is refused even when a host is known, because every path below is built
    // from it.
    if (address.isEmpty() || fUserID.isEmpty())
        throw std::runtime_error("no favourites host");
    // A temporary file left by an earlier download is removed before the new request.
    QFile::remove(Extensions(fRoot) + fUserID + QStringLiteral(".tmp"));
    QDir().mkpath(Extensions(fRoot));
    fRequest = new TWebRequest(this);
    // A compressed reply longer than MaxInflatedBytes fails inside TWebRequest before anything is
    // written.
    fRequest->SetReplyCap(MaxInflatedBytes);
    connect(fRequest, &TWebRequest::Done, this, [this](bool ok, const QByteArray& body) {
        if (!ok) {
            Finish(false);
            return;
        }
        DownloadReceived(body);
    });
    fRequest->Get(QUrl(address));
}

void TFavFileTransfer::DownloadReceived(const QByteArray& body)
{
    try {
        const QString tmp = Extensions(fRoot) + fUserID + QStringLiteral(".tmp");
        const QString diped = Extensions(fRoot) + fUserID + QStringLiteral(".diped");
        // Any throw in this block, from a write or from DecompressFileToFile, ends in
        // Finish(false) and leaves the bookmark file as it was.
        if (!WriteFileAtomically(tmp, body))
            throw std::runtime_error("cannot write the download");
        // The user folder must exist before the bookmark file is written into it.
        QDir().mkpath(Extensions(fRoot) + fUserID);
        DecompressFileToFile(tmp, diped);
        // Only a whole, checked stream reaches the bookmark file, and atomically.
        QFile in(diped);
        if (!in.open(QIODevice::ReadOnly) || !WriteFileAtomically(BookmarkFileOf(fRoot, fUserID), in.readAll()))
            throw std::runtime_error("cannot replace the bookmark file");
        Finish(true);
    } catch (...) {
        Finish(false);
    }
}

void TFavFileTransfer::StartUpload()
{
    const QString bookmarks = BookmarkFileOf(fRoot, fUserID);
    const QString address = FavoritesUploadAddress(fRoot, fUserID, QString::number(fFlag));
    // A missing bookmark file or host throws, and Start's catch reports the failure later.
    if (!QFileInfo::exists(bookmarks) || address.isEmpty())
        throw std::runtime_error("nothing to upload");
    const QString zip = Extensions(fRoot) + fUserID + QLatin1Char('/') + fUserID + QStringLiteral(".zip");
    // Removing the old zip first means a compression that produces no file makes the open below
    // fail, rather than sending an earlier zip.
    QFile::remove(zip);
    CompressFileToFile(bookmarks, zip);
    QFile packed(zip);
    if (!packed.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the packed favourites");
    // PostMultipart takes the multipart object and parents it to the reply.
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    // The part has an empty field name and the zip's absolute local path as its file name.
    part.setRawHeader("Content-Disposition",
                      QByteArrayLiteral("form-data; name=\"\"; filename=\"") + QFileInfo(zip).absoluteFilePath().toUtf8()
                          + '"');
    part.setRawHeader("Content-Type", "File");
    part.setBody(packed.readAll());
    multi->append(part);
    fRequest = new TWebRequest(this);
    // Only the exact body "1" counts as success. Any other reply up to 1024 bytes is a failure,
    // and a longer one fails in TWebRequest.
    fRequest->SetReplyCap(1024);
    connect(fRequest, &TWebRequest::Done, this,
            [this](bool ok, const QByteArray& body) { Finish(ok && body == QByteArrayLiteral("1")); });
    fRequest->PostMultipart(QUrl(address), multi);
}

void TFavFileTransfer::Finish(bool ok)
{
    // The guard keeps Done to a single emit per Start.
    if (!fRunning)
        return;
    fRunning = false;
    emit Done(this, ok, fUserID);
}
