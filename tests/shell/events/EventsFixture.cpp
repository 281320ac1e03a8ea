#include "EventsFixture.h"

#include "engine/p2p/QuorvixPtoPBox.h"
#include "shell/links/GXUtils.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include "ui/controls/QuorvixButton.h"

namespace {

const char* const kEnvNames[4] = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"};

void CopyTree(const QString& from, const QString& to)
{
    if (QFileInfo(from).isFile()) {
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
    t.ConnectTimeout = 3000;
    t.HeartbeatInterval = 150;
    t.ReceiveTimeout = 800;
    t.SupervisionRoundPause = 10;
    t.SupervisionStepPause = 1;
    t.ConfigReadRetryDelay = 10;
    t.ProbePause = 5;
    t.UDPHelloPause = 1;
    t.MessageIDRetryDelay = 1;
    return t;
}

}  // namespace

void MainEventsTest::SetUp()
{
    ASSERT_TRUE(fTemp.isValid());
    for (int i = 0; i < 4; ++i) {
        fOldEnv[i] = qgetenv(kEnvNames[i]);
        const QString dir = fTemp.path() + QLatin1Char('/') + QString::fromLatin1(kEnvNames[i]).toLower();
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(kEnvNames[i], QFile::encodeName(dir));
    }
    TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
    fProgramFolder = fTemp.path() + QStringLiteral("/root/GXQM/");
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    CopyTree(QStringLiteral(QX_SOURCE_DIR "/data/GXQM"), fProgramFolder.chopped(1));
    QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), fProgramFolder + QStringLiteral("History.dat"));
    TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));

    fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
    fStore = std::make_unique<TAccountStore>();
    fService = std::make_unique<TLoginService>(*fServer, *fStore);
    fChatService = std::make_unique<TChatService>(*fServer, *fService, *fStore);
    fContacts = std::make_unique<TContactStore>(*fStore);
    fContactService = std::make_unique<TContactService>(*fServer, *fService, *fStore, *fContacts);
    fTeams = std::make_unique<TTeamService>(*fServer, *fStore, *fService);
    fRooms = std::make_unique<TRoomService>(*fServer, *fStore, *fService);
    fCalls = std::make_unique<TCallService>(*fServer, *fService);
    ASSERT_TRUE(fServer->Listen(0));
    fRelayServer = std::make_unique<TFileRelayServer>();
    ASSERT_TRUE(fRelayServer->Listen(0));
    fRelayService = std::make_unique<TFileRelayService>(*fServer, *fService, fChatService->Relay(),
                                                        QStringLiteral("127.0.0.1"), fRelayServer->Port());
    const QStringList logins = {QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("10003")};
    for (const QString& login : logins) {
        TAccountStore::Account a;
        a.Login = login;
        a.DisplayName = login + QStringLiteral("的名字");
        fStore->AddAccount(a, login == QLatin1String("10001") ? QStringLiteral("secret") : QStringLiteral("pw"));
        fStore->AddGroup(login, QStringLiteral("1"), QStringLiteral("我的好友"));
    }
    // A's comments are followed by B, by a login that is no friend, by A itself and by 10003.
    for (const char* follower : {"10002", "99999", "10001", "10003"})
        fContacts->Follow(QLatin1String(follower), QStringLiteral("10001"));
    for (const QString& owner : logins)
        for (const QString& other : logins)
            if (owner != other)
                fStore->AddFriend(owner, other, QStringLiteral("1"));
    fWeb = std::make_unique<TStandinWebService>(*fStore, fServer->Port());
    ASSERT_TRUE(fWeb->Listen(0));
    WriteIniString(fTemp.path() + QStringLiteral("/root/HostConfig"), QStringLiteral("LoginHosts"),
                   QStringLiteral("LonginHost"), fWeb->BaseURL() + QStringLiteral("/hosts"));
    fTiming.QuitWaitStepMs = 10;
    fTiming.QuitWaitSteps = 5;
    fTiming.SystemMessageTickMs = 40;
    fTiming.DisplayWaitMs = 3000;
    fTiming.ShareIntervalMs = 400;
}

void MainEventsTest::TearDown()
{
    fForm.reset();
    fPeers.clear();
    fWeb.reset();
    fRelayService.reset();
    fRelayServer.reset();
    qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    TQuorvixSkinForm::SetSkinsFolder(QString());
    for (int i = 0; i < 4; ++i)
        qputenv(kEnvNames[i], fOldEnv[i]);
}

TMainForm& MainEventsTest::Form()
{
    if (!fForm) {
        fForm = std::make_unique<TMainForm>(fProgramFolder, fChat, fTiming, FastTiming());
        TQuorvixClient& c = *fForm->QuorvixClient;
        c.SetServerAddress(QStringLiteral("127.0.0.1"));
        c.SetServerPort(fServer->Port());
        c.SetMainListenPort(0);
        c.SetUsePort80(false);
        c.SetUsePort443(false);
        c.SetAutoConnect(false);
        fForm->OnQuit = [] {};
    }
    return *fForm;
}

bool MainEventsTest::LogInA()
{
    TMainForm& form = Form();
    form.edLoginName->setText(QStringLiteral("10001"));
    form.edPassword->setText(QStringLiteral("secret"));
    form.btLogin->click();
    // Logged in and the friend list through (the follower list comes with it).
    return qxtest::WaitFor([&] { return form.IsLoggedIn() && form.QuorvixClient->Myself() != nullptr; }, 15000);
}

TQuorvixClient& MainEventsTest::Peer(const QString& login)
{
    const QString folder = fTemp.path() + QStringLiteral("/peer%1/").arg(login);
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"})
        EXPECT_TRUE(QFile::copy(qxtest::FixturePath(QStringLiteral("settings/") + QLatin1String(name)),
                                folder + QLatin1String(name)));
    auto client = std::make_unique<TQuorvixClient>(nullptr, folder, FastTiming());
    client->SetServerAddress(QStringLiteral("127.0.0.1"));
    client->SetServerPort(fServer->Port());
    client->SetMainListenPort(0);
    client->SetUsePort80(false);
    client->SetUsePort443(false);
    client->SetAutoConnect(false);
    bool got = false;
    client->OnGettedFriendList = [&](QObject*) { got = true; };
    client->OnReceivedMessage = [this, login](QObject*, const std::shared_ptr<TQuorvixMessage>& m) {
        fReceived[login] << m->Text;
    };
    client->Login(login, QStringLiteral("pw"), 1, QString(), false);
    EXPECT_TRUE(qxtest::WaitFor([&] { return got; }, 15000));
    client->OnGettedFriendList = nullptr;
    fPeers.push_back(std::move(client));
    return *fPeers.back();
}
