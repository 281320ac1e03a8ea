#include "platform/TickCount.h"
#include "EngineFixture.h"

#include "engine/crypto/Md5.h"
#include "engine/model/ContactModel.h"
#include "engine/model/ContactNames.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/settings/ClientSettings.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/UserNotice.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A server of the test's own that writes whatever the test says to the
// first client that connects.
struct ScriptedServer {
    QTcpServer Listener;
    QTcpSocket* Client = nullptr;
    ScriptedServer()
    {
        Listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&Listener, &QTcpServer::newConnection, [this] { Client = Listener.nextPendingConnection(); });
    }
    void Write(const QByteArray& bytes)
    {
        Client->write(bytes);
        Client->flush();
    }
};

QByteArray Hello(const QString& e, const QString& n)
{
    TPacketWriter w(QxCmd::ServerHello);
    w.WriteShortText(e, "E").WriteShortText(n, "N").WriteByte(0, "Mode");
    return w.Frame();
}

}  // namespace

TEST_F(EngineTest, ConnectsToTheStandinServerAndTheKeyExchangeDecodes)
{
    TStandinServer server;
    ASSERT_TRUE(server.Listen(0));
    auto client = NewClient();
    PointAt(*client, server.Port());
    client->InternalVersion = 0xA80001;
    client->Settings().LoginName = QStringLiteral("张三");
    client->SetPassword(QStringLiteral("secret"));
    client->SetLoginState(2, QStringLiteral("开会"));
    client->SetLoggingIn(true);  // what a login does before it connects

    client->ConnectServer();
    ASSERT_TRUE(client->Connected());
    // The hello carries the server's key and, with a login under way, drives the login request.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !client->ServerModulus().isEmpty(); }));
    EXPECT_EQ(client->ServerExponent(), server.PublicExponent());
    EXPECT_EQ(client->ServerModulus(), server.Modulus());
    ASSERT_TRUE(qxtest::WaitFor([&] { return server.Sessions().size() == 1 && !server.Sessions()[0]->LoginName.isEmpty(); }));
    TStandinSession& session = *server.Sessions()[0];
    EXPECT_EQ(session.ClientVersion, 0xA80001u);
    EXPECT_EQ(session.LoginName, QStringLiteral("张三"));
    EXPECT_EQ(session.PasswordDigest, Md5Hex(ToAnsi(QStringLiteral("secret"))));
    EXPECT_EQ(session.LoginState, 2);
    EXPECT_EQ(session.LeaveMessage, QStringLiteral("开会"));

    client->SendSessionKey();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !session.SessionKey.isEmpty(); }));
    EXPECT_EQ(session.SessionKey, client->SessionKey());
    EXPECT_EQ(session.ClientExponent, client->RSAPublicExponent());
    EXPECT_EQ(session.ClientModulus, client->RSAModulus());

    // The heartbeat is answered, and the answer counts as data received.
    const uint32_t before = client->LastReceiveTick();
    const uint32_t sent = client->LastSendTick();
    // Ticks have millisecond resolution: let the clock move on so that a fresh
    // send or receive is told apart from the last one.
    ASSERT_TRUE(qxtest::WaitFor([&] { return TickCount() != before && TickCount() != sent; }));
    client->SendHeartbeat();
    EXPECT_NE(client->LastSendTick() - sent, 0u);
    EXPECT_TRUE(qxtest::WaitFor([&] { return client->LastReceiveTick() != before; }));
}

TEST_F(EngineTest, HelloWithoutALoginUnderWaySendsNothing)
{
    TStandinServer server;
    ASSERT_TRUE(server.Listen(0));
    auto client = NewClient();
    ConnectAndGreet(*client, server.Port());
    client->SendHeartbeat();  // a frame behind any login request would have been
    ASSERT_TRUE(qxtest::WaitFor([&] { return !server.Sessions().empty() && server.Sessions()[0]->FramesReceived == 1; }));
    EXPECT_TRUE(server.Sessions()[0]->LoginName.isEmpty());
}

TEST_F(EngineTest, AStreamOutOfStepEndsTheConnectionWithAReason)
{
    ScriptedServer server;
    auto client = NewClient();
    PointAt(*client, server.Listener.serverPort());
    int disconnected = 0;
    client->OnDisconnected = [&](QObject* sender) {
        EXPECT_EQ(sender, client.get());
        ++disconnected;
    };
    client->ConnectServer();
    ASSERT_TRUE(qxtest::WaitFor([&] { return server.Client != nullptr; }));

    // An unknown code costs only its own frame: the hello behind it arrives.
    TPacketWriter unknown(0x0B);
    unknown.WriteBytes(QByteArray("??"), "junk");
    server.Write(unknown.Frame() + Hello(QStringLiteral("E1"), QStringLiteral("N1")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return client->ServerModulus() == QStringLiteral("N1"); }));
    EXPECT_TRUE(client->Connected());

    server.Write(QByteArray::fromHex("010100") + Hello(QStringLiteral("E2"), QStringLiteral("N2")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !client->Connected() && disconnected == 1; }));
    EXPECT_TRUE(client->LastProtocolError().contains(QStringLiteral("帧长度"))) << client->LastProtocolError().toStdString();
    EXPECT_TRUE(client->ServerModulus().isEmpty());  // the clean-up forgets the server's key
}

