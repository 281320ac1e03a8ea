// The browser's side of the login: a test peer listens as the browser's
// window and sees what the messenger hands over, in order.
#include "LoginFixture.h"

#include "engine/settings/ClientSettings.h"
#include "suite/links/GXProcessMessages.h"
#include "ui/controls/Panel.h"

#include <QAction>
#include <QList>
#include <QPair>
#include <QStackedWidget>

namespace {

// Plays the browser's window: it listens under BrowserWindowClass and records every copy-data
// message the messenger sends it as a (code, text) pair, in the order received.
class HandOverTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // The listener is up before Form() below creates and shows the window, so messages sent
        // while the window opens are recorded too.
        ASSERT_TRUE(fBrowser.Listen(BrowserWindowClass, true));
        // Each message is appended to fGot, and the tests read it back through Codes and TextOf.
        QObject::connect(&fBrowser, &TCopyDataChannel::CopyDataReceived,
                         [this](int code, const QString& text) { fGot.append({code, text}); });
        ASSERT_TRUE(Form().OpenChannel(true));
    }
    void TearDown() override
    {
        fBrowser.Close();
        LoginTest::TearDown();
    }
    // Codes of the messages from index from onward, oldest first. For example, with five messages
    // recorded, Codes(3) holds the codes of messages 3 and 4, and Codes(5) is empty.
    QList<int> Codes(int from = 0) const
    {
        QList<int> codes;
        for (int i = from; i < fGot.size(); ++i)
            codes << fGot[i].first;
        return codes;
    }
    QString TextOf(int code, int from = 0) const
    {
        for (int i = from; i < fGot.size(); ++i)
            if (fGot[i].first == code)
                return fGot[i].second;
        return QStringLiteral("<none>");
    }
    // Sends as the browser would, to the messenger's window class. A failed ASSERT here returns
    // only from this helper, not from the calling test.
    void Send(int code, const QString& text)
    {
        ASSERT_TRUE(TCopyDataChannel::Send(MessengerWindowClass, code, text));
    }

    TCopyDataChannel fBrowser;
    // Every message the browser window received, oldest first; the tests clear it between rounds.
    QList<QPair<int, QString>> fGot;
};

}  // namespace

// Runs the login twice, with the favourites flag at 0 and then 1. Each round checks the order of
// the login messages, then the order of the reply to a session query, then one flush request per
// panel update, and finally logs out so the next round starts from the login panel.
TEST_F(HandOverTest, ALoginTellsTheBrowserAndAnAskingBrowserGetsTheSessionInOrder)
{
    for (const int favorites : {0, 1}) {
        SCOPED_TRACE(favorites);
        // The web service gives this flag for the user, and the messenger passes it on as the
        // CopyDataFavoritesFlag text.
        fWeb->SetFavoritesFlag(QStringLiteral("10001"), favorites);
        TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
        ASSERT_TRUE(WaitLoggedIn());
        // The login: 9012 and 9036, then the favourites flag; the friend list
        // then brings the name, picture and accounts; shown logged in: 9033.
        ASSERT_TRUE(qxtest::WaitFor([&] { return Codes().contains(CopyDataFlushPending) && Codes().contains(CopyDataOtherIMAccounts); }));
        // (The window's showing and the last logout came before.)
        const QList<int> login = Codes(Codes().indexOf(CopyDataUserId));
        ASSERT_GE(login.size(), 3);
        EXPECT_EQ(login.mid(0, 3), (QList<int>{CopyDataUserId, CopyDataPassword, CopyDataFavoritesFlag}));
        EXPECT_EQ(TextOf(CopyDataUserId), QStringLiteral("10001"));
        EXPECT_EQ(TextOf(CopyDataPassword), QStringLiteral("demo"));
        EXPECT_EQ(TextOf(CopyDataFavoritesFlag), QString::number(favorites));
        EXPECT_EQ(TextOf(CopyDataDisplayName), QStringLiteral("演示一"));
        EXPECT_EQ(TextOf(CopyDataOtherIMAccounts), QStringLiteral("##"));

        const int from = fGot.size();
        // A query with empty text; the reply is the six messages appended after from.
        Send(CopyDataQuerySession, QString());
        ASSERT_TRUE(qxtest::WaitFor([&] { return fGot.size() >= from + 6; }));
        // The reply's last message depends on the flag: flag 1 ends with CopyDataFavoritesFlag and
        // flag 0 ends with CopyDataFavoritesReady.
        const int last = favorites ? CopyDataFavoritesFlag : CopyDataFavoritesReady;
        EXPECT_EQ(Codes(from), (QList<int>{CopyDataUserId, CopyDataPassword, CopyDataDisplayName, CopyDataHeadImage,
                                           CopyDataOtherIMAccounts, last}));
        // With from, TextOf skips the login's own messages and reads the head image sent in the
        // reply.
        EXPECT_TRUE(TextOf(CopyDataHeadImage, from).endsWith(QStringLiteral(".JPG")));

        // Each panel update while logged in asks the browser for its pending request.
        const int before = Codes().count(CopyDataFlushPending);
        // The wait compares counts because earlier flush requests are already in fGot.
        fForm->UpdateLoginPanel();
        ASSERT_TRUE(qxtest::WaitFor([&] { return Codes().count(CopyDataFlushPending) == before + 1; }));

        fForm->actLogout->trigger();
        // Waits for both the disconnect and the visible login button before clearing, so no logout
        // message spills into the next round.
        ASSERT_TRUE(qxtest::WaitFor([&] { return !fForm->QuorvixClient->Connected() && fForm->btLogin->isVisible(); }));
        fGot.clear();
    }
}

