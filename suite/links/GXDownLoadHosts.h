#pragma once
// The server-host query of both programs and the cookie sign-on requests.
//
// The query posts the signed login name to the host-query service and hands
// the decoded host table (HostTableReply) or the failure to its owner on the
// main thread. A host table is checked as a whole before anything is stored:
// a table that would leave the programs without a usable server changes no
// file.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The fields of one HostTableReply, in the order the service sends them.
struct THostTable {
    QString UpdateHost, IsFav, OnlineViewBaseHost, OnlineAddBaseHost, OnlineAdHost, CommentViewBaseHost,
        CommentAddBaseHost, CommentAdHost, SuportHost, UnSuportHost, LoginHost, LoginPort, WebCommentHost,
        WebNoteHost, WebIntroduceHost, WebFavPort, FavHost, WebCookieLoginHost;
    int FavoritesFlag = 0;  // IsFav as a number
    int Port = 0;           // LoginPort as a number

    // Reads the fields of a decoded reply and checks them: action 6, a numeric
    // isfav, a non-empty loginhost and a loginport from 1 to 65535. False, with
    // the reason, when the table cannot be used.
    bool Parse(const QString& reply, QString* error = nullptr);
    // Writes the non-empty values to HostConfig and UserHostConfig in the
    // installation root (with a trailing "/"). False when a file cannot be written.
    bool WriteHostFiles(const QString& installRoot, QString* error = nullptr) const;
};

// HostConfig and UserHostConfig in the installation root are a few hundred
// bytes of text. One that cannot be read, is far larger than that, holds zero
// bytes or (HostConfig) names no host query is damaged: it is set aside
// (numbered copies, the user told) and the installed one, built into the
// programs, takes its place. True when the file is usable (again); false,
// with the reason, when it could not be put right.
bool RepairHostFile(const QString& fileName, QString* error = nullptr);
constexpr qint64 MaxHostFileBytes = 256 * 1024;

// Sets LoginServer's Address and Port in a LoginHost.xml. The file is read and
// checked before anything is written: false, with the reason, and the file
// unchanged when it is missing, unreadable or has no LoginServer element.
bool CheckLoginHostFile(const QString& fileName, QString* error = nullptr);
bool WriteLoginHostFile(const QString& fileName, const QString& address, const QString& port,
                        QString* error = nullptr);

class TGetServerHostExcuter : public QObject {
    Q_OBJECT
public:
    static constexpr int TransferTimeoutMs = 30000;
    static constexpr qint64 MaxReplyBytes = 64 * 1024;

    // Starts the query at once. Deleting the object aborts a query still running:
    // its reply then reaches nobody.
    TGetServerHostExcuter(const QString& userId, const QString& url, QObject* parent = nullptr);
    ~TGetServerHostExcuter() override;

    const QString UserID;
    const QUrl URL;
    // "UserID=" enc(id) "&MessageR=" enc(sig(id)).
    static QByteArray BuildRequest(const QString& userId);

signals:
    // The decoded reply (never empty).
    void ServerHostsReceived(const QString& reply);
    // No usable reply: no connection, time-out, HTTP error, an empty, oversized
    // or undecodable body. The text says why (for the log).
    void ServerHostsFailed(const QString& reason);

private:
    void PostRequest();
    void ReplyFinished();
    void ReportFailure(const QString& reason);

    QNetworkAccessManager* fManager;
    QPointer<QNetworkReply> fReply;
};

// Cookie sign-on requests: navigate a web control to CookieURL "?" params.
class TRequireCookieExcuter {
public:
    using TNavigate = std::function<void(const QUrl&)>;
    TRequireCookieExcuter(const QString& userId, TNavigate webBrowser, const QString& cookieUrl,
                          const QString& password);
    virtual ~TRequireCookieExcuter() = default;

    virtual QString BuildParams() const { return QString(); }
    QUrl Address() const;
    void Navigate() const;
    // Navigate with every error swallowed.
    void Request() const;

    const QString UserID, Password, CookieURL;

private:
    TNavigate fWebBrowser;
};

class TRequireGetCookieExcuter : public TRequireCookieExcuter {
public:
    using TRequireCookieExcuter::TRequireCookieExcuter;
    QString BuildParams() const override;
};

class TRequireEraserCookieExcuter : public TRequireCookieExcuter {
public:
    using TRequireCookieExcuter::TRequireCookieExcuter;
    QString BuildParams() const override;
};
