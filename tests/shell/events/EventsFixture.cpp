#include "EventsFixture.h"

#include "engine/p2p/QuorvixPtoPBox.h"
#include "suite/links/GXUtils.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include "ui/controls/QuorvixButton.h"

void MainEventsTest::SetUp()
{
    ShellFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    // A default-built Timing supplies the reconnect steps, so those two keep their normal values
    // while the other pauses shrink to 1–10.
    const Timing defaults;
    fEngineTiming.SupervisionRoundPause = 10;
    fEngineTiming.SupervisionStepPause = 1;
    fEngineTiming.ProbePause = 5;
    fEngineTiming.UDPHelloPause = 1;
    fEngineTiming.MessageIDRetryDelay = 1;
    fEngineTiming.ReconnectCountdownStep = defaults.ReconnectCountdownStep;
    fEngineTiming.ReconnectConnectWaitStep = defaults.ReconnectConnectWaitStep;
    TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
    LayInstalledTree(false);
    MakeStandin();
    fChatService = std::make_unique<TChatService>(*fServer, *fService, *fStore);
    fContacts = std::make_unique<TContactStore>(*fStore);
    fContactService = std::make_unique<TContactService>(*fServer, *fService, *fStore, *fContacts);
    fTeams = std::make_unique<TTeamService>(*fServer, *fStore, *fService);
    fRooms = std::make_unique<TRoomService>(*fServer, *fStore, *fService);
    fCalls = std::make_unique<TCallService>(*fServer, *fService);
    fRelayServer = std::make_unique<TFileRelayServer>();
    // Listening on port 0 lets the system pick a free port, and the relay service is created
    // afterwards so it can be given that port.
    ASSERT_TRUE(fRelayServer->Listen(0));
    fRelayService = std::make_unique<TFileRelayService>(*fServer, *fService, fChatService->Relay(),
                                                        QStringLiteral("127.0.0.1"), fRelayServer->Port());
    const QStringList logins = {QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("10003")};
    for (const QString& login : logins) {
        TAccountStore::Account a;
        a.Login = login;
        a.DisplayName = login + QStringLiteral("的名字");
        // The password "secret" is the one LogInA types, and "pw" is the one Peer uses for every
        // other login.
        fStore->AddAccount(a, login == QLatin1String("10001") ? QStringLiteral("secret") : QStringLiteral("pw"));
        fStore->AddGroup(login, QStringLiteral("1"), QStringLiteral("我的好友"));
    }
    // A's comments are followed by B, by a login that is no friend, by A itself and by 10003.
    for (const char* follower : {"10002", "99999", "10001", "10003"})
        fContacts->Follow(QLatin1String(follower), QStringLiteral("10001"));
    // Each of the three logins befriends the other two in group "1", which gives six friend
    // entries in total.
    for (const QString& owner : logins)
        for (const QString& other : logins)
            if (owner != other)
                fStore->AddFriend(owner, other, QStringLiteral("1"));
    StartStandin();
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
    ShellFixture::TearDown();
}

TMainForm& MainEventsTest::Form()
{
    if (!fForm) {
        TQuorvixClient& c = *MakeForm(fChat, fTiming).QuorvixClient;
        c.SetServerAddress(QStringLiteral("127.0.0.1"));
        c.SetServerPort(fServer->Port());
        c.SetUsePort80(false);
        c.SetUsePort443(false);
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
    // Each peer's received texts are appended under its own login in fReceived, in the order they
    // arrive.
    return LoggedInEngine(login, QStringLiteral("pw"), [this, login](TQuorvixClient& client) {
        client.OnReceivedMessage = [this, login](QObject*, const std::shared_ptr<TQuorvixMessage>& m) {
            fReceived[login] << m->Text;
        };
    });
}