// After a logout, credentials sent by the browser log in again with the server already known. The
// host-query count does not change, and the user id, password and flag are not sent back to the
// browser.
TEST_F(HandOverTest, TheBrowsersCredentialsLogInWithoutAHostQueryOrAnEcho)
{
    // A first login sets the server; then the browser hands its login over.
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    ASSERT_TRUE(WaitLoggedIn());
    fForm->actLogout->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fForm->QuorvixClient->Connected() && fForm->btLogin->isVisible(); }));
    // Host-query count after the first login; the handed-over login must leave it unchanged.
    const int queries = fWeb->HostQueries();
    fGot.clear();
    // Fields are key=value, each ended by @.
    Send(CopyDataCredentials, QStringLiteral("userid=10001@psw=demo@"));
    ASSERT_TRUE(WaitLoggedIn());
    ASSERT_TRUE(qxtest::WaitFor([&] { return Codes().contains(CopyDataFlushPending); }));
    EXPECT_EQ(fWeb->HostQueries(), queries);
    EXPECT_TRUE(fForm->FSessionFromBrowser);
    EXPECT_EQ(fForm->FFavoritesState, 1);
    for (const int code : {CopyDataUserId, CopyDataPassword, CopyDataFavoritesFlag})
        EXPECT_FALSE(Codes().contains(code)) << code;
}

// A user id without a password marks the session as coming from the browser and sets favourites
// state 1, but starts no login.
TEST_F(HandOverTest, CredentialsWithoutAPasswordOnlySetTheMarks)
{
    Send(CopyDataCredentials, QStringLiteral("userid=10001@"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fForm->FSessionFromBrowser; }));
    EXPECT_EQ(fForm->FFavoritesState, 1);
    EXPECT_FALSE(fForm->QuorvixClient->LoggingIn());
    // Favourites state: numbers only.
    Send(CopyDataFavoritesState, QStringLiteral("x"));
    Send(CopyDataFavoritesState, QStringLiteral("0"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fForm->FFavoritesState == 0; }));
}

// A host table naming a different login port is not taken up by the client or written to
// LoginHost.xml.
TEST_F(HandOverTest, AHostTableFromAnotherProgramIsIgnored)
{
    const QString table = fWeb->HostTable(QStringLiteral("10001"))
                              .replace(QStringLiteral("loginport=%1").arg(fServer->Port()), QStringLiteral("loginport=1"));
    Send(CopyDataServerHosts, table);
    // Messages are handled in order, so state 7 means the table sent before it has been processed.
    Send(CopyDataFavoritesState, QStringLiteral("7"));  // delivered after the table
    ASSERT_TRUE(qxtest::WaitFor([&] { return fForm->FFavoritesState == 7; }));
    EXPECT_NE(fForm->QuorvixClient->ServerPort(), 1);
    EXPECT_NE(LoginHostAttribute(QStringLiteral("Port")), QStringLiteral("1"));
}
