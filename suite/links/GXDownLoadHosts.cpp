/*
 * Gets the server host table by a form POST and parses its key=value reply into THostTable. The
 * table's entries are then written into the HostConfig and UserHostConfig INI files, after each
 * file has been checked and, if damaged, replaced from a built-in template. The login-host XML
 * file is checked and rewritten in place. Cookie sign-on and sign-off pages are opened through a
 * navigate callback with a salted user hash. Network results arrive only as ServerHostsReceived or
 * ServerHostsFailed.
 */
#include "GXDownLoadHosts.h"

#include "GXProcessMessages.h"
#include "GXUtils.h"
#include "WebParams.h"
#include "platform/AtomicFile.h"
#include "platform/FileSetAside.h"
#include "platform/RegularFile.h"
#include "platform/XmlFile.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <exception>

namespace {

// The key includes its '=', and its letter case is passed as written, as in "WebCommentHost=".
QString Field(const QString& reply, const char* key) { return ExtractAfterKey(QLatin1String(key), reply); }

// Fail lets callers pass a null error pointer, and it always returns false so it can end a check
// in one line.
bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

}  // namespace

bool THostTable::Parse(const QString& reply, QString* error)
{
    bool ok = false;
    // A missing or non-numeric action fails before any field is read, and any action other than 6
    // is rejected.
    const int action = Field(reply, "action=").toInt(&ok);
    if (!ok)
        return Fail(error, QStringLiteral("the host table has no action"));
    if (action != 6)
        return Fail(error, QStringLiteral("the host table's action is %1").arg(action));
    // Fields are stored before the checks below, so a later failure leaves the table partly
    // filled.
    UpdateHost = Field(reply, "updatehost=");
    IsFav = Field(reply, "isfav=");
    OnlineViewBaseHost = Field(reply, "onlineviewbasehost=");
    OnlineAddBaseHost = Field(reply, "onlineaddbasehost=");
    OnlineAdHost = Field(reply, "onlineadhost=");
    CommentViewBaseHost = Field(reply, "commentviewbasehost=");
    CommentAddBaseHost = Field(reply, "commentaddbasehost=");
    CommentAdHost = Field(reply, "commentadhost=");
    SuportHost = Field(reply, "suporthost=");
    UnSuportHost = Field(reply, "unsuporthost=");
    LoginHost = Field(reply, "loginhost=");
    LoginPort = Field(reply, "loginport=");
    WebCommentHost = Field(reply, "WebCommentHost=");
    WebNoteHost = Field(reply, "WebNoteHost=");
    WebIntroduceHost = Field(reply, "WebIntroduceHost=");
    WebFavPort = Field(reply, "webfavport=");
    FavHost = Field(reply, "favhost=");
    WebCookieLoginHost = Field(reply, "webcookieloginhost=");
    // The number is trimmed first, so " 1" gives 1.
    FavoritesFlag = IsFav.trimmed().toInt(&ok);
    if (!ok)
        return Fail(error, QStringLiteral("the host table's isfav \"%1\" is not a number").arg(IsFav));
    if (LoginHost.trimmed().isEmpty())
        return Fail(error, QStringLiteral("the host table names no login host"));
    Port = LoginPort.trimmed().toInt(&ok);
    // Only 1..65535 pass; "0", "70000" and "" all fail.
    if (!ok || Port <= 0 || Port > 65535)
        return Fail(error, QStringLiteral("the host table's loginport \"%1\" is not a port").arg(LoginPort));
    return true;
}

