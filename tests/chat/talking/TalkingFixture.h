#pragma once
// Three messengers (alice "A", bob "B", carol "C", friends of each other, with
// a team of the three in which carol has a name card) against an in-process
// stand-in, each with its own engine, user folder and chat-window harness.
#include "TestMessenger.h"

#include "chat/display/ChatDisplay.h"
#include "chat/talking/TalkingTiming.h"
#include "engine/model/QuorvixUser.h"
#include "engine/net/BlockingTCPServer.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/LoginService.h"
#include "standin/handlers/TeamService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"
#include "standin/store/TeamStore.h"
#include "support/TestSupport.h"
#include "tests/support/LoopbackClient.h"
#include "support/PageScript.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class TalkingTest : public ::testing::Test {
protected:
public:
    // One team ID is used both for the stored team and for carol's card.
    static constexpr int kTeam = 5001;

protected:

    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        // Config, data and runtime files land in the per-test temporary folder.
        qputenv("XDG_CONFIG_HOME", (fTemp.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (fTemp.path() + QStringLiteral("/data")).toUtf8());
        const QString runtime = fTemp.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        // Qt's standard paths expect the runtime folder to be owner-only, so it is set to 0700.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        // Peer-to-peer code then only ever offers the loopback address.
        TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
        TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
        // The timing is a shared global, so it is reset to its defaults before the shortened
        // values are applied, whatever an earlier test left behind.
        TalkingTiming() = TTalkingTiming();
        TalkingTiming().SendInterval = 300;
        TalkingTiming().InputtingInterval = 400;
        TalkingTiming().InputtingShown = 520;
        TalkingTiming().ShakeInterval = 1000;
        TalkingTiming().ShakeStep = 2;
        TalkingTiming().ShakePause = 45;

        // The services are built on the server and the store, so those come first. Listen(0) takes
        // a free port, which is read later through Port().
        fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
        fStore = std::make_unique<TAccountStore>();
        fLogin = std::make_unique<TLoginService>(*fServer, *fStore);
        fChat = std::make_unique<TChatService>(*fServer, *fLogin, *fStore);
        fContacts = std::make_unique<TContactStore>(*fStore);
        fContactService = std::make_unique<TContactService>(*fServer, *fLogin, *fStore, *fContacts);
        fTeams = std::make_unique<TTeamService>(*fServer, *fStore, *fLogin);
        ASSERT_TRUE(fServer->Listen(0));
        // Mallory's display name is markup, so showing it as text can be told apart from running
        // it.
        const std::pair<const char*, const char*> people[] = {
            {"alice", "A"}, {"bob", "B"}, {"carol", "C"}, {"mallory", "<img src=x onerror=\"window.pwned=1\">"}};
        for (const auto& [login, name] : people) {
            TAccountStore::Account a;
            a.Login = QString::fromLatin1(login);
            a.DisplayName = QString::fromLatin1(name);
            fStore->AddAccount(a, QStringLiteral("pw"));
            fStore->AddGroup(a.Login, QStringLiteral("1"), QStringLiteral("我的好友"));
        }
        // Every ordered pair of distinct logins becomes a friendship in group "1"; four people
        // give twelve entries.
        for (const auto& [owner, _] : people)
            for (const auto& [other, __] : people)
                if (qstrcmp(owner, other) != 0)
                    fStore->AddFriend(QString::fromLatin1(owner), QString::fromLatin1(other), QStringLiteral("1"));
        TAccountStore::Team team;
        team.ID = kTeam;
        team.Caption = QStringLiteral("三人行");
        team.Creator = QStringLiteral("alice");
        // The blanks around the call board text are kept deliberately.
        team.CallBoard = QStringLiteral("  周五开会  ");
        team.Managers = {QStringLiteral("alice")};
        team.Members = {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")};
        fStore->AddTeam(team);
        fTeams->Store().SetCard(kTeam, QStringLiteral("carol"), QStringLiteral("小C"));

        // One system face and its picture.
        fFaceFile = fTemp.path() + QStringLiteral("/faces/smile.png");
        QDir().mkpath(fTemp.path() + QStringLiteral("/faces"));
        // A 19×19 yellow image serves as the single system face.
        QImage face(19, 19, QImage::Format_RGB32);
        face.fill(Qt::yellow);
        ASSERT_TRUE(face.save(fFaceFile));
    }

    void TearDown() override
    {
        // Messengers go before the clients they were built on.
        fMessengers.clear();
        fClients.clear();
        // Waits up to 3 s for every session to close; the result is not checked.
        qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    }

    // Derived fixtures override this to change transfer timings.
    virtual Timing ClientTiming() { return FastTiming(); }

    static Timing FastTiming() { return qxloopback::ChatTiming(); }

    // A logged-in messenger for the login.
    TTestMessenger& Messenger(const QString& login, quint16 port = 0, const QString& password = QStringLiteral("pw"))
    {
        // The folder is per login, so logging the same login in twice shares it.
        const QString folder = fTemp.path() + QStringLiteral("/%1/").arg(login);
        EXPECT_TRUE(qxtest::SeedSettingsFiles(folder));
        auto client = std::make_unique<TQuorvixClient>(nullptr, folder, ClientTiming());
        // A port of 0 means the fixture's own server.
        qxloopback::PointAt(*client, port ? port : fServer->Port());
        EXPECT_TRUE(qxloopback::LogIn(*client, login, password));
        // Messages go through the server, as between peers behind firewalls.
        for (const auto& entry : client->Listeners)
            entry.Object->Close();
        // With no listeners, peers cannot reach each other directly.
        client->Listeners.Clear();
        auto messenger = std::make_unique<TTestMessenger>(*client, folder);
        // Every messenger knows the fixture's face under "/wx", counted as one system face.
        messenger->fFaces.Faces.push_back({fFaceFile, QStringLiteral("/wx"), QStringLiteral("微笑"), QString()});
        messenger->fFaces.SystemCount = 1;
        fClients.push_back(std::move(client));
        fMessengers.push_back(std::move(messenger));
        // The vector holds unique_ptrs, so the returned reference survives later pushes.
        return *fMessengers.back();
    }

    // Waits until every contact of the messenger is known as online.
    static bool SeesOnline(TTestMessenger& m, const QStringList& logins)
    {
        return qxtest::WaitFor([&] {
            for (const QString& l : logins) {
                const auto u = m.fClient.FindUser(l);
                // Only state 1 counts as online, and a user not yet known counts as not online. An
                // empty list passes at once.
                if (!u || u->State != 1)
                    return false;
            }
            return true;
        });
    }

    // Runs a script in the window's display after every append so far.
    static QVariant Eval(TTalkingForm* f, const QString& script)
    {
        bool answered = false;
        // answered stays false if the display never calls back.
        const QVariant result = qxtest::AwaitScript([&](const auto& done) { f->Display()->Evaluate(script, done); }, &answered);
        EXPECT_TRUE(answered);
        return result;
    }

    // Loading gets a 30 s deadline, longer than the default wait.
    static bool WaitLoaded(TTalkingForm* f) { return qxtest::WaitFor([f] { return f->IsDisplayLoaded(); }, 30000); }

    // The body's text once it holds the expected text (deadline 10 s).
    static bool BodyContains(TTalkingForm* f, const QString& text)
    {
        return qxtest::WaitFor([&] { return BodyText(f).contains(text); });
    }

    // The body's text with the no-break spaces of escaped blanks as blanks.
    static QString BodyText(TTalkingForm* f)
    {
        // Escaped blanks arrive as U+00A0, so they are turned into plain blanks before comparing.
        return Eval(f, QStringLiteral("document.body.innerText")).toString().replace(QChar(0xA0), QLatin1Char(' '));
    }

    QTemporaryDir fTemp;
    QString fFaceFile;
    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TLoginService> fLogin;
    std::unique_ptr<TChatService> fChat;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    std::unique_ptr<TTeamService> fTeams;
    std::vector<std::unique_ptr<TQuorvixClient>> fClients;
    std::vector<std::unique_ptr<TTestMessenger>> fMessengers;
};
