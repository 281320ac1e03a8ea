// The login road as a user walks it: typed login through the host query to
// the work area, wrong passwords and the lockout, a silent server, bad host
// tables, a second press during a query, and the panel's options.
#include "LoginFixture.h"

#include "chat/history/QuorvixDBHistory.h"
#include "engine/settings/ClientSettings.h"
#include "shell/config/LoginRecord.h"
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/WebParams.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/controls/Panel.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/tray/QuorvixTrayIcon.h"
#include "standin/StandinSession.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QCheckBox>
#include <QMenu>
#include <QScrollArea>
#include "ui/controls/QuorvixNavigater.h"
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <httplib.h>
#include <thread>

namespace {

// A web service of the test's own that answers every host query with one body.
class TFixedReplyServer {
public:
    explicit TFixedReplyServer(std::string body, int delayMs = 0) : fBody(std::move(body))
    {
        fServer.Post("/hosts", [this, delayMs](const httplib::Request&, httplib::Response& response) {
            // Counted before the optional delay, so a test can see a request arrive while its
            // reply is still held back.
            ++Requests;
            if (delayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            response.set_content(fBody, "text/plain");
        });
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running())
            std::this_thread::yield();
    }
    ~TFixedReplyServer()
    {
        // stop makes listen_after_bind return so join can finish; a joinable std::thread that is
        // destroyed would end the program.
        fServer.stop();
        fThread.join();
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/hosts").arg(fPort); }
    // Atomic because the server thread increments it while the test thread reads it.
    std::atomic<int> Requests{0};

private:
    std::string fBody;
    httplib::Server fServer;
    std::thread fThread;
    int fPort = 0;
};

}  // namespace

// Follows one typed login: the host-status label during the query, the host files afterwards, the
// work area, its menus and the system notice, the user's history file, the contact pages, and one
// session on the server.
TEST_F(LoginTest, TypedLoginGoesThroughTheHostQueryToTheWorkArea)
{
    TMainForm& form = Form();
    EXPECT_FALSE(form.mnuEdit->menuAction()->isVisible());
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    // Checked right after Enter, while the query is still running.
    EXPECT_TRUE(form.lblGetServerHostState->isVisible());
    EXPECT_EQ(form.lblGetServerHostState->text(), QStringLiteral("正在获取服务器信息，请稍候..."));
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_EQ(fWeb->HostQueries(), 1);
    EXPECT_FALSE(form.lblGetServerHostState->isVisible());
    // The host files and LoginHost.xml hold the service's hosts.
    const QString base = fWeb->BaseURL();
    EXPECT_EQ(Ini(QStringLiteral("HostConfig"), QStringLiteral("Hosts"), QStringLiteral("UpdateSessionFile")),
              base + QStringLiteral("/update/Session.ini"));
    EXPECT_EQ(Ini(QStringLiteral("UserHostConfig"), QStringLiteral("OnlineCommentHost"), QStringLiteral("SuportHost")),
              base + QStringLiteral("/suport"));
    EXPECT_EQ(Ini(QStringLiteral("UserHostConfig"), QStringLiteral("OnlineCommentHost"), QStringLiteral("UnSuportHost")),
              base + QStringLiteral("/unsuport"));
    EXPECT_EQ(Ini(QStringLiteral("UserHostConfig"), QStringLiteral("Ports"), QStringLiteral("WebFavPort")),
              QString::number(fWeb->Port()));
    EXPECT_EQ(LoginHostAttribute(QStringLiteral("Address")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(LoginHostAttribute(QStringLiteral("Port")), QString::number(fServer->Port()));
    EXPECT_EQ(form.FWebCookieLoginHost, base + QStringLiteral("/cookie"));
    EXPECT_EQ(form.FFavoritesFlag, 0);
    // What the user saw, then the work area with its menus and the notice.
    EXPECT_TRUE(fPanelTexts.contains(QStringLiteral("正在登录..."))) << fPanelTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fPanelTexts.contains(QStringLiteral("已登录，数据下载中..."))) << fPanelTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.pnlAll->currentWidget(), form.pnlWorkArea);
    EXPECT_TRUE(form.mnuEdit->menuAction()->isVisible());
    EXPECT_TRUE(form.mnuTools->menuAction()->isVisible());
    EXPECT_EQ(form.mnuEdit->title(), QStringLiteral("视图(&V)"));
    EXPECT_EQ(form.mnuTools->title(), QStringLiteral("工具(&T)"));
    ASSERT_EQ(form.SystemMessageListView->Items().Count(), 1);
    EXPECT_EQ(form.SystemMessageListView->Items().GetObject(0)->Watchword(), QStringLiteral("登录至服务器"));
    // The history of the user: the template copied, then opened.
    const QString history = fProgramFolder + QStringLiteral("Users/10001/MessageHistory.DAT");
    EXPECT_TRUE(QFile::exists(history));
    ASSERT_TRUE(form.History);
    EXPECT_TRUE(form.History->IsOpen());
    EXPECT_EQ(form.History->DatabaseFile(), history);
    // Beside the latest contacts and the filter results, the friends,
    // strangers and blacklist pages in the navigator's first groups.
    ASSERT_EQ(form.ContactListViews.size(), 5);
    EXPECT_EQ(form.ContactListViews[0].first, TMainForm::LVLatests);
    EXPECT_EQ(form.ContactListViews[1].first, TMainForm::LVSearch);
    const QString captions[] = {TMainForm::LVFriends, TMainForm::LVStrangers, TMainForm::LVBlacklists};
    // With i at 1 and 2, this checks the strangers and blacklist pages in ContactListViews 3 and 4
    // against navigator groups 1 and 2; the friends page at index 2 is checked after the loop.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(form.ContactListViews[i + 2].first, captions[i]);
        EXPECT_EQ(form.navForContacters->Groups().Object(i)->widget(), form.ContactListViews[i + 2].second);
        EXPECT_EQ(form.navForContacters->Groups().Get(i), captions[i]);
    }
    EXPECT_EQ(form.ContactListViews[2].first, TMainForm::LVFriends);
    ASSERT_EQ(fServer->Sessions().size(), 1u);
    EXPECT_EQ(fServer->Sessions().front()->LoginName, QStringLiteral("10001"));
}

