#include "ChatFixture.h"

#include "chat/display/ChatDisplay.h"
#include "chat/talking/TalkingForms.h"
#include "chat/talking/TalkingTiming.h"
#include "engine/model/QuorvixUser.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "platform/CopyDataChannel.h"
#include "platform/IniFile.h"
#include "shell/links/GXUtils.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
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
    t.ConnectTimeout = 3000;
    t.SupervisionRoundPause = 10;
    t.SupervisionStepPause = 1;
    t.ConfigReadRetryDelay = 10;
    t.ProbePause = 5;
    t.UDPHelloPause = 1;
    t.HandshakeWaitStep = 5;
    t.HandshakeWaitSteps = 1000;
    t.PeerConnectTimeout = 2000;
    t.BoxIdRetryDelay = 1;
    t.MessageIDRetryDelay = 1;
    t.ReconnectCountdownStep = 40;
    t.ReconnectConnectWaitStep = 10;
    // Unacknowledged messages fail within seconds.
    t.ResendAge = 500;
    t.RelayResendAge = 700;
    t.MessageFailAge = 1500;
    return t;
}

// Messages go through the server, as between peers behind firewalls.
void CloseListeners(TQuorvixClient& c)
{
    for (const auto& entry : c.Listeners)
        entry.Object->Close();
    c.Listeners.Clear();
}

}  // namespace

void ChatTest::SetUp()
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
    TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
    TalkingTiming() = TTalkingTiming();
    TalkingTiming().SendInterval = 100;
    fRoot = fTemp.path() + QStringLiteral("/root/");
    fProgramFolder = fRoot + QStringLiteral("GXQM/");
    CopyTree(QStringLiteral(QX_SOURCE_DIR "/data/GXQM"), fProgramFolder.chopped(1));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), fProgramFolder + QStringLiteral("History.dat")));
    TQuorvixSkinForm::SetSkinsFolder(fProgramFolder + QStringLiteral("Skins"));

    fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
    fStore = std::make_unique<TAccountStore>();
    fLogin = std::make_unique<TLoginService>(*fServer, *fStore);
    fChat = std::make_unique<TChatService>(*fServer, *fLogin, *fStore);
    fContacts = std::make_unique<TContactStore>(*fStore);
    fContactService = std::make_unique<TContactService>(*fServer, *fLogin, *fStore, *fContacts);
    fTeams = std::make_unique<TTeamService>(*fServer, *fStore, *fLogin);
    ASSERT_TRUE(fServer->Listen(0));
    // alice, bob and carol.
    const QString people[] = {QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("10003")};
    const QString names[] = {QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Carol")};
    for (int i = 0; i < 3; ++i) {
        const QString& login = people[i];
        TAccountStore::Account a;
        a.Login = login;
        a.DisplayName = names[i];
        fStore->AddAccount(a, QStringLiteral("pw"));
        fStore->AddGroup(login, QStringLiteral("1"), QStringLiteral("我的好友"));
    }
    for (const QString& owner : people)
        for (const QString& other : people)
            if (owner != other)
                fStore->AddFriend(owner, other, QStringLiteral("1"));
    TAccountStore::Team team;
    team.ID = kTeam;
    team.Caption = QStringLiteral("三人行");
    team.Creator = QStringLiteral("10001");
    team.Managers = {QStringLiteral("10001")};
    team.Members = {QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("10003")};
    fStore->AddTeam(team);
    fWeb = std::make_unique<TStandinWebService>(*fStore, fServer->Port());
    ASSERT_TRUE(fWeb->Listen(0));
    WriteIniString(fRoot + QStringLiteral("HostConfig"), QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"),
                   fWeb->BaseURL() + QStringLiteral("/hosts"));
}

void ChatTest::TearDown()
{
    if (HasFailure())
        std::fprintf(stderr, "Logs.txt:\n%s\n", qxtest::ReadFileBytes(fProgramFolder + QStringLiteral("Logs.txt")).constData());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->close();
    fForm.reset();
    fEngines.clear();
    TCopyDataChannel::CloseSenders();
    qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    fWeb.reset();
    TQuorvixSkinForm::SetSkinsFolder(QString());
    for (int i = 0; i < 4; ++i)
        qputenv(kEnvNames[i], fOldEnv[i]);
}

