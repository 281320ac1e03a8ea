#pragma once
// A web server on a loopback port for the browser's tests: titled pages, a
// site icon in several behaviours, and a record of what it was asked.
#include <QString>
#include <QStringList>

#include <memory>

class TLocalWebServer {
public:
    enum class TIconMode { Icon, HtmlError, HtmlOk, Endless, Trickle };

    TLocalWebServer();
    ~TLocalWebServer();

    quint16 Port() const;
    // http://127.0.0.1:port + path
    QString Url(const QString& path) const;

    // GET /page/<name>?title=T serves <title>T</title> (name when no title).
    // GET /html?body=... serves the body as an HTML page.
    // GET /baidu?... and /search?... title the raw query.
    // GET /cookies/set sets cookies "session" (for the session) and "persistent" (a day);
    // GET /cookies/show titles the Cookie header it received ("none" without one).
    // GET /favicon.ico answers as the mode says (Trickle: a little every 20 ms, never ending).
    void SetIconMode(TIconMode mode);
    void SetPageBody(const QString& path, const QString& html);  // a page of its own at path

    int IconRequests() const;
    QString LastUserAgent() const;
    QStringList Requested() const;  // paths in order

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
