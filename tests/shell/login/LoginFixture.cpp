#include "LoginFixture.h"

#include "platform/XmlFile.h"
#include "shell/links/GXUtils.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QTest>
#include <cstdio>

namespace {

const char* const kEnvNames[4] = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"};

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

Timing FastTiming()
{
    Timing t;
    t.ConnectTimeout = 2000;
    t.HeartbeatInterval = 150;
    t.ReceiveTimeout = 800;
    t.SupervisionRoundPause = 30;
    t.SupervisionStepPause = 5;
    t.ReconnectCountdownStep = 40;
    t.ReconnectConnectWaitStep = 10;
    t.ConfigReadRetryDelay = 10;
    return t;
}

}  // namespace

void LoginTest::SetUp()
{
    ASSERT_TRUE(fTemp.isValid());
    for (int i = 0; i < 4; ++i) {
        fOldEnv[i] = qgetenv(kEnvNames[i]);
        const QString dir = fTemp.path() + QLatin1Char('/') + QString::fromLatin1(kEnvNames[i]).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(kEnvNames[i], QFile::encodeName(dir));
    }
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    fRoot = fTemp.path() + QStringLiteral("/root/");
    fProgramFolder = fRoot + QStringLiteral("GXQM/");
    CopyTree(QStringLiteral(QX_SOURCE_DIR "/data/GXQM"), fProgramFolder.chopped(1));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), fProgramFolder + QStringLiteral("History.dat")));
    TQuorvixSkinForm::SetSkinsFolder(fProgramFolder + QStringLiteral("Skins"));

    fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
    fStore = std::make_unique<TAccountStore>();
    fService = std::make_unique<TLoginService>(*fServer, *fStore);
    ASSERT_TRUE(fServer->Listen(0));
    TAccountStore::Account a;
    a.Login = QStringLiteral("10001");
    a.DisplayName = QStringLiteral("演示一");
    fStore->AddAccount(a, QStringLiteral("demo"));
    fWeb = std::make_unique<TStandinWebService>(*fStore, fServer->Port());
    ASSERT_TRUE(fWeb->Listen(0));
    SetHostQueryUrl(fWeb->BaseURL() + QStringLiteral("/hosts"));
}

void LoginTest::TearDown()
{
    if (HasFailure())  // what the window logged tells why
        std::fprintf(stderr, "Logs.txt:\n%s\n", qxtest::ReadFileBytes(fProgramFolder + QStringLiteral("Logs.txt")).constData());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->close();
    fForm.reset();
    TCopyDataChannel::CloseSenders();
    qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    fWeb.reset();
    TQuorvixSkinForm::SetSkinsFolder(QString());
    for (int i = 0; i < 4; ++i)
        qputenv(kEnvNames[i], fOldEnv[i]);
}

void LoginTest::SetHostQueryUrl(const QString& url)
{
    WriteIniString(fRoot + QStringLiteral("HostConfig"), QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"), url);
}

TMainForm& LoginTest::Form()
{
    if (!fForm) {
        fForm = std::make_unique<TMainForm>(fProgramFolder, fChat, TShellTiming(), FastTiming());
        TQuorvixClient& c = *fForm->QuorvixClient;
        c.SetMainListenPort(0);
        c.SetAutoConnect(false);
        fForm->OnQuit = [this] { ++fQuits; };
        // Keep the window's handler and note each status text it leaves.
        TMainForm* form = fForm.get();
        auto handler = c.OnLoginStateChanged;
        c.OnLoginStateChanged = [this, form, handler](QObject* sender) {
            handler(sender);
            if (fPanelTexts.isEmpty() || fPanelTexts.last() != form->lblLoginState->text())
                fPanelTexts << form->lblLoginState->text();
        };
        auto disconnected = c.OnDisconnected;
        c.OnDisconnected = [this, form, disconnected](QObject* sender) {
            disconnected(sender);
            fPanelTexts << form->lblLoginState->text();
        };
        auto result = c.OnLoginResult;
        c.OnLoginResult = [this, form, result](QObject* sender, TQuorvixLoginResultType type, const QString& message) {
            result(sender, type, message);
            fPanelTexts << form->lblLoginState->text();
        };
        fForm->show();
    }
    return *fForm;
}

void LoginTest::TypeLogin(const QString& name, const QString& password)
{
    TMainForm& form = Form();
    form.edLoginName->clear();
    form.edPassword->clear();
    QTest::keyClicks(form.edLoginName, name);
    QTest::keyClicks(form.edPassword, password);
    QTest::keyClick(form.edPassword, Qt::Key_Return);
}

bool LoginTest::WaitLoggedIn(int timeoutMs)
{
    return qxtest::WaitFor([this] { return fForm && fForm->IsLoggedIn(); }, timeoutMs);
}

QMessageBox* LoginTest::ActiveBox() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

QString LoginTest::TakeBox(int timeoutMs)
{
    if (!qxtest::WaitFor([this] { return ActiveBox() != nullptr; }, timeoutMs))
        return QString();
    QMessageBox* box = ActiveBox();
    const QString text = box->text();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    box->button(QMessageBox::Ok)->click();
    qxtest::WaitFor([&] { return ActiveBox() != box; }, 2000);
    return text;
}

QString LoginTest::Ini(const QString& file, const QString& section, const QString& key) const
{
    return ReadIniString(fRoot + file, section, key, QStringLiteral("<none>"));
}

QString LoginTest::LoginHostAttribute(const QString& name) const
{
    QDomDocument doc;
    if (!LoadXmlFile(fProgramFolder + QStringLiteral("LoginHost.xml"), doc))
        return QStringLiteral("<unreadable>");
    return doc.documentElement().firstChildElement(QStringLiteral("LoginServer")).attribute(name);
}
