// The qxstandin program as the server: a drop while logged in, the reconnect
// countdown, the browser told, and the web profile signed in and out.
#include "LoginFixture.h"

#include "suite/links/GXProcessMessages.h"
#include "shell/main/CookieBrowser.h"
#include "ui/controls/Panel.h"

#include <QAction>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QWebEnginePage>
#include <csignal>

namespace {

// Adds a qxstandin server process to the login fixture; fPort and fWebPort keep the ports it
// reported, so a test can kill it and start it again on the same ports.
class ServerDropTest : public LoginTest {
protected:
    void TearDown() override
    {
        // Kills a server still running before the base teardown, so a failed test leaves no
        // process holding its ports; the wait is capped at 5 s.
        if (fStandin && fStandin->state() != QProcess::NotRunning) {
            fStandin->kill();
            fStandin->waitForFinished(5000);
        }
        LoginTest::TearDown();
    }
    // Starts qxstandin; ports 0 pick free ones, which are then read back.
    bool StartStandin(int port = 0, int webPort = 0)
    {
        // Each call replaces fStandin, so the tests restart only after the previous process has
        // been killed and has finished.
        fStandin = std::make_unique<QProcess>();
        // Keeping stderr apart leaves only the server's stdout in the text the two ports are read
        // from.
        fStandin->setProcessChannelMode(QProcess::SeparateChannels);
        // The data folder lies under fTemp, so a restart with the same ports also finds the same
        // stored data; account 10001 with password demo is the one TypeLogin uses.
        fStandin->start(QStringLiteral(QX_BUILD_DIR "/standin/qxstandin"),
                        {QStringLiteral("--port"), QString::number(port), QStringLiteral("--web-port"),
                         QString::number(webPort), QStringLiteral("--data"), fTemp.path() + QStringLiteral("/standin"),
                         QStringLiteral("--account"), QStringLiteral("10001:demo")});
        QString out;
        // Output is collected across polls because it can arrive in pieces. The wait also ends
        // when the process exits, so a server that fails to start is reported quickly instead of
        // after the whole timeout.
        const bool up = qxtest::WaitFor([&] {
            out += QString::fromUtf8(fStandin->readAllStandardOutput());
            return out.contains(QStringLiteral("web service on")) || fStandin->state() == QProcess::NotRunning;
        });
        const auto listening = QRegularExpression(QStringLiteral("listening on 127.0.0.1:(\\d+)")).match(out);
        const auto web = QRegularExpression(QStringLiteral("web service on 127.0.0.1:(\\d+)")).match(out);
        if (!up || !listening.hasMatch() || !web.hasMatch())
            return false;
        fPort = listening.captured(1).toInt();
        fWebPort = web.captured(1).toInt();
        // The login then fetches its host table from this server's /hosts page, so it connects to
        // this server and not to another one.
        SetHostQueryUrl(QStringLiteral("http://127.0.0.1:%1/hosts").arg(fWebPort));
        return true;
    }
    // What the messenger's web profile gets from a page of the service.
    QString FetchInProfile(const QString& path)
    {
        // The page uses the messenger's own web profile, so it sends the cookies the hidden
        // sign-on page stored; the text shows whom the service takes the caller for.
        QWebEnginePage page(TCookieBrowser::Profile());
        bool loaded = false;
        QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        page.load(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(fWebPort).arg(path)));
        // "<no page>" differs from the empty answer of a signed-out profile, so a load timeout
        // cannot pass the sign-out check.
        if (!qxtest::WaitFor([&] { return loaded; }, 20000))
            return QStringLiteral("<no page>");
        QString text;
        bool done = false;
        // toPlainText answers through a callback, hence the second wait; if that wait runs out,
        // the text stays empty.
        page.toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        qxtest::WaitFor([&] { return done; }, 5000);
        return text.trimmed();
    }
    // Waits until the hidden sign-on page has loaded the request for action.
    bool CookieRequestDone(const QString& action)
    {
        return qxtest::WaitFor(
            [&] {
                // The browser may not exist yet, so a null counts as not done. The check passes
                // only once the page has finished loading and its query starts with action= and
                // the given value, here "1" for sign-in or "0" for sign-out.
                TCookieBrowser* browser = fForm->CookieBrowser();
                return browser && browser->LoadDone() &&
                       browser->RequestedUrl().query().startsWith(QStringLiteral("action=") + action);
            },
            20000);
    }

    std::unique_ptr<QProcess> fStandin;
    int fPort = 0, fWebPort = 0;
};

}  // namespace

