#include "LocalWebServer.h"

#include <QBuffer>
#include <QImage>

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

// All mutable fields are read and written only under lock, since handlers and the test thread
// touch them concurrently.
struct TLocalWebServer::TImpl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex lock;
    TIconMode mode = TIconMode::Icon;
    int iconRequests = 0;
    std::string userAgent;
    QStringList requested;
    std::map<std::string, std::string> pages;
};

namespace {

// Builds a fresh 16x16 solid-colour image on each call and encodes it in memory as ICO bytes for
// the favicon reply.
std::string IconBytes()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "ICO");
    return bytes.toStdString();
}

}  // namespace

TLocalWebServer::TLocalWebServer() : d(std::make_unique<TImpl>())
{
    // The logger runs once per handled request, so Requested() lists every path, including favicon
    // fetches and 404s.
    d->server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
        std::lock_guard g(d->lock);
        d->requested << QString::fromStdString(req.path);
        // Favicon requests are left out so that LastUserAgent reflects page loads only.
        if (req.has_header("User-Agent") && req.path != "/favicon.ico")
            d->userAgent = req.get_header_value("User-Agent");
    });
    d->server.Get("/page/(.*)", [](const httplib::Request& req, httplib::Response& res) {
        // A title query parameter overrides the path text, so /page/abc?title=x gets the title "x"
        // and /page/abc gets "abc".
        const std::string title = req.has_param("title") ? req.get_param_value("title") : req.matches[1].str();
        res.set_content("<html><head><title>" + title + "</title></head><body><p>" + title + "</p></body></html>",
                        "text/html; charset=utf-8");
    });
    d->server.Get("/favicon.ico", [this](const httplib::Request&, httplib::Response& res) {
        // The mode is copied under the lock and the lock is released before the reply is produced,
        // so the slow streaming modes never hold it.
        TIconMode mode;
        {
            std::lock_guard g(d->lock);
            ++d->iconRequests;
            mode = d->mode;
        }
        switch (mode) {
        case TIconMode::Icon:
            res.set_content(IconBytes(), "image/x-icon");
            break;
        case TIconMode::HtmlError:
            res.status = 404;
            res.set_content("<html><body>Not Found</body></html>", "text/html");
            break;
        case TIconMode::HtmlOk:
            res.set_content("<html><body>no icon here</body></html>", "text/html");
            break;
        case TIconMode::Endless:
            res.set_chunked_content_provider("image/x-icon", [](size_t, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'x');
                // Streams 64 KiB blocks until a write fails, typically when the client
                // disconnects.
                return sink.write(block.data(), block.size());
            });
            break;
        case TIconMode::Trickle:
            res.set_chunked_content_provider("image/x-icon", [this](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the server's pace, not a wait
                static const std::string block(256, 'x');
                // Checking is_running lets the trickle end once stop() is called, so the
                // destructor's join can finish.
                return d->server.is_running() && sink.write(block.data(), block.size());
            });
            break;
        }
    });
    // Search engines: the title is the raw query, as the browser encoded it.
    for (const char* path : {"/baidu", "/search"})
        d->server.Get(path, [](const httplib::Request& req, httplib::Response& res) {
            const auto q = req.target.find('?');
            // The query is kept undecoded, so /search?q=a%20b gets the title "q=a%20b"; with no
            // '?' the title is empty.
            const std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
            res.set_content("<html><head><title>" + query + "</title></head><body>" + query + "</body></html>",
                            "text/html; charset=utf-8");
        });
    // A session cookie and a persistent one; /cookies/show titles the cookies it was sent.
    d->server.Get("/cookies/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "session=1; Path=/");
        // emplace adds a second Set-Cookie header next to the session cookie.
        res.headers.emplace("Set-Cookie", "persistent=1; Path=/; Max-Age=86400");
        res.set_content("<html><head><title>set</title></head></html>", "text/html");
    });
    d->server.Get("/cookies/show", [](const httplib::Request& req, httplib::Response& res) {
        // With no Cookie header the title is "none".
        const std::string cookies = req.has_header("Cookie") ? req.get_header_value("Cookie") : "none";
        res.set_content("<html><head><title>" + cookies + "</title></head></html>", "text/html");
    });
    // This catch-all is registered last, so the more specific routes above match first.
    d->server.Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard g(d->lock);
        const auto it = d->pages.find(req.path);
        if (it == d->pages.end()) {
            res.status = 404;
            return;
        }
        res.set_content(it->second, "text/html; charset=utf-8");
    });
    // Binding to port 0 style picks a free port, which Url() and Port() then report.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // Wait (with a deadline) until the server thread accepts.
    for (int i = 0; i < 5000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TLocalWebServer::~TLocalWebServer()
{
    // stop() makes listen_after_bind return, which lets join complete.
    d->server.stop();
    d->thread.join();
}

quint16 TLocalWebServer::Port() const
{
    return quint16(d->port);
}

QString TLocalWebServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(path);
}

void TLocalWebServer::SetIconMode(TIconMode mode)
{
    std::lock_guard g(d->lock);
    d->mode = mode;
}

void TLocalWebServer::SetPageBody(const QString& path, const QString& html)
{
    std::lock_guard g(d->lock);
    // The key is matched against req.path, which excludes the query, so register "/a.html" rather
    // than "/a.html?x".
    d->pages[path.toStdString()] = html.toStdString();
}

int TLocalWebServer::IconRequests() const
{
    std::lock_guard g(d->lock);
    return d->iconRequests;
}

QString TLocalWebServer::LastUserAgent() const
{
    std::lock_guard g(d->lock);
    return QString::fromStdString(d->userAgent);
}

QStringList TLocalWebServer::Requested() const
{
    std::lock_guard g(d->lock);
    return d->requested;
}
