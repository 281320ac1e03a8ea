// The browser's web services of the stand-in: login, favourites, page posts
// and the update session file.
#include "StandinWebService.h"

#include "platform/AnsiText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <thread>

namespace {

// The service's form encoding (UTF-8; A-Z a-z 0-9 *@._-$!'() kept, blank "+").
QString FormEncoded(const QString& text)
{
    // Whitespace is trimmed first, and each byte outside the kept set becomes %XX in upper-case
    // hex: " a b/" gives "a+b%2F".
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : text.trimmed().toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || std::strchr("*@._-$!'()", c))
            out += QLatin1Char(c);
        else if (c == ' ')
            out += QLatin1Char('+');
        else
        {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 15]);
        }
    }
    return out;
}

QUrlQuery FormOf(const std::string& body)
{
    // A plus means a blank in a form body, which QUrlQuery does not decode itself, so it becomes a
    // space before parsing; a literal plus arrives as %2B and survives.
    return QUrlQuery(QString::fromStdString(body).replace(QLatin1Char('+'), QLatin1Char(' ')));
}

QString FormValue(const QUrlQuery& form, const char* key)
{
    // FullyDecoded turns percent escapes back into characters, so the value matches what the
    // client typed.
    return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

QString QueryValue(const httplib::Request& request, const char* name)
{
    // A missing parameter yields an empty string, which the routes treat as no login.
    return request.has_param(name) ? QString::fromStdString(request.get_param_value(name)) : QString();
}

// Inflates a zlib stream; empty when it is not a whole stream or grows past the cap.
QByteArray Inflate(const QByteArray& in, qint64 cap)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    QByteArray out;
    char chunk[16384];
    int rc = Z_OK;
    // The loop runs while inflate keeps reporting progress and the output has not passed the cap;
    // a truncated input ends without Z_STREAM_END.
    while (rc == Z_OK && out.size() <= cap) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    // Only a stream that reached its end within the cap counts; errors, truncation and overflow
    // return an empty array, as does a whole stream of nothing, and callers read empty as
    // rejection.
    return rc == Z_STREAM_END && out.size() <= cap ? out : QByteArray();
}

}  // namespace

TStandinWebService::TFault TStandinWebService::FaultByName(const QString& name, bool* ok)
{
    // The name table is built once, on the first call.
    static const QHash<QString, TFault> names = {
        {QStringLiteral("none"), TFault::None},          {QStringLiteral("silence"), TFault::Silence},
        {QStringLiteral("500"), TFault::ServerError},     {QStringLiteral("nonzlib"), TFault::NotZlib},
        {QStringLiteral("truncated"), TFault::TruncatedZlib}, {QStringLiteral("huge"), TFault::HugeBody}};
    // Unknown names set *ok false and fall back to None, so a caller can tell a wrong name from
    // "none".
    if (ok)
        *ok = names.contains(name);
    return names.value(name, TFault::None);
}

void TStandinWebService::SetBrowserVersion(const QString& version, bool mustUpdate)
{
    // fLock guards every per-login map, the post list and the browser version, since httplib
    // serves requests on its own threads.
    QMutexLocker lock(&fLock);
    fBrowserVersion = version;
    fMustUpdate = mustUpdate;
}

QByteArray TStandinWebService::FavoritesStream(const QString& login) const
{
    QMutexLocker lock(&fLock);
    return fFavStreams.value(login);
}

void TStandinWebService::SetFavoritesStream(const QString& login, const QByteArray& zlibStream)
{
    QMutexLocker lock(&fLock);
    fFavStreams.insert(login, zlibStream);
}

int TStandinWebService::FavoritesFlag(const QString& login) const
{
    QMutexLocker lock(&fLock);
    return fFavorites.value(login, 0);
}

QString TStandinWebService::UploadedFavoritesFlag(const QString& login) const
{
    QMutexLocker lock(&fLock);
    return fUploadedFlags.value(login);
}

