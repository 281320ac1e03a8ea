// The browser's own login dialog against the stand-in's host query and login.
#include "WindowFixture.h"

#include "browser/login/GXLoginFrm.h"
#include "browser/login/LoginRules.h"
#include "engine/crypto/AesCipher.h"
#include "platform/XmlFile.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Tests the login rules directly, then drives the main window's login dialog against fWeb, which
// answers the host query and the login. CheckLoginInput and ParseBrowserLoginReply are checked
// with tables of inputs. The BrowserLoginTest fixture points the host config at fWeb's /hosts and
// /browserlogin and copies in a LoginHost.xml the login may rewrite. The window tests cover a
// typed login, a saved login run at activation, and failing logins, checking what the window holds
// afterwards and which config files were written or left alone.
TEST(LoginRules, InputChecks)
{
    // Each case pairs an account and password with the expected warning; an empty QString means
    // the input passes.
    const struct {
        const char* account;
        const char* password;
        QString warning;
    } cases[] = {
        {"", "x", QStringLiteral("请输入账户！")},
        {"10001", "", QStringLiteral("请输入密码！")},
        {"   ", "x", QStringLiteral("请输入正确的账号，翠鸣账号是6至11为数字！")},
        {"abc", "x", QStringLiteral("请输入正确的账号，翠鸣账号是6至11为数字！")},
        {"12.5", "x", QString()},  // the number test only
        {"10001", "x", QString()},
    };
    // The account is streamed into any failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(CheckLoginInput(c.account, c.password), c.warning) << c.account;
}

TEST(LoginRules, Replies)
{
    EXPECT_FALSE(ParseBrowserLoginReply("AResult=0@").Accepted);
    EXPECT_FALSE(ParseBrowserLoginReply("AResult=1").Accepted);  // no closing "@"
    EXPECT_FALSE(ParseBrowserLoginReply("").Accepted);
    // A bad percent escape in one field rejects the whole reply, even with AResult=1.
    EXPECT_FALSE(ParseBrowserLoginReply("AResult=1@DisplayName=%ZZ@").Accepted);
    const TBrowserLoginReply r =
        ParseBrowserLoginReply("AResult=1@QQ=123@MSN=@Aliww=@DisplayName=%E6%BC%94+1@HeadImageHashValue=ABC@");
    EXPECT_TRUE(r.Accepted);
    EXPECT_EQ(r.DisplayName, QStringLiteral("演 1"));
    // The head image hash gets ".JPG" appended to form the file name.
    EXPECT_EQ(r.HeadImageFile, "ABC.JPG");
    // OtherIMAccounts joins the QQ, MSN and Aliww fields with '#'; a non-empty field is
    // base64-encoded and then encrypted with OtherIMKey, while empty ones stay empty.
    const QStringList parts = r.OtherIMAccounts.split('#');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(AESDecyptStr(parts[0], OtherIMKey), EncodeBase64("123"));
    EXPECT_TRUE(parts[1].isEmpty() && parts[2].isEmpty());
}

