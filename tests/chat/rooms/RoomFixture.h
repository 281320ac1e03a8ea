/*
 * Test fixture that starts a server with login, chat, contact and room services on a free port and
 * seeds alice, bob and carol as mutual friends in group "1". Before any engine exists, SetUp moves
 * HOME and the XDG folders into a temporary directory and shortens the room timings, so each test
 * runs isolated and fast. Messenger builds a client per login, logs it in and wraps it in a room
 * harness; the fixture owns all of them. TearDown drops the harnesses before the clients they
 * refer to, then waits for the server to see every session end. BodyText, BodyHtml and Shows read
 * the room window's display by running script in it and polling.
 */
#pragma once
// Three messengers (alice "A", bob "B", carol "C", friends of each other)
// against an in-process stand-in with the room service, each with its own
// engine, user folder, test media devices and room harness; the room
// window's periods and the stand-in's minute shrunk.
#include "RoomMessenger.h"
#include "tests/chat/talking/TestMessenger.h"

#include "chat/display/ChatDisplay.h"
#include "chat/rooms/RoomMessageBox.h"
#include "chat/rooms/RoomTiming.h"
#include "engine/media/RoomAudioTransmitter.h"
#include "engine/media/TestMediaDevices.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/ChatService.h"
#include "standin/handlers/ContactService.h"
#include "standin/handlers/LoginService.h"
#include "standin/handlers/RoomService.h"
#include "standin/store/AccountStore.h"
#include "standin/store/ContactStore.h"
#include "support/TestSupport.h"
#include "ui/skin/QuorvixSkinForm.h"
#include "tests/support/LoopbackClient.h"
#include "support/PageScript.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Sends a real press and release through the widget, as a user's click would, instead of only
// emitting clicked.
inline void Click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

class RoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        // HOME and the XDG folders point into the temporary directory, so settings and data
        // written by the engines stay inside it.
        qputenv("HOME", fTemp.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (fTemp.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (fTemp.path() + QStringLiteral("/data")).toUtf8());
        const QString runtime = fTemp.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        // Qt complains about a runtime directory that others can read, so it is made owner-only
        // (read, write, enter).
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        // Peers advertise only the loopback address, so their direct connections stay on this
        // machine.
        TQuorvixPtoPBox::LocalAddressList = [] { return QStringLiteral("127.0.0.1"); };
        TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
        // Reset to defaults first so shortened values from an earlier test never carry over, then
        // shrink the send, countdown and keep-alive periods.
        RoomTiming() = TRoomTiming();
        RoomTiming().SendInterval = 200;
        RoomTiming().CountdownTick = 20;
        RoomTiming().KeepAliveInterval = 50;
        // Room message boxes are recorded in Boxes as "caption|text" instead of being shown, so
        // tests can count them without a dialog blocking.
        RoomMessageBoxHook() = [this](const QString& caption, const QString& text) { Boxes << caption + QLatin1Char('|') + text; };

        // The services take references to the server, account store, login service and contact
        // store, so those are created first; as members they are also destroyed after the
        // services.
        fServer = std::make_unique<TStandinServer>(fTemp.path() + QStringLiteral("/server"));
        fStore = std::make_unique<TAccountStore>();
        fLogin = std::make_unique<TLoginService>(*fServer, *fStore);
        fChat = std::make_unique<TChatService>(*fServer, *fLogin, *fStore);
        fContacts = std::make_unique<TContactStore>(*fStore);
        fContactService = std::make_unique<TContactService>(*fServer, *fLogin, *fStore, *fContacts);
        fRooms = std::make_unique<TRoomService>(*fServer, *fStore, *fLogin);
        fRooms->SetSweepInterval(20);
        // Port 0 takes any free port; Messenger points each client at whatever port the server
        // got.
        ASSERT_TRUE(fServer->Listen(0));
        for (const auto& [login, name] : {std::pair{"alice", "A"}, {"bob", "B"}, {"carol", "C"}}) {
            TAccountStore::Account a;
            a.Login = QString::fromLatin1(login);
            a.DisplayName = QString::fromLatin1(name);
            fStore->AddAccount(a, QStringLiteral("pw"));
            fStore->AddGroup(a.Login, QStringLiteral("1"), QStringLiteral("我的好友"));
        }
        // Every ordered pair of distinct logins gets a link, six in all, so each account has the
        // other two in group "1".
        for (const char* owner : {"alice", "bob", "carol"})
            for (const char* other : {"alice", "bob", "carol"})
                if (qstrcmp(owner, other) != 0)
                    fStore->AddFriend(QString::fromLatin1(owner), QString::fromLatin1(other), QStringLiteral("1"));
    }

    void TearDown() override
    {
        // The hook captures this fixture, so it is cleared before the fixture goes away.
        RoomMessageBoxHook() = nullptr;
        // Harnesses hold references to their clients, so they are cleared before the clients
        // themselves.
        fTalking.clear();
        fMessengers.clear();
        fClients.clear();
        // Waits up to 3000 ms for the server to see every session close after the clients were
        // destroyed.
        qxtest::WaitFor([this] { return fServer->Sessions().empty(); }, 3000);
    }

    static Timing FastTiming()
    {
        // The peers' own handshakes and box ids at their usual pace.
        Timing t = qxloopback::ChatTiming();
        const Timing usual;
        t.HandshakeWaitStep = usual.HandshakeWaitStep;
        t.HandshakeWaitSteps = usual.HandshakeWaitSteps;
        t.PeerConnectTimeout = usual.PeerConnectTimeout;
        t.BoxIdRetryDelay = usual.BoxIdRetryDelay;
        return t;
    }

    // An engine for the login, logged in unless told otherwise, with its harness.
    TRoomMessenger& Messenger(const QString& login, bool logIn = true)
    {
        // Each login gets its own folder under the temporary directory; calling this twice for one
        // login would share that folder.
        const QString folder = fTemp.path() + QStringLiteral("/%1/").arg(login);
        EXPECT_TRUE(qxtest::SeedSettingsFiles(folder));
        auto client = std::make_unique<TQuorvixClient>(nullptr, folder, FastTiming());
        qxloopback::PointAt(*client, fServer->Port());
        auto devices = std::make_shared<TTestMediaDevices>();
        client->MediaDevices = devices;
        // The fixture keeps a reference to the test devices, so a test can still reach them
        // through fDevices.
        fDevices.push_back(devices);
        if (logIn) {
            EXPECT_TRUE(qxloopback::LogIn(*client, login, QStringLiteral("pw")));
        }
        auto messenger = std::make_unique<TRoomMessenger>(*client, folder);
        fClients.push_back(std::move(client));
        fMessengers.push_back(std::move(messenger));
        // The returned reference stays valid while the vector grows, since the vector holds
        // pointers and the messenger itself never moves.
        return *fMessengers.back();
    }

    // The messenger's chat host as the main window installs it (pictures of
    // rooms and teams ride on its file handlers); it lives as long as the test.
    TTestMessenger& TalkingHost(TRoomMessenger& m)
    {
        fTalking.push_back(std::make_unique<TTestMessenger>(m.fClient, m.fProgramFolder));
        return *fTalking.back();
    }

    // The display's text once every block so far is in.
    static QString BodyText(TMeetingRoomsForm* f)
    {
        // answered stays false if the display never calls back; the result is then whatever
        // AwaitScript returns and the expectation fails.
        bool answered = false;
        const QVariant result = qxtest::AwaitScript(
            [f](const auto& done) { f->Display()->Evaluate(QStringLiteral("document.body ? document.body.innerText : ''"), done); },
            &answered);
        EXPECT_TRUE(answered);
        // Non-breaking spaces in the page become plain spaces, so callers can match text written
        // with ordinary spaces.
        return result.toString().replace(QChar(0xA0), QLatin1Char(' '));
    }
    static QString BodyHtml(TMeetingRoomsForm* f)
    {
        bool answered = false;
        const QVariant result = qxtest::AwaitScript(
            [f](const auto& done) { f->Display()->Evaluate(QStringLiteral("document.body ? document.body.innerHTML : ''"), done); },
            &answered);
        EXPECT_TRUE(answered);
        return result.toString();
    }
    static bool Shows(TMeetingRoomsForm* f, const QString& text)
    {
        // Polls for up to 15000 ms; with an empty text it just waits until the window's display
        // answers at all.
        return qxtest::WaitFor([&] { return f && BodyText(f).contains(text); }, 15000);
    }

    // Opens the owner's room and waits for its window.
    static bool OpenOwnRoom(TRoomMessenger& m)
    {
        // The owner's own room is entered by the owner's login name with no password.
        m.fClient.ComeInRoom(m.fClient.LoginName(), QString());
        // Passes only once the window exists and has its room, not merely once the request was
        // sent.
        return qxtest::WaitFor([&] { return m.Window() && m.Window()->Room(); });
    }
    static bool Enter(TRoomMessenger& m, const QString& code, const QString& password = QString())
    {
        m.fClient.ComeInRoom(code, password);
        return qxtest::WaitFor([&] { return m.Window() && m.Window()->Room(); });
    }

    QTemporaryDir fTemp;
    QStringList Boxes;  // "caption|text" of every message box
    std::unique_ptr<TStandinServer> fServer;
    std::unique_ptr<TAccountStore> fStore;
    std::unique_ptr<TLoginService> fLogin;
    std::unique_ptr<TChatService> fChat;
    std::unique_ptr<TContactStore> fContacts;
    std::unique_ptr<TContactService> fContactService;
    std::unique_ptr<TRoomService> fRooms;
    std::vector<std::shared_ptr<TTestMediaDevices>> fDevices;
    std::vector<std::unique_ptr<TQuorvixClient>> fClients;
    std::vector<std::unique_ptr<TRoomMessenger>> fMessengers;
    std::vector<std::unique_ptr<TTestMessenger>> fTalking;
};
