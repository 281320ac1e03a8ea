#include "StandinWebService.h"

#include "platform/AnsiText.h"
#include "standin/store/AccountStore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QUrlQuery>
#include <QUuid>
#include <httplib.h>

namespace {

// Name of the session cookie that /cookie sets and clears and that CookieToken looks for.
const char* const kCookieName = "QXWebSession";

// Form encoding of the service: UTF-8, A-Z a-z 0-9 *@._-$!'() kept, blank "+".
std::string FormEncode(const QString& text)
{
    // Bytes outside the kept set become %XY with upper-case hex; for example "a b=c" gives
    // "a+b%3Dc", since '=' is 0x3D and 0x3D >> 4 is 3 and 0x3D & 15 is 13, which is 'D'.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Leading and trailing blanks are dropped before encoding, and a non-ASCII character is
    // encoded byte by byte from its UTF-8 form.
    for (const char c : text.trimmed().toUtf8()) {
        // The unsigned copy keeps std::isalnum in its defined range and gives the nibble indexes 0
        // to 15.
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || std::strchr("*@._-$!'()", c))
            out += c;
        else if (c == ' ')
            out += '+';
        else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

QString Param(const httplib::Request& request, const char* name)
{
    // Gives an empty string for an absent parameter, so a missing one looks the same as an empty
    // one to callers.
    return request.has_param(name) ? QString::fromStdString(request.get_param_value(name)) : QString();
}

QString CookieToken(const httplib::Request& request)
{
    // Takes the first "QXWebSession=" pair of the Cookie header and answers an empty token when
    // there is none.
    const QString cookies = QString::fromStdString(request.get_header_value("Cookie"));
    const QString prefix = QLatin1String(kCookieName) + QLatin1Char('=');
    for (const QString& part : cookies.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (p.startsWith(prefix))
            return p.mid(prefix.size());
    }
    return QString();
}

}  // namespace

TStandinWebService::TStandinWebService(TAccountStore& store, int messagingPort, QObject* parent)
    : QObject(parent), fStore(store), fMessagingPort(messagingPort), fServer(std::make_unique<httplib::Server>())
{
    // Counts every query, even a refused one; a bad or missing signature gets the bare "action=0@"
    // instead of the table.
    fServer->Post("/hosts", [this](const httplib::Request& request, httplib::Response& response) {
        ++fHostQueries;
        // The body is read as the form it is: UserID and MessageR.
        const QUrlQuery form(QString::fromStdString(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
        const QString login = form.queryItemValue(QStringLiteral("UserID"), QUrl::FullyDecoded);
        const QString signature = form.queryItemValue(QStringLiteral("MessageR"), QUrl::FullyDecoded);
        // An empty UserID is refused even though Signature would still hash it.
        const bool signedRight = !login.isEmpty() && signature == Signature(login);
        response.set_content(FormEncode(signedRight ? HostTable(login) : QStringLiteral("action=0@")),
                             "text/plain; charset=utf-8");
    });
    fServer->Get("/cookie", [this](const httplib::Request& request, httplib::Response& response) {
        ++fCookieRequests;
        const QString login = Param(request, "UserID").trimmed();
        const bool signedRight = !login.isEmpty() && Param(request, "MessageR") == Signature(login);
        const QString action = Param(request, "action");
        // Sign-in needs action 1, a valid signature and pd matching the stored digest. The new
        // token is 32 hex digits without braces and maps to the login in fSessions.
        if (signedRight && action == QLatin1String("1") && PasswordMatches(login, Param(request, "pd"))) {
            const QString token = QUuid::createUuid().toString(QUuid::Id128);
            {
                QMutexLocker lock(&fLock);
                fSessions.insert(token, login);
            }
            response.set_header("Set-Cookie", QStringLiteral("%1=%2; Path=/; HttpOnly")
                                                  .arg(QLatin1String(kCookieName), token)
                                                  .toStdString());
            response.set_content("signed in", "text/plain");
        } else if (signedRight && action == QLatin1String("0")) {
            QMutexLocker lock(&fLock);
            fSessions.remove(CookieToken(request));
            response.set_header("Set-Cookie",
                                QStringLiteral("%1=; Path=/; Max-Age=0").arg(QLatin1String(kCookieName)).toStdString());
            response.set_content("signed out", "text/plain");
        } else {
            response.status = 403;
            response.set_content("refused", "text/plain");
        }
    });
    // The browser's search engines: a page titled with the raw query, so a user
    // (and a test) sees exactly how the browser encoded the words.
    for (const char* path : {"/baidu", "/search"})
        fServer->Get(path, [](const httplib::Request& request, httplib::Response& response) {
            // The query is taken raw from the target, not URL-decoded, and HTML-escaped so it can
            // sit in the title and the body unchanged.
            const auto at = request.target.find('?');
            const QString query =
                QString::fromStdString(at == std::string::npos ? std::string() : request.target.substr(at + 1))
                    .toHtmlEscaped();
            response.set_content(QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p></body></html>")
                                     .arg(query)
                                     .toStdString(),
                                 "text/html; charset=utf-8");
        });
    // Answers an empty body when the cookie names no known session.
    fServer->Get("/whoami", [this](const httplib::Request& request, httplib::Response& response) {
        QMutexLocker lock(&fLock);
        response.set_content(fSessions.value(CookieToken(request)).toStdString(), "text/plain; charset=utf-8");
    });
    RegisterBrowserRoutes();
    RegisterInfoPages();
    RegisterServicePages();
}

TStandinWebService::~TStandinWebService()
{
    // Set first so a handler waiting in OnServiceThread gives up instead of waiting for this
    // thread, which is busy here.
    fStopping = true;
    ReleasePostReplies();  // the server's workers must finish to stop
    // stop() comes only after the gate is open, because a held post would otherwise keep its
    // worker busy; the join then waits for listen_after_bind to return.
    fServer->stop();
    if (fThread.joinable())
        fThread.join();
}

void TStandinWebService::HoldPostReplies()
{
    // While held, page posts are still recorded but their replies wait for ReleasePostReplies.
    QMutexLocker lock(&fGateLock);
    fGateHeld = true;
}

void TStandinWebService::ReleasePostReplies()
{
    QMutexLocker lock(&fGateLock);
    fGateHeld = false;
    fGateOpened.wakeAll();
}

int TStandinWebService::HeldPostReplies() const
{
    QMutexLocker lock(&fGateLock);
    return fHeldReplies;
}

// A second call while the server thread exists returns false without rebinding.
bool TStandinWebService::Listen(int port)
{
    if (fThread.joinable())
        return false;
    // fPort becomes -1 when a given port cannot be bound; bind_to_any_port reports its own failure
    // as a non-positive port.
    fPort = port == 0 ? fServer->bind_to_any_port("127.0.0.1") : (fServer->bind_to_port("127.0.0.1", port) ? port : -1);
    if (fPort <= 0)
        return false;
    fThread = std::thread([this] { fServer->listen_after_bind(); });
    // Spins until the server accepts, so a caller can send requests as soon as Listen returns
    // true.
    while (!fServer->is_running())
        std::this_thread::yield();
    return true;
}

QString TStandinWebService::BaseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(fPort); }

void TStandinWebService::SetFavoritesFlag(const QString& login, int flag)
{
    QMutexLocker lock(&fLock);
    fFavorites.insert(login, flag);
}

void TStandinWebService::SeedFavoritesFlags(const QByteArray& json)
{
    // Malformed JSON or a missing "accounts" array yields an empty array, so nothing changes.
    for (const QJsonValue& v : QJsonDocument::fromJson(json).object().value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject account = v.toObject();
        const QString login = account.value(QStringLiteral("login")).toString();
        // isfav changes only when present. The other four fields are overwritten, with an empty
        // string when absent, and an entry is created even for an empty login.
        if (account.contains(QStringLiteral("isfav")))
            SetFavoritesFlag(login, account.value(QStringLiteral("isfav")).toInt());
        QMutexLocker lock(&fLock);
        TWebAccount& web = fWebAccounts[login];
        web.QQ = account.value(QStringLiteral("qq")).toString();
        web.MSN = account.value(QStringLiteral("msn")).toString();
        web.Aliww = account.value(QStringLiteral("aliww")).toString();
        web.HeadHash = account.value(QStringLiteral("headhash")).toString();
    }
}

QString TStandinWebService::Signature(const QString& login)
{
    // Hashes the ANSI bytes of the login followed by a fixed salt and answers 32 upper-case hex
    // digits, which /hosts and /cookie compare exactly.
    return QString::fromLatin1(
        QCryptographicHash::hash(ToAnsi(login + QStringLiteral("5E07A3F9B26C")), QCryptographicHash::Md5).toHex().toUpper());
}

QString TStandinWebService::HostTable(const QString& login) const
{
    int favorites = 0;
    {
        QMutexLocker lock(&fLock);
        // A login never given a flag reports 0.
        favorites = fFavorites.value(login, 0);
    }
    const QString base = BaseURL();
    const QString fields[][2] = {
        {QStringLiteral("updatehost"), base + QStringLiteral("/update/Session.ini")},
        {QStringLiteral("isfav"), QString::number(favorites)},
        {QStringLiteral("onlineviewbasehost"), base + QStringLiteral("/onlineview.aspx?")},
        {QStringLiteral("onlineaddbasehost"), base + QStringLiteral("/onlineadd.aspx")},
        {QStringLiteral("onlineadhost"), base + QStringLiteral("/onlinead.aspx")},
        {QStringLiteral("commentviewbasehost"), base + QStringLiteral("/allreview.aspx?")},
        {QStringLiteral("commentaddbasehost"), base + QStringLiteral("/addreview.aspx")},
        {QStringLiteral("commentadhost"), base + QStringLiteral("/reviewad.aspx")},
        {QStringLiteral("suporthost"), base + QStringLiteral("/suport")},
        {QStringLiteral("unsuporthost"), base + QStringLiteral("/unsuport")},
        {QStringLiteral("loginhost"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("loginport"), QString::number(fMessagingPort)},
        {QStringLiteral("WebCommentHost"), base + QStringLiteral("/comments/")},
        {QStringLiteral("WebNoteHost"), base + QStringLiteral("/notes/")},
        {QStringLiteral("WebIntroduceHost"), base + QStringLiteral("/introduce/")},
        {QStringLiteral("webfavport"), QString::number(fPort)},
        {QStringLiteral("favhost"), base + QStringLiteral("/")},
        {QStringLiteral("webcookieloginhost"), base + QStringLiteral("/cookie")},
    };
    // Each field is appended as "name=value@" in the array's order after "action=6@". FormEncode
    // later keeps the '@' separators but encodes '=', ':' and '/'.
    QString table = QStringLiteral("action=6@");
    for (const auto& field : fields)
        table += field[0] + QLatin1Char('=') + field[1] + QLatin1Char('@');
    return table;
}

bool TStandinWebService::OnServiceThread(const std::function<void()>& work)
{
    // Work already on the owning thread runs directly, because queuing it and then waiting would
    // block the very loop that must run it.
    if (QThread::currentThread() == thread()) {
        work();
        return true;
    }
    // The store lives on the service's own thread: ask there, and give up
    // when the service is going away (its thread may be waiting for us).
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        this,
        [work, done] {
            work();
            done->release();
        },
        Qt::QueuedConnection);
    // Polls every 50 ms so that fStopping is noticed while the owning thread is not serving its
    // queue.
    while (!done->tryAcquire(1, 50))
        if (fStopping)
            return false;
    return true;
}

bool TStandinWebService::PasswordMatches(const QString& login, const QString& upperDigest)
{
    // Stays false when the work never runs because the service is stopping.
    auto matches = std::make_shared<bool>(false);
    OnServiceThread([this, matches, login, upperDigest] {
        const auto account = fStore.FindAccount(login);
        *matches = account && !upperDigest.isEmpty() && account->PasswordDigest.compare(upperDigest, Qt::CaseInsensitive) == 0;
    });
    return *matches;
}

QString TStandinWebService::DisplayNameOf(const QString& login)
{
    // Empty for an unknown login or when the service stops first.
    auto name = std::make_shared<QString>();
    OnServiceThread([this, name, login] {
        if (const auto account = fStore.FindAccount(login))
            *name = account->DisplayName;
    });
    return *name;
}