class BrowserLoginTest : public ServicesWindowTest {
protected:
    void SetUp() override
    {
        ServicesWindowTest::SetUp();
        // The key is spelled "LonginHost" here and must match what the login code reads.
        WriteIniString(fRoot + "HostConfig", "LoginHosts", "LonginHost", fWeb->BaseURL() + "/hosts");
        WriteIniString(fRoot + "HostConfig", "LoginHosts", "Browselogin", fWeb->BaseURL() + "/browserlogin");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/LoginHost.xml"), fRoot + "GXQM/LoginHost.xml"));
        QFile::setPermissions(fRoot + "GXQM/LoginHost.xml", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Gives nullptr when no dialog is open; tests wait on that to see the dialog close.
    TGXLoginForm* Dialog() { return qobject_cast<TGXLoginForm*>(fMain->LoginDialogWnd.data()); }
    void Type(const QString& account, const QString& password)
    {
        Dialog()->cbUserID->setEditText(account);
        Dialog()->edtPSW->setText(password);
        Dialog()->btnLogin->click();
    }
    void SaveAutoLogin()
    {
        WriteIniString(fRoot + "Extensions/Config", "AutoLogin", "Default", "1");
        WriteIniString(fRoot + "Extensions/Config", "AutoLogin", "AutoUserID", "10001");
        // The password is stored as AutoLoginKey cipher, never plain; later checks compare against
        // this stored cipher.
        WriteIniString(fRoot + "Extensions/Config", "AutoLogin", "PSW", AESEncryptStr("demo", AutoLoginKey));
    }
};

TEST_F(BrowserLoginTest, TypedLoginHandsTheSessionToTheWindow)
{
    MakeWindow();
    fMain->acLogin->trigger();
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->windowTitle(), QStringLiteral("翠鸣互动浏览器登录"));
    Dialog()->ckAutoLogin->setChecked(true);
    // Checking auto-login disables the pop-on-start box.
    EXPECT_FALSE(Dialog()->ckPopOnStart->isEnabled());
    // Typed as a user does: Enter in the password box logs in.
    Dialog()->cbUserID->setEditText(" 10001 ");
    Dialog()->edtPSW->setText("demo");
    Dialog()->edtPSW->setFocus();
    QTest::keyClick(Dialog()->edtPSW, Qt::Key_Return);
    // While the request is in flight the hint shows and the button stays disabled, so a second
    // click cannot send twice.
    EXPECT_TRUE(Dialog()->lbShowHint->isVisible());
    EXPECT_FALSE(Dialog()->btnLogin->isEnabled());
    ASSERT_TRUE(Wait([&] { return fMain->IsLoggedIn(); }));
    // The account was typed as " 10001 " and is stored trimmed.
    EXPECT_EQ(fMain->UserID, "10001");
    EXPECT_EQ(fMain->DisplayName, QStringLiteral("演示一"));
    EXPECT_EQ(fMain->BrowserLoginPassword, "demo");
    // Three empty IM accounts joined by '#' give "##".
    EXPECT_EQ(fMain->OtherIMAccounts, "##");
    ASSERT_TRUE(Wait([&] { return Dialog() == nullptr; }));
    // Host files and the login server the reply named.
    QDomDocument doc;
    ASSERT_TRUE(LoadXmlFile(fRoot + "GXQM/LoginHost.xml", doc));
    EXPECT_EQ(doc.documentElement().firstChildElement("LoginServer").attribute("Address"), "127.0.0.1");
    EXPECT_EQ(ReadIniString(fRoot + "HostConfig", "LoginHosts", "WebCookiesHost", ""), fWeb->BaseURL() + "/cookie");
    EXPECT_EQ(ReadIniString(fRoot + "UserHostConfig", "Hosts", "WebFavHost", ""), fWeb->BaseURL() + "/");
    // UserCaches gets the account followed by CRLF.
    EXPECT_EQ(qxtest::ReadFileBytes(fRoot + "Extensions/UserCaches"), QByteArray("10001\r\n"));
    const QString saved = ReadIniString(fRoot + "Extensions/Config", "AutoLogin", "PSW", "");
    EXPECT_NE(saved, "demo");
    EXPECT_EQ(AESDecyptStr(saved, AutoLoginKey), "demo");
    // The web pages are signed in through the browser's profile.
    EXPECT_TRUE(Wait([&] { return fWeb->CookieRequests() >= 1; }));
}

TEST_F(BrowserLoginTest, SavedLoginRunsAloneAtActivation)
{
    SaveAutoLogin();
    MakeWindow();
    fMain->FormActivate();
    ASSERT_TRUE(Wait([&] { return fMain->IsLoggedIn(); }));
    EXPECT_EQ(fMain->BrowserLoginPassword, "demo");  // the deciphered password, never the cipher
    ASSERT_TRUE(Wait([&] { return Dialog() == nullptr; }));
    fMain->FormActivate();  // logged in: nothing more opens
    EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(BrowserLoginTest, FailedLoginsComeBackEnabledAndKeepTheSavedLogin)
{
    SaveAutoLogin();
    MakeWindow();
    const QString savedPsw = ReadIniString(fRoot + "Extensions/Config", "AutoLogin", "PSW", "");
    // The saved auto-login preloads the dialog's checkbox.
    fMain->ShowLoginDialog(0);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->ckAutoLogin->isChecked());
    using F = TStandinWebService::TFault;
    const struct {
        const char* name;
        const char* password;
        F fault;
        const char* hostUrl;
        QString box;
    } cases[] = {
        {"wrong password", "nope", F::None, nullptr, QStringLiteral("登录失败，用户账号或密码错误！")},
        {"login 500", "demo", F::ServerError, nullptr, QStringLiteral("登录失败，请检查网络设置！")},
        {"login not a reply", "demo", F::NotZlib, nullptr, QStringLiteral("登录失败，用户账号或密码错误！")},
        {"login 1 GiB", "demo", F::HugeBody, nullptr, QStringLiteral("登录失败，请检查网络设置！")},
        {"no host service", "demo", F::None, "http://127.0.0.1:1/hosts", QStringLiteral("网络故障，请重新登录！")},
    };
    // All cases reuse one dialog in order, so each failure must leave it enabled and cleared for
    // the next; the fault and host URL are set again on every pass.
    for (const auto& c : cases) {
        fWeb->SetFault(c.fault);
        WriteIniString(fRoot + "HostConfig", "LoginHosts", "LonginHost",
                       c.hostUrl ? QString::fromLatin1(c.hostUrl) : fWeb->BaseURL() + "/hosts");
        Type("10001", c.password);
        ASSERT_TRUE(WaitBox(c.box)) << c.name;
        Answer(QMessageBox::Ok);
        EXPECT_TRUE(Dialog()->btnLogin->isEnabled()) << c.name;
        EXPECT_FALSE(Dialog()->lbShowHint->isVisible()) << c.name;
        EXPECT_TRUE(Dialog()->edtPSW->text().isEmpty()) << c.name;
        EXPECT_FALSE(fMain->IsLoggedIn()) << c.name;
        // A failed login never overwrites the saved cipher or account.
        EXPECT_EQ(ReadIniString(fRoot + "Extensions/Config", "AutoLogin", "PSW", ""), savedPsw) << c.name;
        EXPECT_EQ(ReadIniString(fRoot + "Extensions/Config", "AutoLogin", "AutoUserID", ""), "10001") << c.name;
    }
    // Typed-input checks stop before any request.
    Type("abc", "x");
    // The rejected account shows its warning without reaching fWeb.
    ASSERT_TRUE(WaitBox(QStringLiteral("请输入正确的账号，翠鸣账号是6至11为数字！")));
}