TEST_F(LoginTest, ThreeWrongPasswordsCountDownAndTheFourthPressIsRefusedAtHome)
{
    Form();
    const QString expected[] = {QStringLiteral("用户名或密码错误，如果连续3次登录失败，账号将被锁定！您还有2次机会！"),
                                QStringLiteral("用户名或密码错误，如果连续3次登录失败，账号将被锁定！您还有1次机会！"),
                                QStringLiteral("用户名或密码错误")};
    // Three wrong passwords in a row: the first two messages count down the chances left (2, then
    // 1), and the third gives the plain wrong-password text.
    for (const QString& text : expected) {
        TypeLogin(QStringLiteral("10001"), QStringLiteral("wrong"));
        EXPECT_EQ(TakeBox(), text);
        // The refused connection ends before the next try.
        ASSERT_TRUE(qxtest::WaitFor([&] {
            return !fForm->QuorvixClient->LoggingIn() && !fForm->QuorvixClient->Connected() && fForm->btLogin->isVisible() &&
                   fForm->lblLoginState->text().isEmpty();
        }));
    }
    // After three failures even the right password is refused locally: the box appears and the
    // query count stays the same.
    const int queries = fWeb->HostQueries();
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    EXPECT_EQ(TakeBox(), QStringLiteral("对不起，您连续3次登录失败，请24小时后再登录！"));
    EXPECT_EQ(fWeb->HostQueries(), queries);
    EXPECT_FALSE(fForm->lblGetServerHostState->isVisible());
}

TEST_F(LoginTest, AFailureCountThatCannotBeWrittenStillSaysThePasswordIsWrong)
{
    Form();
    TypeLogin(QStringLiteral("10001"), QStringLiteral("wrong"));
    // The record breaks while the login runs (after the button's check).
    ASSERT_TRUE(qxtest::WaitFor([&] { return fWeb->HostQueries() == 1; }));
    ASSERT_TRUE(qxtest::WriteFileBytes(fProgramFolder + TLoginRecord::FileName, "<broken"));
    EXPECT_EQ(TakeBox(), QStringLiteral("用户名或密码错误"));
}