TEST_F(ServerDropTest, ADropCountsDownAndTheRestartedServerTakesTheLoginBack)
{
    ASSERT_TRUE(StartStandin());
    TCopyDataChannel browser;
    QList<int> codes;
    ASSERT_TRUE(browser.Listen(BrowserWindowClass, true));
    QObject::connect(&browser, &TCopyDataChannel::CopyDataReceived, [&](int code, const QString&) { codes << code; });
    TMainForm& form = Form();
    form.QuorvixClient->SetAutoConnect(true);
    form.QuorvixClient->SetAutoConnectInterval(60);  // countdown steps are shortened by the test timing
    form.QuorvixClient->SetAutoConnectTimes(10);
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_EQ(LoginHostAttribute(QStringLiteral("Port")), QString::number(fPort));

    // Killing the server makes the client see the connection drop while it is logged in.
    fStandin->kill();
    ASSERT_TRUE(fStandin->waitForFinished(5000));
    // The test waits for the state text to change first, then checks the full countdown form: the
    // text, a line break, then a count of seconds.
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.lblLoginState->text().startsWith(QStringLiteral("连接已中断")); }));
    EXPECT_TRUE(fPanelTexts.contains(QStringLiteral("正在注销..."))) << fPanelTexts.join(QLatin1Char('|')).toStdString();
    const QRegularExpression countdown(QStringLiteral("^连接已中断\\r\\n\\d+ 秒后重新建立连接。$"));
    EXPECT_TRUE(countdown.match(form.lblLoginState->text()).hasMatch()) << form.lblLoginState->text().toStdString();
    EXPECT_TRUE(form.lblReConnect->isVisible());
    EXPECT_FALSE(form.btLogin->isVisible());
    EXPECT_FALSE(form.btnCancleLogin->isVisible());
    EXPECT_FALSE(form.edLoginName->isVisible());
    // Neither the state choice nor the network link can be used during the countdown.
    EXPECT_TRUE(form.spbLoginState->isHidden());
    EXPECT_TRUE(form.lblNetworkConfig->isHidden());
    EXPECT_EQ(form.pnlAll->currentWidget(), form.pnlLogout);
    // The browser window must receive the logout code that the drop causes.
    EXPECT_TRUE(qxtest::WaitFor([&] { return codes.contains(CopyDataLogout); }));

    // Same ports and data: the countdown logs back in by itself.
    ASSERT_TRUE(StartStandin(fPort, fWebPort));
    // No login is typed here: the running countdown must reconnect by itself within 20 s.
    ASSERT_TRUE(WaitLoggedIn(20000));
    EXPECT_EQ(form.pnlAll->currentWidget(), form.pnlWorkArea);
}

TEST_F(ServerDropTest, TheReconnectLinkLogsInAtOnce)
{
    ASSERT_TRUE(StartStandin());
    TMainForm& form = Form();
    form.QuorvixClient->SetAutoConnect(true);
    form.QuorvixClient->SetAutoConnectInterval(3000);  // far longer than the test
    form.QuorvixClient->SetAutoConnectTimes(10);
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    ASSERT_TRUE(WaitLoggedIn());
    fStandin->kill();
    ASSERT_TRUE(fStandin->waitForFinished(5000));
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.lblReConnect->isVisible(); }));
    ASSERT_TRUE(StartStandin(fPort, fWebPort));
    // Emitting linkActivated stands for a click on the link; the 3000 s interval means only this
    // click can bring the login back in time.
    emit form.lblReConnect->linkActivated(QStringLiteral("#"));
    ASSERT_TRUE(WaitLoggedIn(20000));
}

TEST_F(ServerDropTest, TheWebProfileIsSignedInAfterTheLoginAndOutWithTheUser)
{
    ASSERT_TRUE(StartStandin());
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    ASSERT_TRUE(WaitLoggedIn());
    // After the login, the hidden page must have sent the sign-in request (action 1) to the
    // service's /cookie address.
    ASSERT_TRUE(CookieRequestDone(QStringLiteral("1")));
    EXPECT_EQ(fForm->CookieBrowser()->RequestedUrl().path(), QStringLiteral("/cookie"));
    // The answered sign-on keeps no page, nor the web renderer behind it.
    EXPECT_FALSE(fForm->CookieBrowser()->HoldsPage());
    // The profile cookie makes the service name user 10001.
    EXPECT_EQ(FetchInProfile(QStringLiteral("/whoami")), QStringLiteral("10001"));

    // Logging out must both disconnect the client and send the sign-out request (action 0), after
    // which the profile no longer names any user.
    fForm->actLogout->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fForm->pnlAll->currentWidget() == fForm->pnlLogout && !fForm->QuorvixClient->Connected(); }));
    ASSERT_TRUE(CookieRequestDone(QStringLiteral("0")));
    EXPECT_EQ(FetchInProfile(QStringLiteral("/whoami")), QString());
}
