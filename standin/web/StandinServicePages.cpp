// The service's own pages: comments and notes, the directory, a web-tab page, the form echo a posting web tab
// lands on, and the loopback push routes of the running server.
#include "StandinWebService.h"

#include <QUrlQuery>
#include <httplib.h>

namespace {

struct TPage {
    const char* Path;
    const char* Title;
};

// Every ".aspx" page goes out as HTML: a browser would download anything else.
const TPage kPages[] = {
    {"/comments/allreview.aspx", "评论大厅"}, {"/comments/myreview.aspx", "我的评论"},
    {"/notes/mynote.aspx", "我的笔记"},       {"/notes/notehall.aspx", "笔记中心"},
    {"/directory.aspx", "网址导航"},          {"/webtab.aspx", "网页标签"},
};

void SendPage(httplib::Response& response, const QString& title, const QString& body)
{
    response.set_content(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body><h1>%1</h1>%2</body></html>")
                             .arg(title.toHtmlEscaped(), body)
                             .toStdString(),
                         "text/html; charset=utf-8");
}

}  // namespace

void TStandinWebService::RegisterServicePages()
{
    for (const TPage& page : kPages) {
        const QString title = QString::fromUtf8(page.Title);
        fServer->Get(page.Path, [title](const httplib::Request& request, httplib::Response& response) {
            const auto at = request.target.find('?');
            const QString query =
                at == std::string::npos ? QString() : QString::fromStdString(request.target.substr(at + 1));
            SendPage(response, title, QStringLiteral("<p id=\"query\">%1</p>").arg(query.toHtmlEscaped()));
        });
    }
    // The decoded fields of a form post, one line each, in the order sent.
    fServer->Post("/echo.aspx", [](const httplib::Request& request, httplib::Response& response) {
        QString lines;
        const QString body = QString::fromStdString(request.body).replace(QLatin1Char('+'), QLatin1Char(' '));
        for (const auto& [name, value] : QUrlQuery(body).queryItems(QUrl::FullyDecoded))
            lines += QStringLiteral("<li>%1=%2</li>").arg(name.toHtmlEscaped(), value.toHtmlEscaped());
        SendPage(response, QStringLiteral("提交的内容"), QStringLiteral("<ul id=\"fields\">%1</ul>").arg(lines));
    });
    // Pushes of the running server: a system message (to "target", or every
    // user) and the advertisement settings, as the seed file writes them.
    const auto push = [this](const char* path, std::function<bool(const QByteArray&)>* handler) {
        fServer->Post(path, [this, handler](const httplib::Request& request, httplib::Response& response) {
            auto accepted = std::make_shared<bool>(false);
            const QByteArray body = QByteArray::fromStdString(request.body);
            OnServiceThread([handler, accepted, body] { *accepted = *handler && (*handler)(body); });
            response.status = *accepted ? 200 : 400;
            response.set_content(*accepted ? "pushed" : "refused: not a push this server can send", "text/plain");
        });
    };
    push("/_push/systemMessage", &OnPushSystemMessage);
    push("/_push/advertisement", &OnPushAdvertisement);
}
