// The web-service parameter forms and the host table's checks.
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/WebParams.h"
#include "standin/store/AccountStore.h"
#include "standin/web/StandinWebService.h"

#include <QUrlQuery>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(WebParams, EncodeKeepsTheServiceSetAndEncodesTheRestAsUtf8)
{
    // Leading and trailing spaces are trimmed and the listed characters stay as they are.
    EXPECT_EQ(EncodeUrlParam(QStringLiteral("  aZ09*@._-$!'() ")), QStringLiteral("aZ09*@._-$!'()"));
    // A space becomes '+', and other characters outside the set become %XX with upper-case hex.
    EXPECT_EQ(EncodeUrlParam(QStringLiteral("a b+c/=&%")), QStringLiteral("a+b%2Bc%2F%3D%26%25"));
    // Non-ASCII text is encoded as its UTF-8 bytes, here three bytes.
    EXPECT_EQ(EncodeUrlParam(QStringLiteral("翠")), QStringLiteral("%E7%BF%A0"));
    EXPECT_EQ(EncodeUrlParam(QString()), QString());
}

TEST(WebParams, DecodeReversesEncodeAndRefusesALoneSign)
{
    // The round trip gives the trimmed text back, because encoding trims the spaces at both ends.
    for (const QString& text : {QStringLiteral("action=6@loginhost=127.0.0.1@"), QStringLiteral("翠鸣 聊聊 %+&=")})
        EXPECT_EQ(DecodeUrlParam(EncodeUrlParam(text)), text.trimmed());
    // "%%" decodes to a single '%', and lower-case hex is accepted like upper-case.
    EXPECT_EQ(DecodeUrlParam(QStringLiteral("100%%")), QStringLiteral("100%"));
    EXPECT_EQ(DecodeUrlParam(QStringLiteral("%e7%bf%a0")), QStringLiteral("翠"));
    // A '%' at the end, an escape cut short, or an escape with a non-hex digit each throws
    // std::invalid_argument instead of passing the sign through.
    for (const char* bad : {"%", "abc%4", "%G1", "x%zz"})
        EXPECT_THROW(DecodeUrlParam(QLatin1String(bad)), std::invalid_argument) << bad;
}

