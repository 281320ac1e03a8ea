#pragma once
// The stand-in's web service on loopback: the server-host query (POST /hosts),
// the cookie sign-on (GET /cookie) and, as a test aid, GET /whoami, which
// answers the login of the request's session cookie. The browser's services
// (StandinBrowserRoutes.cpp): its login, the favourites store, the page posts
// (listed by GET /_posts, a test aid) and the update session file. The
// service's pages and push routes: StandinServicePages.cpp.
//
// Requests are served on a thread of their own; the account store is read on
// the thread that owns the service (its event loop must run), so the store
// stays single-threaded.
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}
class TAccountStore;

class TStandinWebService : public QObject {
    Q_OBJECT
public:
    // messagingPort: the loginport the host table names (the messaging server's).
    TStandinWebService(TAccountStore& store, int messagingPort, QObject* parent = nullptr);
    ~TStandinWebService() override;

    // Binds 127.0.0.1:port (0 picks a free one).
    bool Listen(int port = 0);
    int Port() const { return fPort; }
    QString BaseURL() const;  // "http://127.0.0.1:<port>"

    // The isfav field of an account's host table (0 when never set).
    void SetFavoritesFlag(const QString& login, int flag);
    // Takes each account's "isfav", "qq", "msn", "aliww" and "headhash" of a
    // seed document ({"accounts":[{"login", ...}]}).
    void SeedFavoritesFlags(const QByteArray& json);

    // The browser's update session file: the version offered and whether it is compulsory.
    void SetBrowserVersion(const QString& version, bool mustUpdate);
    // Faults of the browser's login, favourites download and update file.
    enum class TFault { None, Silence, ServerError, NotZlib, TruncatedZlib, HugeBody };
    void SetFault(TFault fault) { fFault = fault; }
    static TFault FaultByName(const QString& name, bool* ok);
    // The stored favourites stream of a login (empty when none).
    QByteArray FavoritesStream(const QString& login) const;
    void SetFavoritesStream(const QString& login, const QByteArray& zlibStream);
    int FavoritesFlag(const QString& login) const;
    // The isfav the login's last favourites upload said ("" before any).
    QString UploadedFavoritesFlag(const QString& login) const;
    // Holds the replies to page posts (recorded already) until released, so a
    // test sees what the program does while a post is on its way.
    void HoldPostReplies();
    void ReleasePostReplies();
    int HeldPostReplies() const;  // posts waiting for the release
    // Every page post so far, as a JSON array of {"path", fields...}.
    QByteArray PostsJson() const;
    // The signature every request carries: upper-case hex MD5 of the CP936
    // login followed by the salt.
    static QString Signature(const QString& login);
    // The whole host table for a login, before form encoding.
    QString HostTable(const QString& login) const;

    // The loopback push routes (POST /_push/systemMessage, /_push/advertisement)
    // hand their JSON body here, on the service's thread; false refuses it.
    std::function<bool(const QByteArray& json)> OnPushSystemMessage, OnPushAdvertisement;

    int HostQueries() const { return fHostQueries.load(); }
    int CookieRequests() const { return fCookieRequests.load(); }

private:
    struct TWebAccount {
        QString QQ, MSN, Aliww, HeadHash;
    };
    void RegisterBrowserRoutes();
    // The service's own pages the programs open: help, feedback, change information.
    void RegisterInfoPages();
    void RegisterServicePages();  // StandinServicePages.cpp
    bool PasswordMatches(const QString& login, const QString& upperDigest);
    QString DisplayNameOf(const QString& login);
    // Runs work on the service's thread and waits; false when the service stops first.
    bool OnServiceThread(const std::function<void()>& work);

    TAccountStore& fStore;
    int fMessagingPort;
    std::unique_ptr<httplib::Server> fServer;
    std::thread fThread;
    int fPort = 0;
    mutable QMutex fLock;
    QHash<QString, int> fFavorites;          // login -> isfav
    QHash<QString, QString> fUploadedFlags;  // login -> isfav of its last upload
    QHash<QString, QString> fSessions;       // cookie token -> login
    QHash<QString, TWebAccount> fWebAccounts;
    QHash<QString, QByteArray> fFavStreams;  // login -> zlib stream
    QList<QByteArray> fPosts;                // JSON objects
    QString fBrowserVersion = QStringLiteral("2.1");  // the installed tree's version: no update offered
    bool fMustUpdate = false;
    std::atomic<TFault> fFault{TFault::None};
    mutable QMutex fGateLock;
    QWaitCondition fGateOpened;
    bool fGateHeld = false;
    int fHeldReplies = 0;
    std::atomic<int> fHostQueries{0}, fCookieRequests{0};
    std::atomic<bool> fStopping{false};
};
