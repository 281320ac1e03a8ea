#include "MainFormFixture.h"

#include "platform/XmlFile.h"
#include "shell/links/GXUtils.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QDirIterator>
#include <QLoggingCategory>

namespace {

const char* const kEnvNames[4] = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"};

void CopyTree(const QString& from, const QString& to)
{
    QFileInfo source(from);
    if (source.isFile()) {
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
        return;
    }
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

void MainFormTest::SetUp()
{
    ASSERT_TRUE(fTemp.isValid());
    for (int i = 0; i < 4; ++i) {
        fOldEnv[i] = qgetenv(kEnvNames[i]);
        const QString dir = fTemp.path() + QLatin1Char('/') + QString::fromLatin1(kEnvNames[i]).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(kEnvNames[i], QFile::encodeName(dir));
    }
    fProgramFolder = fTemp.path() + QStringLiteral("/root/GXQM/");
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "AVSets.XML", "PersonalConfig.XML", "DefaultConfig.XML",
                             "Languages", "Images", "Constract.xml"})
        CopyData(QLatin1String(name));
    TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));

    fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
    fStore = std::make_unique<TAccountStore>();
    fService = std::make_unique<TLoginService>(*fServer, *fStore);
    ASSERT_TRUE(fServer->Listen(0));
    for (const char* login : {"10001", "10002"}) {
        TAccountStore::Account a;
        a.Login = QLatin1String(login);
        a.DisplayName = a.Login + QStringLiteral("的名字");
        fStore->AddAccount(a, QLatin1String(login) == QLatin1String("10001") ? QStringLiteral("secret")
                                                                              : QStringLiteral("bobpw"));
    }
    // The login's host query names the in-process server.
    fWeb = std::make_unique<TStandinWebService>(*fStore, fServer->Port());
    ASSERT_TRUE(fWeb->Listen(0));
    WriteIniString(fTemp.path() + QStringLiteral("/root/HostConfig"), QStringLiteral("LoginHosts"),
                   QStringLiteral("LonginHost"), fWeb->BaseURL() + QStringLiteral("/hosts"));
    fTiming.QuitWaitStepMs = 10;
    fTiming.QuitWaitSteps = 5;
}

void MainFormTest::TearDown()
{
    fForm.reset();
    fWeb.reset();
    TCopyDataChannel::CloseSenders();
    qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    TQuorvixSkinForm::SetSkinsFolder(QString());
    for (int i = 0; i < 4; ++i)
        qputenv(kEnvNames[i], fOldEnv[i]);
}

void MainFormTest::CopyData(const QString& relative)
{
    CopyTree(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/") + relative, fProgramFolder + relative);
}

TMainForm& MainFormTest::Form()
{
    if (!fForm) {
        fForm = std::make_unique<TMainForm>(fProgramFolder, fChat, fTiming, FastTiming());
        TQuorvixClient& c = *fForm->QuorvixClient;
        c.SetServerAddress(QStringLiteral("127.0.0.1"));
        c.SetServerPort(fServer->Port());
        c.SetMainListenPort(0);
        c.SetAutoConnect(false);
        fForm->OnQuit = [this] { ++fQuits; };
    }
    return *fForm;
}

bool MainFormTest::LogIn(const QString& login, const QString& password)
{
    TMainForm& form = Form();
    form.edLoginName->setText(login);
    form.edPassword->setText(password);
    form.btLogin->click();
    return qxtest::WaitFor([&] { return form.IsLoggedIn(); });
}

QString MainFormTest::ReadDefaultConfigValue(const QString& name) const
{
    QDomDocument doc;
    if (!LoadXmlFile(fProgramFolder + QStringLiteral("DefaultConfig.XML"), doc))
        return QStringLiteral("<unreadable>");
    return doc.documentElement().firstChildElement(name).attribute(QStringLiteral("Value"));
}