TEST(WebParams, DigestsAreUpperCaseAndTheSaltFollowsTheText)
{
    EXPECT_EQ(MD5Hex(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(MD5Hex(QStringLiteral("demo")), QStringLiteral("FE01CE2A7FBAC8FAFAED7C982A04E229"));
    // The salted digest is the MD5 of the text with a fixed suffix appended, as the 10001 case
    // shows.
    EXPECT_EQ(SaltedMD5Hex(QStringLiteral("10001")), MD5Hex(QStringLiteral("100015E07A3F9B26C")));
    // The service computes the same signature on its side.
    EXPECT_EQ(SaltedMD5Hex(QStringLiteral("翠鸣")), TStandinWebService::Signature(QStringLiteral("翠鸣")));
    EXPECT_EQ(EncodeBase64(QString()), QString());
    EXPECT_EQ(EncodeBase64(QStringLiteral("ab")), QStringLiteral("YWI="));
    EXPECT_EQ(EncodeBase64(QStringLiteral("翠")), QStringLiteral("tOQ="));  // its two CP936 bytes
}

TEST(WebParams, QueryBodyAndCookieAddresses)
{
    // The host query body carries the user ID and its salted digest as MessageR.
    EXPECT_EQ(TGetServerHostExcuter::BuildRequest(QStringLiteral("10001")),
              QByteArray("UserID=10001&MessageR=") + SaltedMD5Hex(QStringLiteral("10001")).toLatin1());
    const auto navigateNowhere = [](const QUrl&) {};
    // The navigate callback does nothing, so only the built address is checked; the password given
    // is empty.
    const TRequireGetCookieExcuter in(QStringLiteral("10001"), navigateNowhere, QStringLiteral("http://h/cookie"), QString());
    const QUrlQuery signIn(in.Address());
    EXPECT_EQ(signIn.queryItemValue(QStringLiteral("action")), QStringLiteral("1"));
    EXPECT_EQ(signIn.queryItemValue(QStringLiteral("pd")), MD5Hex(QString()));  // the empty password's digest
    const TRequireEraserCookieExcuter out(QStringLiteral("10001"), navigateNowhere, QStringLiteral("http://h/cookie"),
                                          QString());
    const QUrlQuery signOut(out.Address());
    EXPECT_EQ(signOut.queryItemValue(QStringLiteral("action")), QStringLiteral("0"));
    // The sign-out address carries no password digest, only the user's salted MessageR.
    EXPECT_FALSE(signOut.hasQueryItem(QStringLiteral("pd")));
    EXPECT_EQ(signOut.queryItemValue(QStringLiteral("MessageR")), SaltedMD5Hex(QStringLiteral("10001")));
}

TEST(WebParams, HostTableNeedsActionFavouritesAndAUsableServer)
{
    // The reply is a list of key=value fields, each ending in '@'.
    const QString good = QStringLiteral("action=6@isfav=1@suporthost=s@unsuporthost=u@loginhost=10.0.0.1@loginport=7000@"
                                        "webcookieloginhost=http://c/cookie@");
    THostTable table;
    ASSERT_TRUE(table.Parse(good));
    EXPECT_EQ(table.SuportHost, QStringLiteral("s"));
    EXPECT_EQ(table.UnSuportHost, QStringLiteral("u"));
    EXPECT_EQ(table.LoginHost, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(table.Port, 7000);
    EXPECT_EQ(table.FavoritesFlag, 1);
    EXPECT_EQ(table.WebCookieLoginHost, QStringLiteral("http://c/cookie"));
    // Each reply must be refused with a reason: a wrong action, no action, missing or empty isfav,
    // loginhost or loginport, a port that is not a number, or a port above 65535 such as 70000.
    const char* const bad[] = {"action=5@isfav=1@loginhost=h@loginport=1@", "action=6@",
                               "action=6@isfav=@loginhost=h@loginport=1@", "action=6@isfav=0@loginhost=@loginport=1@",
                               "action=6@isfav=0@loginhost=h@loginport=@", "action=6@isfav=0@loginhost=h@loginport=x1@",
                               "action=6@isfav=0@loginhost=h@loginport=70000@", "isfav=0@loginhost=h@loginport=1@"};
    for (const char* reply : bad) {
        QString why;
        EXPECT_FALSE(THostTable().Parse(QLatin1String(reply), &why)) << reply;
        EXPECT_FALSE(why.isEmpty()) << reply;
    }
}

TEST(StandinWebService, TheHostTableKeepsItsOrderAndTakesTheSeedsFavourites)
{
    TAccountStore store;
    // The port given here is the one the table reports as loginport, which is checked after
    // parsing below.
    TStandinWebService web(store, 4321);
    // An account given without isfav gets 0 in its table.
    web.SeedFavoritesFlags(R"({"accounts":[{"login":"10001","isfav":1},{"login":"10002"}]})");
    const QString table = web.HostTable(QStringLiteral("10001"));
    EXPECT_TRUE(table.startsWith(QStringLiteral("action=6@updatehost=")));
    EXPECT_TRUE(table.contains(QStringLiteral("@isfav=1@")));
    EXPECT_TRUE(web.HostTable(QStringLiteral("10002")).contains(QStringLiteral("@isfav=0@")));
    // suporthost before unsuporthost, loginhost before webcookieloginhost.
    EXPECT_LT(table.indexOf(QStringLiteral("@suporthost=")), table.indexOf(QStringLiteral("unsuporthost=")));
    EXPECT_LT(table.indexOf(QStringLiteral("@loginhost=")), table.indexOf(QStringLiteral("webcookieloginhost=")));
    THostTable parsed;
    // The service's table must pass the client's own parser, so the two sides stay in step.
    ASSERT_TRUE(parsed.Parse(table));
    EXPECT_EQ(parsed.Port, 4321);
    EXPECT_EQ(parsed.FavoritesFlag, 1);
    EXPECT_FALSE(parsed.SuportHost.isEmpty());
    EXPECT_NE(parsed.SuportHost, parsed.UnSuportHost);
}