bool THostTable::WriteHostFiles(const QString& installRoot, QString* error) const
{
    // installRoot is joined without a separator, so it must end with one.
    const QString hostConfig = installRoot + QStringLiteral("HostConfig");
    const QString userHostConfig = installRoot + QStringLiteral("UserHostConfig");
    const QString comments = QStringLiteral("OnlineCommentHost");
    // Each row references the table's own strings; the rows exist only for this call.
    const struct {
        const QString& file;
        QString section, key;
        const QString& value;
    } writes[] = {
        {hostConfig, QStringLiteral("Hosts"), QStringLiteral("UpdateSessionFile"), UpdateHost},
        {userHostConfig, QStringLiteral("Hosts"), QStringLiteral("WebFavHost"), FavHost},
        {userHostConfig, QStringLiteral("Ports"), QStringLiteral("WebFavPort"), WebFavPort},
        {userHostConfig, comments, QStringLiteral("OnlineViewBaseHost"), OnlineViewBaseHost},
        {userHostConfig, comments, QStringLiteral("OnlineAddBaseHost"), OnlineAddBaseHost},
        {userHostConfig, comments, QStringLiteral("OnlineAdHost"), OnlineAdHost},
        {userHostConfig, comments, QStringLiteral("CommentViewBaseHost"), CommentViewBaseHost},
        {userHostConfig, comments, QStringLiteral("CommentAddBaseHost"), CommentAddBaseHost},
        {userHostConfig, comments, QStringLiteral("CommentAdHost"), CommentAdHost},
        {userHostConfig, comments, QStringLiteral("WebCommentHost"), WebCommentHost},
        {userHostConfig, comments, QStringLiteral("WebNoteHost"), WebNoteHost},
        {userHostConfig, comments, QStringLiteral("WebIntroduceHost"), WebIntroduceHost},
        {userHostConfig, comments, QStringLiteral("SuportHost"), SuportHost},
        {userHostConfig, comments, QStringLiteral("UnSuportHost"), UnSuportHost},
    };
    // Both files are repaired before any write; a failed repair stops everything and keeps the
    // repair's message.
    for (const QString& file : {hostConfig, userHostConfig})
        if (!RepairHostFile(file, error))
            return false;
    for (const auto& w : writes)
        if (!w.value.isEmpty() && !WriteIniString(w.file, w.section, w.key, w.value))
            return Fail(error, QStringLiteral("cannot write %1").arg(w.file));
    return true;
}

