#include "standin/store/AccountStore.h"
#include "standin/web/StandinWebService.h"
#include "support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace {

TEST(StandinWeb, SearchPagesEchoTheRawQueryAsText)
{
    TAccountStore store;
    TStandinWebService web(store, 0);
    ASSERT_TRUE(web.Listen(0));
    QNetworkAccessManager net;
    const std::pair<const char*, const char*> cases[] = {
        {"/baidu?word=%CC%EC%C6%F8", "<title>word=%CC%EC%C6%F8</title>"},
        {"/search?q=%E5%A4%A9%E6%B0%94", "<title>q=%E5%A4%A9%E6%B0%94</title>"},
    };
    for (const auto& [path, want] : cases) {
        QNetworkReply* reply = net.get(QNetworkRequest(QUrl(web.BaseURL() + QString::fromLatin1(path))));
        ASSERT_TRUE(qxtest::WaitFor([reply] { return reply->isFinished(); }));
        EXPECT_TRUE(reply->readAll().contains(want)) << path;
        reply->deleteLater();
    }
}

}  // namespace