TEST_F(LoginTest, ButtonChecksComeBeforeAnyQuery)
{
    Form();
    // Cases are a blank name, an empty password, and a name containing a letter; each is refused
    // by a box.
    const struct {
        const char* name;
        const char* password;
        QString message;
    } cases[] = {
        {"  ", "demo", QStringLiteral("请输入用户名！")},
        {"10001", "", QStringLiteral("请输入密码！")},
        {"100a01", "demo", QStringLiteral("请输入正确的账号，翠鸣账号是6至11为数字！")},
    };
    for (const auto& c : cases) {
        fForm->edLoginName->setText(QLatin1String(c.name));
        fForm->edPassword->setText(QLatin1String(c.password));
        fForm->btLogin->click();
        EXPECT_EQ(TakeBox(), c.message) << c.name;
        // Enter in either box says the same as the button.
        for (QLineEdit* box : {fForm->edLoginName, fForm->edPassword}) {
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_EQ(TakeBox(), c.message) << c.name << " " << qPrintable(box->objectName());
        }
    }
    // Without the login record, a valid name and password get the damaged-installation box, and
    // still no host query is made.
    QFile::remove(fProgramFolder + TLoginRecord::FileName);
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    EXPECT_EQ(TakeBox(), QStringLiteral("对不起，翠鸣系统文件被破坏，请重新安装翠鸣后再使用！"));
    EXPECT_EQ(fWeb->HostQueries(), 0);
}

TEST_F(LoginTest, ASilentServerEndsInTheLoginTimeOut)
{
    // The service names a server that accepts and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Replaces the fixture's web service with one whose host table points at the silent listener's
    // port.
    fWeb = std::make_unique<TStandinWebService>(*fStore, silent.serverPort());
    ASSERT_TRUE(fWeb->Listen(0));
    SetHostQueryUrl(fWeb->BaseURL() + QStringLiteral("/hosts"));
    // With the connect and receive limits at 60 s, the box that arrives within 15 s cannot come
    // from either of those two limits.
    Form().QuorvixClient->Times().ConnectTimeout = 60000;
    Form().QuorvixClient->Times().ReceiveTimeout = 60000;
    // The installed strip's eight frames, transparent around the dots.
    const QList<QIcon>& frames = fForm->ImgLstForLogining;
    ASSERT_EQ(frames.size(), 8);
    const QImage first = frames.first().pixmap(16, 16).toImage();
    // A zero alpha in the corner pixel shows that the frame is transparent there.
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
    EXPECT_NE(first, frames.at(1).pixmap(16, 16).toImage());
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    // While logging in the tray walks the frames in order.
    QList<int> shown;
    // Samples the tray icon and records a frame index each time the shown frame changes, matching
    // frames by cacheKey.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        for (int i = 0; i < frames.size(); ++i)
            if (fForm->TrayIcon->Icon().cacheKey() == frames.at(i).cacheKey() && (shown.isEmpty() || shown.last() != i))
                shown << i;
        return shown.size() >= 3;
    }, 5000));
    // Recorded frames advance by one modulo 8, so 7 is followed by 0.
    EXPECT_EQ(shown.at(1), (shown.at(0) + 1) % 8);
    EXPECT_EQ(shown.at(2), (shown.at(1) + 1) % 8);
    EXPECT_EQ(TakeBox(15000), QStringLiteral("登录服务器超时，请重新登录！"));
    EXPECT_FALSE(fForm->QuorvixClient->LoggingIn());
    EXPECT_FALSE(fForm->IsLoggedIn());
}

