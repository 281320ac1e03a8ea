#include "ChatFixture.h"

#include "chat/display/ChatDisplay.h"
#include "chat/talking/TalkingForms.h"
#include "chat/talking/TalkingTiming.h"
#include "engine/model/QuorvixUser.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "platform/CopyDataChannel.h"
#include "platform/IniFile.h"
#include "suite/links/GXUtils.h"
#include "support/PageScript.h"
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

// Unacknowledged messages fail within seconds; direct connections are tried
// briefly, since they are closed and messages go through the server.
Timing ChatTiming()
{
    // Starts from the loopback chat timings and tightens the reconnect, resend and failure ages,
    // so undelivered messages fail within a test's wait.
    Timing t = qxloopback::ChatTiming();
    t.ReconnectCountdownStep = 40;
    t.ReconnectConnectWaitStep = 10;
    t.ResendAge = 500;
    t.RelayResendAge = 700;
    t.MessageFailAge = 1500;
    return t;
}

}  // namespace

void ChatTest::SetUp()
{
    ShellFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    fEngineTiming = ChatTiming();
    TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
    // Reset to defaults first, so a value changed by an earlier test does not carry over; only
    // SendInterval differs from the defaults.
    TalkingTiming() = TTalkingTiming();
    TalkingTiming().SendInterval = 100;
    LayInstalledTree();
    MakeStandin();
    fChat = std::make_unique<TChatService>(*fServer, *fService, *fStore);
    fContacts = std::make_unique<TContactStore>(*fStore);
    fContactService = std::make_unique<TContactService>(*fServer, *fService, *fStore, *fContacts);
    fTeams = std::make_unique<TTeamService>(*fServer, *fStore, *fService);
    fRooms = std::make_unique<TRoomService>(*fServer, *fStore, *fService);
    // alice, bob and carol.
    const QString people[] = {QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("10003")};
    const QString names[] = {QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Carol")};
    // Each person gets password "pw" and group "1", which every friend entry below uses.
    for (int i = 0; i < 3; ++i) {
        const QString& login = people[i];
        TAccountStore::Account a;
        a.Login = login;
        a.DisplayName = names[i];
        fStore->AddAccount(a, QStringLiteral("pw"));
        fStore->AddGroup(login, QStringLiteral("1"), QStringLiteral("我的好友"));
    }
    // Every ordered pair except self: 3 people give 6 friend entries, so each person sees the
    // other two.
    for (const QString& owner : people)
        for (const QString& other : people)
            if (owner != other)
                fStore->AddFriend(owner, other, QStringLiteral("1"));
    TAccountStore::Team team;
    // Team kTeam (5001) holds all three, with alice as creator and sole manager.
    team.ID = kTeam;
    team.Caption = QStringLiteral("三人行");
    team.Creator = QStringLiteral("10001");
    team.Managers = {QStringLiteral("10001")};
    team.Members = {QStringLiteral("10001"), QStringLiteral("10002"), QStringLiteral("10003")};
    fStore->AddTeam(team);
    StartStandin();
}

TMainForm& ChatTest::Alice()
{
    // Built and logged in once per test; later calls return the same window.
    if (fForm)
        return *fForm;
    MakeForm(fWindows);
    TQuorvixClient& c = *fForm->QuorvixClient;
    // Sounds and desktop alerts are recorded into fSounds and fAlerts so tests can check them.
    fForm->ChatHost().PlaySoundFile = [this](const QString& file) { fSounds << file; };
    fForm->ChatHost().DesktopAlert = [this](QWidget* window) { fAlerts << window; };
    fForm->show();
    // After an earlier run the field holds the last login: typed over, as a user does.
    QTest::keyClick(fForm->edLoginName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(fForm->edLoginName, QStringLiteral("10001"));
    QTest::keyClicks(fForm->edPassword, QStringLiteral("pw"));
    // Return in the password field submits the login.
    QTest::keyClick(fForm->edPassword, Qt::Key_Return);
    // Logged in once the friend list is in and the user's settings are read.
    EXPECT_TRUE(qxtest::WaitFor([&] { return fForm->IsLoggedIn() && fForm->ChatHost().SettingsLoaded(); }, 20000))
        << "logged in " << fForm->IsLoggedIn() << ", panel: " << qPrintable(fForm->lblLoginState->text());
    // Runs only after login has finished, which the wait above ensures.
    CloseListeners(c);
    return *fForm;
}

TQuorvixClient& ChatTest::Engine(const QString& login)
{
    TQuorvixClient& c = LoggedInEngine(login);
    CloseListeners(c);
    return c;
}

void ChatTest::Send(TQuorvixClient& from, const QString& to, const QString& text)
{
    const auto peer = from.GetUser(to, true);
    // ASSERT in a void function returns at once when the user is unknown.
    ASSERT_TRUE(peer);
    // The first argument is a fixed font description sent with every test message.
    peer->GetPtoPBox()->SendChatMessage(QStringLiteral("\"宋体\", 9, [], [clBlack]"), text);
}

TTalkingForm* ChatTest::OpenChatWith(const QString& login)
{
    Host().OpenTalkingForm(login);
    // The result of the wait is ignored; WindowOf gives null if the window never appeared.
    qxtest::WaitFor([&] { return WindowOf(login) != nullptr; });
    return WindowOf(login);
}

bool ChatTest::AliceSeesOnline(const QString& login)
{
    return qxtest::WaitFor([&] {
        // Calls Alice() on each poll, so the main window is built and logged in on first use.
        const auto u = Alice().QuorvixClient->FindUser(login);
        return u && u->State == 1;
    });
}

TTalkingForm* ChatTest::WindowOf(const QString& login)
{
    TTalkingWindow* w = fWindows.FindTalkingForm(login);
    // qobject_cast gives null if the window is not a TTalkingForm.
    return w ? qobject_cast<TTalkingForm*>(w->Window()) : nullptr;
}

TTalkingForm* ChatTest::TeamWindowOf(int teamId)
{
    TTalkingWindow* w = fWindows.FindTeamTalkingForm(teamId);
    return w ? qobject_cast<TTalkingForm*>(w->Window()) : nullptr;
}

QString ChatTest::DisplayText(TTalkingForm* form) { return DisplayText(form->Display()); }

QString ChatTest::DisplayText(TChatDisplay* display)
{
    // Evaluate answers through a callback; AwaitScript waits for it. Non-breaking spaces (U+00A0)
    // become plain spaces, so contains() works with ordinary text.
    return qxtest::AwaitScript([display](const auto& done) { display->Evaluate(QStringLiteral("document.body.innerText"), done); })
        .toString()
        .replace(QChar(0xA0), QLatin1Char(' '));
}

bool ChatTest::DisplayShows(TTalkingForm* form, const QString& text)
{
    // IsDisplayLoaded is checked first, so no script runs against a display that is still loading.
    return qxtest::WaitFor([&] { return form->IsDisplayLoaded() && DisplayText(form).contains(text); }, 20000);
}