TEST_F(EngineTest, EveryCommandTheServerSendsHasAHandler)
{
    auto client = NewClient();
    QStringList missing;
    for (const TCommandInfo& c : CommandTable())
        if ((uint8_t(c.Direction) & uint8_t(TCommandDirection::Down)) && !client->Dispatcher().HasHandler(c.Code))
            missing << QStringLiteral("0x%1 %2").arg(c.Code, 2, 16, QLatin1Char('0')).arg(QLatin1String(c.Name));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(EngineTest, RequestsBeforeLoginAreRefused)
{
    auto client = NewClient();
    try {
        client->RemoveStranger(QStringLiteral("bob"));
        FAIL() << "RemoveStranger ran without a session";
    } catch (const EQuorvixException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("必须先登录"));
    }
    client->SetLoggedIn(true);  // logged in but not connected is still refused
    EXPECT_THROW(client->CheckLoggedIn(), EQuorvixException);
}

TEST_F(EngineTest, UnreadableSettingsFilesGiveWayToTheInstalledTemplates)
{
    // A file that is cut, a folder in a file's place (unreadable even to root).
    const QString config = fFolder.filePath(QStringLiteral("ClientConfig.XML"));
    const QString host = fFolder.filePath(QStringLiteral("LoginHost.xml"));
    const QByteArray cut = qxtest::ReadFileBytes(config).left(100);
    ASSERT_TRUE(qxtest::WriteFileBytes(config, cut));
    ASSERT_TRUE(QFile::remove(host) && QDir().mkpath(host + QStringLiteral("/x")));
    QStringList told;
    SetUserNoticeHandler([&](const QString& t) { told << t; });

    auto client = NewClient();  // read once: no retries, no wait
    QCoreApplication::processEvents();
    SetUserNoticeHandler(nullptr);
    EXPECT_EQ(client->ServerAddress(), QStringLiteral("127.0.0.1"));  // from the installed template
    EXPECT_EQ(client->ServerPort(), 18600);
    // The good copy's name stays the good copy's; the damaged bytes are kept beside it.
    EXPECT_EQ(qxtest::ReadFileBytes(config + QStringLiteral(".bak2")), cut);
    EXPECT_TRUE(QFileInfo(host + QStringLiteral(".bak")).isDir());
    EXPECT_EQ(qxtest::ReadFileBytes(host), qxtest::ReadFileBytes(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/LoginHost.xml")));
    ASSERT_EQ(told.size(), 2) << qPrintable(told.join(u'|'));
    EXPECT_TRUE(told.join(u'|').contains(QStringLiteral("LoginHost.xml.bak"))) << qPrintable(told.join(u'|'));

    // A damaged file after a good load comes back from its good copy, untold.
    client.reset();
    ASSERT_TRUE(qxtest::WriteFileBytes(config, cut));
    client = NewClient();
    EXPECT_FALSE(QFile::exists(config + QStringLiteral(".bak3")));
}

TEST_F(EngineTest, SettingsThatCannotBeReplacedFailTheConstruction)
{
    const QString host = fFolder.filePath(QStringLiteral("LoginHost.xml"));
    ASSERT_TRUE(qxtest::WriteFileBytes(host, "<LoginHost"));
    try {
        qxtest::TFullDisk full(0);  // no room for the template
        NewClient();
        FAIL() << "constructed without a readable LoginHost.xml";
    } catch (const EQuorvixException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("读取配置信息失败"));
    }
    EXPECT_EQ(qxtest::ReadFileBytes(host + QStringLiteral(".bak")), QByteArray("<LoginHost"));
}

TEST_F(EngineTest, ConstructionMakesAWorkingKeyPairAndSessionKey)
{
    auto a = NewClient();
    auto b = NewClient();
    EXPECT_FALSE(a->RSAModulus().isEmpty());
    EXPECT_NE(a->RSAModulus(), b->RSAModulus());
    EXPECT_TRUE(a->SessionKey().startsWith(QStringLiteral("QxSKey")));
    EXPECT_LE(AnsiLength(a->RSAModulus()), 255);  // fits its short text in 0x3C
    EXPECT_FALSE(a->Connected());
    EXPECT_EQ(a->Myself(), nullptr);  // no friend list yet
}

TEST_F(EngineTest, LoadLanguageTakesTheNamesAndRefusesShortLists)
{
    auto client = NewClient();
    const QStringList oldStates = StateNames();
    const QString good = fFolder.filePath(QStringLiteral("good.ini"));
    TIniFile(good).WriteString(QStringLiteral("QuorvixClient"), QStringLiteral("StateValues"),
                               QStringLiteral("Off,On\\sline,Away\\nnow,Hidden,extra"));
    TIniFile(good).WriteString(QStringLiteral("QuorvixClient"), QStringLiteral("SexValues"), QStringLiteral("M,F,?"));
    client->LoadLanguage(good);
    EXPECT_EQ(StateNames(), (QStringList{"Off", "On line", "Away\nnow", "Hidden"}));
    EXPECT_EQ(SexNames(), (QStringList{"M", "F", "?"}));

    const QString bad = fFolder.filePath(QStringLiteral("bad.ini"));
    TIniFile(bad).WriteString(QStringLiteral("QuorvixClient"), QStringLiteral("StateValues"), QStringLiteral("a,b,c"));
    TIniFile(bad).WriteString(QStringLiteral("QuorvixClient"), QStringLiteral("SexValues"), QStringLiteral("x,y,z"));
    EXPECT_THROW(client->LoadLanguage(bad), EQuorvixException);
    EXPECT_EQ(StateNames()[1], QStringLiteral("On line"));  // unchanged
    StateNames() = oldStates;
}