TMainForm& ChatTest::Alice()
{
    if (fForm)
        return *fForm;
    fForm = std::make_unique<TMainForm>(fProgramFolder, fWindows, TShellTiming(), FastTiming());
    TQuorvixClient& c = *fForm->QuorvixClient;
    c.SetMainListenPort(0);
    c.SetAutoConnect(false);
    fForm->ChatHost().PlaySoundFile = [this](const QString& file) { fSounds << file; };
    fForm->show();
    QTest::keyClicks(fForm->edLoginName, QStringLiteral("10001"));
    QTest::keyClicks(fForm->edPassword, QStringLiteral("pw"));
    QTest::keyClick(fForm->edPassword, Qt::Key_Return);
    // Logged in once the friend list is in and the user's settings are read.
    EXPECT_TRUE(qxtest::WaitFor([&] { return fForm->IsLoggedIn() && fForm->ChatHost().SettingsLoaded(); }, 20000))
        << "logged in " << fForm->IsLoggedIn() << ", panel: " << qPrintable(fForm->lblLoginState->text());
    CloseListeners(c);
    return *fForm;
}

TQuorvixClient& ChatTest::Engine(const QString& login)
{
    const QString folder = fTemp.path() + QStringLiteral("/engines/%1/").arg(login);
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"ClientConfig.XML", "LoginHost.xml", "PersonalConfig.XML", "AVSets.XML"})
        QFile::copy(qxtest::FixturePath(QStringLiteral("settings/") + QLatin1String(name)), folder + QLatin1String(name));
    auto client = std::make_unique<TQuorvixClient>(nullptr, folder, FastTiming());
    client->SetServerAddress(QStringLiteral("127.0.0.1"));
    client->SetServerPort(fServer->Port());
    client->SetMainListenPort(0);
    client->SetUsePort80(false);
    client->SetUsePort443(false);
    client->SetAutoConnect(false);
    bool got = false;
    client->OnGettedFriendList = [&](QObject*) { got = true; };
    client->Login(login, QStringLiteral("pw"), 1, QString(), false);
    EXPECT_TRUE(qxtest::WaitFor([&] { return got; }, 20000));
    client->OnGettedFriendList = nullptr;
    CloseListeners(*client);
    fEngines.push_back(std::move(client));
    return *fEngines.back();
}

void ChatTest::Send(TQuorvixClient& from, const QString& to, const QString& text)
{
    const auto peer = from.GetUser(to, true);
    ASSERT_TRUE(peer);
    peer->GetPtoPBox()->SendChatMessage(QStringLiteral("\"宋体\", 9, [], [clBlack]"), text);
}

bool ChatTest::AliceSeesOnline(const QString& login)
{
    return qxtest::WaitFor([&] {
        const auto u = Alice().QuorvixClient->FindUser(login);
        return u && u->State == 1;
    });
}

TTalkingForm* ChatTest::WindowOf(const QString& login)
{
    TTalkingWindow* w = fWindows.FindTalkingForm(login);
    return w ? qobject_cast<TTalkingForm*>(w->Window()) : nullptr;
}

TTalkingForm* ChatTest::TeamWindowOf(int teamId)
{
    TTalkingWindow* w = fWindows.FindTeamTalkingForm(teamId);
    return w ? qobject_cast<TTalkingForm*>(w->Window()) : nullptr;
}

QString ChatTest::DisplayText(TTalkingForm* form)
{
    QVariant result;
    bool done = false;
    form->Display()->Evaluate(QStringLiteral("document.body.innerText"), [&](const QVariant& v) {
        result = v;
        done = true;
    });
    qxtest::WaitFor([&] { return done; }, 30000);
    return result.toString().replace(QChar(0xA0), QLatin1Char(' '));
}

bool ChatTest::DisplayShows(TTalkingForm* form, const QString& text)
{
    return qxtest::WaitFor([&] { return form->IsDisplayLoaded() && DisplayText(form).contains(text); }, 20000);
}