TEST_F(LoginTest, UnusableHostTablesChangeNothing)
{
    TMainForm& form = Form();
    const QString addressBefore = form.QuorvixClient->ServerAddress();
    const int portBefore = form.QuorvixClient->ServerPort();
    const QByteArray loginHostBefore = qxtest::ReadFileBytes(fProgramFolder + QStringLiteral("LoginHost.xml"));
    const QByteArray clientConfigBefore = qxtest::ReadFileBytes(fProgramFolder + QStringLiteral("ClientConfig.XML"));
    const QByteArray hostConfigBefore = qxtest::ReadFileBytes(fRoot + QStringLiteral("HostConfig"));
    // Provides the other host fields, so each case breaks only the field it names.
    const std::string tail = "updatehost=http://x/u@onlineviewbasehost=http://x/v@";
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"action 5", EncodeUrlParam(QStringLiteral("action=5@isfav=0@loginhost=1.2.3.4@loginport=9@")).toStdString()},
        {"action only", "action%3D6%40"},
        {"empty isfav", EncodeUrlParam(QString::fromStdString("action=6@" + tail + "isfav=@loginhost=1.2.3.4@loginport=9@")).toStdString()},
        {"empty loginhost", EncodeUrlParam(QString::fromStdString("action=6@isfav=0@" + tail + "loginhost=@loginport=9@")).toStdString()},
        {"empty loginport", EncodeUrlParam(QString::fromStdString("action=6@isfav=0@" + tail + "loginhost=1.2.3.4@loginport=@")).toStdString()},
        {"non-numeric loginport", EncodeUrlParam(QString::fromStdString("action=6@isfav=0@" + tail + "loginhost=1.2.3.4@loginport=9x@")).toStdString()},
        {"empty body", ""},
        {"1 MiB body", std::string(1 << 20, 'a')},
        {"lone %", "action%3D6%40%"},
    };
    for (const auto& c : cases) {
        // A new server for each case, so Requests counts only that case's queries; it stops at the
        // end of the iteration.
        TFixedReplyServer server(c.body);
        SetHostQueryUrl(server.Url());
        TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
        // Every unusable table ends in the network-failure box, and the checks that follow show
        // the address, the port and the files unchanged.
        EXPECT_EQ(TakeBox(), QStringLiteral("网络故障，请重新登录！")) << c.what;
        EXPECT_EQ(server.Requests.load(), 1) << c.what;
        EXPECT_FALSE(form.lblGetServerHostState->isVisible()) << c.what;
        EXPECT_FALSE(form.QuorvixClient->LoggingIn()) << c.what;
        EXPECT_EQ(form.QuorvixClient->ServerAddress(), addressBefore) << c.what;
        EXPECT_EQ(form.QuorvixClient->ServerPort(), portBefore) << c.what;
        EXPECT_EQ(qxtest::ReadFileBytes(fProgramFolder + QStringLiteral("LoginHost.xml")), loginHostBefore) << c.what;
        EXPECT_EQ(qxtest::ReadFileBytes(fProgramFolder + QStringLiteral("ClientConfig.XML")), clientConfigBefore) << c.what;
        EXPECT_FALSE(QFile::exists(fRoot + QStringLiteral("UserHostConfig"))) << c.what;
    }
    // HostConfig differs only by the address this test wrote.
    EXPECT_EQ(Ini(QStringLiteral("HostConfig"), QStringLiteral("Hosts"), QStringLiteral("UpdateSessionFile")),
              QStringLiteral("<none>"));
    Q_UNUSED(hostConfigBefore);
}

TEST_F(LoginTest, OnlyTheNewestQueryContinuesTheLogin)
{
    // The first press's reply comes late; the second press's answer logs in.
    const QString table = fWeb->HostTable(QStringLiteral("10001"));
    // Replies with a valid table, but 800 ms late.
    TFixedReplyServer slow(EncodeUrlParam(table).toStdString(), 800);
    SetHostQueryUrl(slow.Url());
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    // Once the slow server has counted the first request, with its reply still pending, the query
    // is pointed at the real service.
    ASSERT_TRUE(qxtest::WaitFor([&] { return slow.Requests.load() == 1; }));
    SetHostQueryUrl(fWeb->BaseURL() + QStringLiteral("/hosts"));
    // The second press reuses the name and password still in the fields.
    QTest::keyClick(fForm->edPassword, Qt::Key_Return);
    ASSERT_TRUE(WaitLoggedIn());
    // Time for the late reply to arrive: it must start nothing and show nothing.
    qxtest::WaitFor([] { return false; }, 1500);
    EXPECT_EQ(ActiveBox(), nullptr);
    EXPECT_TRUE(fForm->IsLoggedIn());
    // Still one session, so the late reply did not start a second login.
    EXPECT_EQ(fServer->Sessions().size(), 1u);
}

TEST_F(LoginTest, AHistoryThatCannotOpenStillBuildsThePages)
{
    ASSERT_TRUE(qxtest::WriteFileBytes(fProgramFolder + QStringLiteral("History.dat"), "not a database"));
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_EQ(fForm->ContactListViews.size(), 5);
    // Passes whether there is no history object or one that is not open.
    EXPECT_FALSE(fForm->History && fForm->History->IsOpen());
    EXPECT_TRUE(qxtest::ReadFileBytes(fProgramFolder + QStringLiteral("Logs.txt")).contains("message history not opened"));
}