bool RepairHostFile(const QString& fileName, QString* error)
{
    const QFileInfo info(fileName);
    const bool hostConfig = info.fileName() == QLatin1String("HostConfig");
    // A directory in the file's place counts as damaged.
    bool damaged = info.isDir();
    if (!damaged && info.exists()) {
        QByteArray bytes;
        // A file counts as damaged if it is over MaxHostFileBytes, cannot be read as a regular
        // file, or holds a NUL byte.
        damaged = info.size() > MaxHostFileBytes || !ReadRegularFile(fileName, bytes) || bytes.contains('\0');
    }
    if (!damaged && hostConfig) {
        // A missing entry reads as an empty string, which QUrl treats as invalid. So a HostConfig
        // that is missing, or lacks an http or https login URL, is rebuilt, while a missing
        // UserHostConfig is left absent.
        const QUrl query(ReadIniString(fileName, QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"), QString()));
        damaged = !query.isValid() || (query.scheme() != QLatin1String("http") && query.scheme() != QLatin1String("https"));
    }
    if (!damaged)
        return true;
    // The template is the Qt resource with the same file name.
    QFile source(QStringLiteral(":/hosttemplates/") + info.fileName());
    if (!source.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("%1 已损坏，且没有安装时的模板").arg(fileName));
    const QByteArray bytes = source.readAll();
    // Only something that is there, including a dangling symlink, is set aside; a failed set-aside
    // stops the repair before any write.
    if ((info.exists() || info.isSymLink()) && SetFileAsideAndTell(fileName, QStringLiteral("已改用安装时的设置"), error).isEmpty())
        return false;
    return WriteFileAtomically(fileName, bytes, error);
}

bool CheckLoginHostFile(const QString& fileName, QString* error)
{
    QDomDocument doc;
    QString why;
    if (!LoadXmlFile(fileName, doc, &why))
        return Fail(error, why);
    // Only the root's direct LoginServer child counts.
    if (doc.documentElement().firstChildElement(QStringLiteral("LoginServer")).isNull())
        return Fail(error, QStringLiteral("%1 has no LoginServer element").arg(fileName));
    return true;
}

bool WriteLoginHostFile(const QString& fileName, const QString& address, const QString& port, QString* error)
{
    QDomDocument doc;
    QString why;
    if (!LoadXmlFile(fileName, doc, &why))
        return Fail(error, why);
    QDomElement server = doc.documentElement().firstChildElement(QStringLiteral("LoginServer"));
    if (server.isNull())
        return Fail(error, QStringLiteral("%1 has no LoginServer element").arg(fileName));
    // The address and port are stored as given; no format is checked.
    server.setAttribute(QStringLiteral("Address"), address);
    server.setAttribute(QStringLiteral("Port"), port);
    return SaveXmlFile(fileName, doc, error);
}

// ---- TGetServerHostExcuter ----

TGetServerHostExcuter::TGetServerHostExcuter(const QString& userId, const QString& url, QObject* parent)
    : QObject(parent), UserID(userId), URL(QUrl(url)), fManager(new QNetworkAccessManager(this))
{
    // The request goes out at construction, and replies come back through the event loop.
    PostRequest();
}

TGetServerHostExcuter::~TGetServerHostExcuter()
{
    if (fReply) {
        // Disconnecting before abort keeps abort's finished signal from reaching ReplyFinished on
        // an object being destroyed.
        fReply->disconnect(this);
        fReply->abort();
    }
}

QByteArray TGetServerHostExcuter::BuildRequest(const QString& userId)
{
    // MessageR is the salted MD5 of the user ID; both parts are URL-encoded, so the Latin-1
    // conversion loses nothing.
    return QStringLiteral("UserID=%1&MessageR=%2")
        .arg(EncodeUrlParam(userId), EncodeUrlParam(SaltedMD5Hex(userId)))
        .toLatin1();
}

void TGetServerHostExcuter::PostRequest()
{
    QNetworkRequest request(URL);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(TransferTimeoutMs);
    // This policy follows redirects but refuses any that go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    fReply = fManager->post(request, BuildRequest(UserID));
    connect(fReply, &QNetworkReply::readyRead, this, [this] {
        // The table is a few hundred bytes: a longer body is no host table.
        if (fReply->bytesAvailable() > MaxReplyBytes || fReply->size() > MaxReplyBytes) {
            QNetworkReply* reply = fReply;
            // fReply is cleared first so the destructor and ReplyFinished both find nothing left
            // to handle.
            fReply = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            ReportFailure(QStringLiteral("the host table is longer than %1 bytes").arg(MaxReplyBytes));
        }
    });
    connect(fReply, &QNetworkReply::finished, this, &TGetServerHostExcuter::ReplyFinished);
}

void TGetServerHostExcuter::ReplyFinished()
{
    QNetworkReply* reply = fReply;
    fReply = nullptr;
    // A reply already dropped for its size leaves fReply null, so it is not reported a second
    // time.
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        ReportFailure(QStringLiteral("host query to %1 failed: %2").arg(URL.toString(), reply->errorString()));
        return;
    }
    const QByteArray body = reply->readAll();
    // This repeats the size check on the whole body, since readyRead may not have seen every byte.
    if (body.size() > MaxReplyBytes) {
        ReportFailure(QStringLiteral("the host table is longer than %1 bytes").arg(MaxReplyBytes));
        return;
    }
    QString text;
    try {
        // The reply is read as Latin-1 and then URL-decoded; a decoding exception becomes a
        // reported failure instead of escaping the slot.
        text = DecodeUrlParam(QString::fromLatin1(body));
    } catch (const std::exception& e) {
        ReportFailure(QStringLiteral("the host table cannot be decoded: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    // An empty decoded reply is reported as a failure rather than handed on as a table.
    if (text.isEmpty()) {
        ReportFailure(QStringLiteral("the host query's reply is empty"));
        return;
    }
    emit ServerHostsReceived(text);
}

void TGetServerHostExcuter::ReportFailure(const QString& reason) { emit ServerHostsFailed(reason); }

// ---- Cookie requests ----

TRequireCookieExcuter::TRequireCookieExcuter(const QString& userId, TNavigate webBrowser, const QString& cookieUrl,
                                             const QString& password)
    : UserID(userId), Password(password), CookieURL(cookieUrl), fWebBrowser(std::move(webBrowser))
{
}

// The parameters follow a '?' appended to CookieURL as it stands.
QUrl TRequireCookieExcuter::Address() const { return QUrl(CookieURL + QLatin1Char('?') + BuildParams()); }

void TRequireCookieExcuter::Navigate() const
{
    // With no browser callback set, nothing is opened.
    if (fWebBrowser)
        fWebBrowser(Address());
}

void TRequireCookieExcuter::Request() const
{
    // Every exception from the callback is swallowed here, so Request never throws.
    try {
        Navigate();
    } catch (...) {
        // Sign-on is best effort: the pages then ask for a login themselves.
    }
}

QString TRequireGetCookieExcuter::BuildParams() const
{
    // action=1 sends the user ID, the password's MD5 as pd and the salted ID hash.
    return QStringLiteral("action=1&UserID=%1&pd=%2&MessageR=%3")
        .arg(EncodeUrlParam(UserID), EncodeUrlParam(MD5Hex(Password)), EncodeUrlParam(SaltedMD5Hex(UserID)));
}

QString TRequireEraserCookieExcuter::BuildParams() const
{
    // action=0 sends no password, only the ID and its salted hash.
    return QStringLiteral("action=0&UserID=%1&MessageR=%2").arg(EncodeUrlParam(UserID), EncodeUrlParam(SaltedMD5Hex(UserID)));
}
