/*
 * Runs a TStandinWebService over an empty TAccountStore and checks its pages with a
 * QNetworkAccessManager. Search paths echo the raw query in the title, and the service pages
 * answer as HTML. A form POST to /echo.aspx lists each field decoded and HTML-escaped.
 * /_push/advertisement takes its status from the OnPushAdvertisement callback. Every address the
 * host table points at is served. Requests only complete while events are processed, so each test
 * waits for its replies with qxtest::WaitFor.
 */
#include "standin/store/AccountStore.h"
#include "standin/web/StandinWebService.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(StandinWeb, SearchPagesEchoTheRawQueryAsText)
{
    TAccountStore store;
    TStandinWebService web(store, 0);
    // The tests never name a port: every address is built from BaseURL() after Listen(0) succeeds.
    ASSERT_TRUE(web.Listen(0));
    QNetworkAccessManager net;
    // Each case pairs a request path with the title the page must contain. The percent escapes
    // come back exactly as sent, so the query is echoed without being decoded.
    const std::pair<const char*, const char*> cases[] = {
        {"/baidu?word=%CC%EC%C6%F8", "<title>word=%CC%EC%C6%F8</title>"},
        {"/search?q=%E5%A4%A9%E6%B0%94", "<title>q=%E5%A4%A9%E6%B0%94</title>"},
    };
    for (const auto& [path, want] : cases) {
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(web.BaseURL() + QString::fromLatin1(path))));
        // net.get only queues the request. WaitFor keeps polling until the reply reports finished,
        // and the ASSERT ends the test if it never does.
        ASSERT_TRUE(qxtest::WaitFor([reply] { return reply->isFinished(); }));
        EXPECT_TRUE(reply->readAll().contains(want)) << path;
        // deleteLater frees the reply on a later event pass, which the next iteration's wait
        // provides.
        reply->deleteLater();
    }
}

}  // namespace

namespace {

// Lets a call read as Finished(net.get(...)). The wait's result is ignored, so a reply that never
// finishes is still returned and fails the checks that follow.
QNetworkReply* Finished(QNetworkReply* reply)
{
    qxtest::WaitFor([reply] { return reply->isFinished(); });
    return reply;
}

TEST(StandinWeb, ServicePagesAreHtmlAndTheEchoDecodesEachField)
{
    TAccountStore store;
    TStandinWebService web(store, 0);
    ASSERT_TRUE(web.Listen(0));
    QNetworkAccessManager net;
    for (const char* path : {"/comments/allreview.aspx", "/comments/myreview.aspx", "/notes/mynote.aspx",
                             "/notes/notehall.aspx", "/webtab.aspx"}) {
        // The unique_ptr deletes each reply at the end of its iteration.
        std::unique_ptr<QNetworkReply> reply(Finished(net.get(QNetworkRequest(QUrl(web.BaseURL() + QLatin1String(path))))));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError) << path;
        // startsWith allows a charset parameter after text/html.
        EXPECT_TRUE(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html")) << path;
    }
    QNetworkRequest post(QUrl(web.BaseURL() + QStringLiteral("/echo.aspx")));
    post.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The q field carries escaped markup characters and quotes. The eq field has an escaped '='
    // inside its value, and name holds UTF-8 escapes with '+' for a space.
    std::unique_ptr<QNetworkReply> reply(Finished(net.post(post, "q=%3Cb%3E%26%22x%22&eq=a%3Db&name=%E4%B8%AD+%E6%96%87")));
    const QString page = QString::fromUtf8(reply->readAll());
    // Each decoded value is HTML-escaped in the page, so <, >, & and the quotes come back as
    // entities.
    EXPECT_TRUE(page.contains(QStringLiteral("<li>q=&lt;b&gt;&amp;&quot;x&quot;</li>"))) << page.toStdString();
    // The escaped '=' is decoded into the value and is not taken as a separator between name and
    // value.
    EXPECT_TRUE(page.contains(QStringLiteral("<li>eq=a=b</li>")));
    // '+' decodes to a space and the UTF-8 escapes to characters.
    EXPECT_TRUE(page.contains(QStringLiteral("<li>name=中 文</li>")));
}

TEST(StandinWeb, PushRoutesHandTheirBodyOnOrRefuse)
{
    TAccountStore store;
    TStandinWebService web(store, 0);
    ASSERT_TRUE(web.Listen(0));
    QNetworkAccessManager net;
    // Posts a JSON body and returns the HTTP status. If a reply carries no status, toInt of the
    // empty attribute gives 0.
    const auto push = [&](const char* path, const QByteArray& body) {
        QNetworkRequest request(QUrl(web.BaseURL() + QLatin1String(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(Finished(net.post(request, body)));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    EXPECT_EQ(push("/_push/advertisement", "{}"), 400);  // nobody to push to
    QByteArray got;
    // The handler receives the body unchanged. Its bool return decides the status: true gives 200
    // and false gives 400, as the next two pushes show.
    web.OnPushAdvertisement = [&](const QByteArray& json) {
        got = json;
        return json.startsWith('{');
    };
    EXPECT_EQ(push("/_push/advertisement", "{\"mainUrl\":\"x\"}"), 200);
    EXPECT_EQ(got, QByteArray("{\"mainUrl\":\"x\"}"));
    // The body still reaches the handler here; its false return turns into 400.
    EXPECT_EQ(push("/_push/advertisement", "nonsense"), 400);
}

}  // namespace

namespace {

// The pages that the installed host table sends the user to in the browser.
TEST(StandinWeb, EveryPageTheInstalledHostTableOpensIsServed)
{
    TAccountStore store;
    TStandinWebService web(store, 0);
    ASSERT_TRUE(web.Listen(0));
    // QX_SOURCE_DIR is a string literal joined at compile time to the table's path in the source
    // tree.
    QFile table(QStringLiteral(QX_SOURCE_DIR "/data/root/HostConfig.in"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QTemporaryDir temp;
    const QString installed = temp.filePath(QStringLiteral("HostConfig"));
    QFile out(installed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Replacing the placeholder with BaseURL() makes each address built on it lead to this test's
    // service.
    out.write(table.readAll().replace("@QX_DEMO_WEB_HOST@", web.BaseURL().toUtf8()));
    // close flushes the file before TIniFile reads it.
    out.close();
    const TIniFile hosts(installed);
    QNetworkAccessManager net;
    // Each pair is a section and key of the installed table. Every one must hold an address that
    // answers without error and with an HTML page.
    const std::pair<const char*, const char*> pages[] = {
        {"LoginHosts", "RegisterHost"}, {"LoginHosts", "GetPSWHost"}, {"LoginHosts", "ModifyInforHost"},
        {"WebHost", "OnlineHelp"},      {"WebHost", "Feedback"},      {"WebHost", "QXWEB"},
        {"WebHost", "BBS"},             {"DefaultHomePage", "Default"},
    };
    for (const auto& [section, key] : pages) {
        const QString url = hosts.ReadString(QLatin1String(section), QLatin1String(key), QString());
        // An empty value means the key is missing from the table, which stops the test before any
        // request.
        ASSERT_FALSE(url.isEmpty()) << key;
        std::unique_ptr<QNetworkReply> reply(Finished(net.get(QNetworkRequest(QUrl(url)))));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError) << key << " " << url.toStdString();
        EXPECT_TRUE(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html")) << key;
    }
}

}  // namespace