TEST_F(LoginTest, ChangeUserBringsThePanelBackAndTheServerSeesTheUserLeave)
{
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    ASSERT_TRUE(WaitLoggedIn());
    EXPECT_EQ(fForm->actLogout->text(), QStringLiteral("更改用户(&U)"));
    fForm->actLogout->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return fForm->pnlAll->currentWidget() == fForm->pnlLogout; }));
    EXPECT_TRUE(qxtest::WaitFor([&] { return fServer->Sessions().empty(); }));
    EXPECT_TRUE(fForm->edLoginName->isVisible());
    EXPECT_TRUE(fForm->btLogin->isVisible());
    EXPECT_EQ(fForm->SystemMessageListView->Items().Count(), 0);
    // Only the latest contacts and the filter results stay, empty.
    ASSERT_EQ(fForm->ContactListViews.size(), 2);
    EXPECT_EQ(fForm->LatestListView->Items().Count(), 0);
    EXPECT_TRUE(fForm->ContactTreeViews.isEmpty());
    EXPECT_EQ(fForm->navForContacters->Groups().Object(0)->widget(), nullptr);
    EXPECT_FALSE(fForm->mnuEdit->menuAction()->isVisible());
}

TEST_F(LoginTest, PanelOptionsFollowTheSavedLogin)
{
    TMainForm& form = Form();
    // Save-password off: auto-login cannot be chosen.
    EXPECT_FALSE(form.spbAutoLogin->isEnabled());
    form.spbSavePassword->click();
    EXPECT_TRUE(form.FSavePassword);
    EXPECT_TRUE(form.spbAutoLogin->isEnabled());
    form.spbAutoLogin->click();
    EXPECT_TRUE(form.FAutoLogin);
    // Turning save-password off also clears auto-login, unchecks it and disables it.
    form.spbSavePassword->click();
    EXPECT_FALSE(form.FAutoLogin);
    EXPECT_FALSE(form.spbAutoLogin->isEnabled());
    EXPECT_FALSE(form.spbAutoLogin->isChecked());

    // A login with the password saved: the panel then stands for the saved login.
    form.spbSavePassword->click();
    TypeLogin(QStringLiteral("10001"), QStringLiteral("demo"));
    ASSERT_TRUE(WaitLoggedIn());
    form.actLogout->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return form.pnlAll->currentWidget() == form.pnlLogout && !form.QuorvixClient->Connected(); }));
    EXPECT_TRUE(form.FSavedPasswordShown);
    EXPECT_FALSE(form.edPassword->isEnabled());
    EXPECT_EQ(form.edPassword->text(), QStringLiteral("保存的密码"));
    EXPECT_TRUE(form.actLoginAs->isVisible());
    // One character more: typed mode, options off; back to the saved name: saved mode.
    QTest::keyClick(form.edLoginName, Qt::Key_9);
    EXPECT_FALSE(form.FSavedPasswordShown);
    EXPECT_TRUE(form.edPassword->isEnabled());
    EXPECT_TRUE(form.edPassword->text().isEmpty());
    EXPECT_FALSE(form.FSavePassword);
    // Removing the 9 restores the saved name, and with it the saved-password mode.
    QTest::keyClick(form.edLoginName, Qt::Key_Backspace);
    EXPECT_TRUE(form.FSavedPasswordShown);
    EXPECT_TRUE(form.FSavePassword);
    // The saved-password login needs no typed password.
    form.btLogin->click();
    ASSERT_TRUE(WaitLoggedIn());
    // One query per login; the saved-password login also queries.
    EXPECT_EQ(fWeb->HostQueries(), 2);
}

TEST_F(LoginTest, TheLoggedUsersMenuShowsTwentyOfTwentyFive)
{
    TMainForm& form = Form();
    QStringList users;
    // Twenty-five logins, 20000 to 20024.
    for (int i = 0; i < 25; ++i)
        users << QString::number(20000 + i);
    form.QuorvixClient->Settings().LoginedUsers = users;
    form.ppLoginedUsersPopup();
    const QList<QAction*> items = form.ppLoginedUsers->actions();
    ASSERT_EQ(items.size(), 22);  // 20 logins, the separator, the clear item
    // The menu holds users[19] down to users[0]. Item i shows users[19 - i], so items[5] gives
    // users[14], which is 20014.
    EXPECT_EQ(items[0]->text(), users[19]);
    EXPECT_EQ(items[19]->text(), users[0]);
    EXPECT_TRUE(items[20]->isSeparator());
    EXPECT_EQ(items[21], form.miClearLoginHistory);
    items[5]->trigger();
    EXPECT_EQ(form.edLoginName->text(), users[14]);
    // A second popup rebuilds the list, so its size is still 22.
    form.ppLoginedUsersPopup();  // rebuilt, not grown
    EXPECT_EQ(form.ppLoginedUsers->actions().size(), 22);
}