QByteArray TStandinWebService::PostsJson() const
{
    QMutexLocker lock(&fLock);
    // Each stored post is already compact JSON, so joining them inside brackets yields an array;
    // no posts give "[]".
    return "[" + fPosts.join(",") + "]";
}

void TStandinWebService::RegisterBrowserRoutes()
{
    // A fault answers instead of the service; false lets the service answer.
    auto faulted = [this](httplib::Response& response, bool zlibRoute) {
        // fFault is read per request, so changing it affects the next request without registering
        // routes again.
        switch (fFault.load()) {
        case TFault::None:
            return false;
        case TFault::Silence:
            // Hold the request until the client gives up or the service stops.
            for (int i = 0; i < 600 && !fStopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            response.status = 504;
            return true;
        case TFault::ServerError:
            response.status = 500;
            response.set_content("server error", "text/plain");
            return true;
        case TFault::NotZlib:
            // An HTML body comes back where the client expects service data.
            response.set_content("<html>not found</html>", "text/html");
            return true;
        case TFault::TruncatedZlib: {
            // Routes without a zlib body are served normally under this fault.
            if (!zlibRoute)
                return false;
            // 4096 repeated bytes compress to a short stream, which is then cut.
            QByteArray page(4096, 'x');
            uLongf size = compressBound(uLong(page.size()));
            QByteArray packed(qsizetype(size), Qt::Uninitialized);
            compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(page.constData()),
                      uLong(page.size()), Z_DEFAULT_COMPRESSION);
            packed.resize(qsizetype(size) - 6);  // the end of the stream and its checksum are lost
            response.set_content(packed.toStdString(), "application/octet-stream");
            return true;
        }
        case TFault::HugeBody: {
            // 1 GiB of body, streamed, so the stand-in itself never holds it.
            const size_t total = size_t(1) << 30;
            // total is announced as the body length; the provider is called repeatedly and writes
            // at most 64 KiB per call, and returning false once stopping ends the transfer.
            response.set_content_provider(total, "application/octet-stream",
                                          [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                              if (fStopping)
                                                  return false;
                                              static const std::string block(65536, 'z');
                                              sink.write(block.data(), std::min(length, block.size()));
                                              (void)offset;
                                              return true;
                                          });
            return true;
        }
        }
        return false;
    };

    // The reply is @-separated key=value pairs, AResult=0@ when refused. Acceptance needs a
    // non-empty UserID, a MessageR equal to Signature(login) and PasswordMatches on the pd field.
    fServer->Post("/browserlogin", [this, faulted](const httplib::Request& request, httplib::Response& response) {
        if (faulted(response, false))
            return;
        const QUrlQuery form = FormOf(request.body);
        const QString login = FormValue(form, "UserID");
        const QString digest = FormValue(form, "pd");
        const bool accepted = !login.isEmpty() && FormValue(form, "MessageR") == Signature(login)
                              && PasswordMatches(login, digest);
        QString reply = QStringLiteral("AResult=0@");
        if (accepted) {
            const QString displayName = DisplayNameOf(login);
            TWebAccount web;
            {
                QMutexLocker lock(&fLock);
                // The web account is copied under the lock and formatted outside it; an unknown
                // login yields a default TWebAccount.
                web = fWebAccounts.value(login);
            }
            // QQ and HeadHash go in as stored while the other fields are form-encoded, so a
            // display name with a blank comes out with a plus.
            reply = QStringLiteral("AResult=1@QQ=%1@MSN=%2@Aliww=%3@DisplayName=%4@HeadImageHashValue=%5@")
                        .arg(web.QQ, FormEncoded(web.MSN), FormEncoded(web.Aliww),
                             FormEncoded(displayName), web.HeadHash);
        }
        response.set_content(reply.toStdString(), "text/plain; charset=utf-8");
    });

    // Missing or mis-signed requests get 403 and a login with no stored stream 404; otherwise the
    // stored zlib stream is sent as it was uploaded.
    fServer->Get("/fav_down.aspx", [this, faulted](const httplib::Request& request, httplib::Response& response) {
        if (faulted(response, true))
            return;
        const QString login = QueryValue(request, "UserID");
        if (login.isEmpty() || QueryValue(request, "MessageR") != Signature(login)) {
            response.status = 403;
            return;
        }
        const QByteArray stream = FavoritesStream(login);
        if (stream.isEmpty()) {
            response.status = 404;
            return;
        }
        response.set_content(stream.toStdString(), "application/octet-stream");
    });

    // No fault applies here; the upload is judged only on its signature and shape, and every
    // refusal answers the body 0.
    fServer->Post("/fav_add.aspx", [this](const httplib::Request& request, httplib::Response& response) {
        const QString login = QueryValue(request, "UserID");
        const bool signedRight = !login.isEmpty() && QueryValue(request, "MessageR") == Signature(login);
        const auto files = request.files;
        // Exactly one multipart part with an empty name and the content type "File" is accepted.
        const bool onePart = files.size() == 1 && files.begin()->first.empty()
                             && files.begin()->second.content_type == "File";
        if (!signedRight || !onePart) {
            response.set_content("0", "text/plain");
            return;
        }
        const QByteArray stream = QByteArray::fromStdString(files.begin()->second.content);
        // The upload is kept compressed, but only when it inflates completely to at most 32 MiB.
        if (Inflate(stream, 32 * 1024 * 1024).isEmpty()) {
            response.set_content("0", "text/plain");
            return;
        }
        SetFavoritesStream(login, stream);
        {
            QMutexLocker lock(&fLock);
            // The isfav parameter is stored as sent, empty when absent, and the favourites flag is
            // then set to 1.
            fUploadedFlags.insert(login, QueryValue(request, "isfav"));
        }
        SetFavoritesFlag(login, 1);
        response.set_content("1", "text/plain");
    });

    // Page posts: share, introduce, comments, notes and votes.
    const char* postPaths[] = {"/onlineadd.aspx", "/introduce/recommurl_add.aspx", "/introduce/hotfav_add.aspx",
                               "/addreview.aspx", "/Note_add.aspx", "/notes/Note_add.aspx", "/suport", "/unsuport"};
    for (const char* path : postPaths) {
        // path points to a string literal, so the captured pointer stays valid after the array
        // goes out of scope.
        fServer->Post(path, [this, path, faulted](const httplib::Request& request, httplib::Response& response) {
            // Only the two faults that say nothing about the body apply to posts; under the others
            // the post is stored and answered as usual.
            if (fFault.load() == TFault::ServerError || fFault.load() == TFault::Silence) {
                faulted(response, false);
                return;
            }
            const QUrlQuery form = FormOf(request.body);
            const QString login = FormValue(form, "UserID");
            if (FormValue(form, "MessageR") != Signature(login)) {
                response.status = 403;
                response.set_content("refused", "text/plain");
                return;
            }
            QJsonObject post{{QStringLiteral("path"), QLatin1String(path)}};
            // Every decoded field is copied into the post; a field sent twice keeps its later
            // value, since insert replaces.
            for (const auto& item : form.queryItems(QUrl::FullyDecoded))
                post.insert(item.first, item.second);
            {
                QMutexLocker lock(&fLock);
                // The post is stored before the gate, so /_posts and the comment panel show it
                // while its reply is still held.
                fPosts << QJsonDocument(post).toJson(QJsonDocument::Compact);
            }
            {
                QMutexLocker gate(&fGateLock);
                // fHeldReplies counts replies waiting at the gate; each waits while fGateHeld is
                // set, and stopping releases it.
                ++fHeldReplies;
                while (fGateHeld && !fStopping)
                    fGateOpened.wait(&fGateLock);
                --fHeldReplies;
            }
            response.set_content("1", "text/plain");
        });
    }
    fServer->Get("/_posts", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(PostsJson().toStdString(), "application/json");
    });

    // The comment panel: the comments stored for one address, newest first.
    fServer->Get("/allreview.aspx", [this](const httplib::Request& request, httplib::Response& response) {
        const QString address = QueryValue(request, "URL");
        QString items;
        int count = 0;
        {
            QMutexLocker lock(&fLock);
            // Walking the list backwards gives newest first; only /addreview.aspx posts whose URL
            // field equals the URL parameter exactly count.
            for (auto it = fPosts.crbegin(); it != fPosts.crend(); ++it) {
                const QJsonObject post = QJsonDocument::fromJson(*it).object();
                if (post.value(QStringLiteral("path")).toString() != QLatin1String("/addreview.aspx") ||
                    post.value(QStringLiteral("URL")).toString() != address)
                    continue;
                ++count;
                // Name and comment are HTML-escaped, since they come straight from posted forms.
                items += QStringLiteral("<li><b>%1</b>: %2</li>")
                             .arg(post.value(QStringLiteral("UserName")).toString().toHtmlEscaped(),
                                  post.value(QStringLiteral("Data")).toString().toHtmlEscaped());
            }
        }
        // The title carries the count, so three matching comments give a title starting with 3.
        const QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1条评论</title></head>"
                                            "<body><ul id=\"comments\">%2</ul></body></html>")
                                 .arg(count)
                                 .arg(items);
        response.set_content(html.toStdString(), "text/html; charset=utf-8");
    });

    // The online panel: who reads the address besides the user (nobody, here).
    fServer->Get("/onlineview.aspx", [](const httplib::Request& request, httplib::Response& response) {
        // A strip of a page: one small line, nothing to scroll.
        const QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>在线网友</title></head>"
                                            "<body style=\"margin:4px;font:12px sans-serif;overflow:hidden\">"
                                            "本页在线网友 0 人<span id=\"address\" hidden>%1</span></body></html>")
                                 .arg(QueryValue(request, "URL").toHtmlEscaped());
        // The count shown is fixed at 0; the escaped address only rides along in a hidden span.
        response.set_content(html.toStdString(), "text/html; charset=utf-8");
    });

    // Plain pages: the first run's welcome page, the panels' advert pages and
    // the community pages the bars open.
    const std::pair<const char*, const char*> plainPages[] = {
        {"/fun.htm", "欢迎使用"},          {"/reviewad.aspx", "网站评论"},
        {"/onlinead.aspx", "在线网友"},    {"/introduce/", "阅读广场"},
        {"/introduce/hotcomm.aspx", "热门推荐"}, {"/introduce/onlineview.aspx", "网友推荐"},
        {"/comments/", "评论大厅"},        {"/notes/", "笔记中心"},
    };
    for (const auto& [path, title] : plainPages) {
        // Each page's HTML is built once here and captured by value, so a request only copies it.
        const std::string html = std::string("<html><head><meta charset=\"utf-8\"><title>") + title +
                                 "</title></head><body><h1>" + title + "</h1></body></html>";
        fServer->Get(path, [html](const httplib::Request&, httplib::Response& response) {
            response.set_content(html, "text/html; charset=utf-8");
        });
    }

    fServer->Get("/update/Session.ini", [this, faulted](const httplib::Request&, httplib::Response& response) {
        if (faulted(response, false))
            return;
        // The lock is held while formatting, so the version and the must-update flag are read as
        // the pair SetBrowserVersion last set.
        QMutexLocker lock(&fLock);
        // Lines end with CR LF, and MustUpdate's Default is 1 or 0.
        const QString ini = QStringLiteral("[Update]\r\nGXBrowserVer=%1\r\n[MustUpdate]\r\nDefault=%2\r\n")
                                .arg(fBrowserVersion, fMustUpdate ? QStringLiteral("1") : QStringLiteral("0"));
        response.set_content(ini.toStdString(), "text/plain");
    });
}
