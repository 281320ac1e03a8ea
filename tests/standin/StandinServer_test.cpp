#include "standin/StandinServer.h"
#include "standin/StandinSession.h"

#include "engine/crypto/RsaCipher.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/FrameDispatcher.h"
#include "engine/protocol/PacketWriter.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A raw client: a socket plus a client-side dispatcher that keeps what came.
struct RawClient {
    QTcpSocket Socket;
    // Decodes frames in the server-to-client direction, as a real client receives them.
    TFrameDispatcher Frames{TCommandDirection::Down};
    QString HelloExponent, HelloModulus;
    // Stays -1 until the hello arrives; the tests wait on HelloMode >= 0.
    int HelloMode = -1;
    int Heartbeats = 0;

    explicit RawClient(quint16 port)
    {
        Frames.SetHandler(QxCmd::ServerHello, [this](TPacketReader& r) {
            HelloExponent = r.ReadShortText();
            HelloModulus = r.ReadShortText();
            HelloMode = r.ReadByte();
        });
        Frames.SetHandler(QxCmd::HeartbeatReply, [this](TPacketReader&) { ++Heartbeats; });
        // Everything read is fed at once, so the dispatcher has to split several frames out of one
        // read and join a frame split across reads.
        QObject::connect(&Socket, &QTcpSocket::readyRead, [this] { Frames.Feed(Socket.readAll()); });
        Socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void Send(const QByteArray& bytes) { Socket.write(bytes); }
};

}  // namespace

TEST(StandinServer, GreetsWithItsPublicKeyAndAnswersTheHeartbeat)
{
    TStandinServer server;
    // The mode set here must come back unchanged in the hello.
    server.Mode = 3;
    ASSERT_TRUE(server.Listen(0)) << server.ErrorString().toStdString();
    ASSERT_NE(server.Port(), 0);

    RawClient client(server.Port());
    ASSERT_TRUE(qxtest::WaitFor([&] { return client.HelloMode >= 0; }));
    EXPECT_EQ(client.HelloExponent, server.PublicExponent());
    EXPECT_EQ(client.HelloModulus, server.Modulus());
    EXPECT_EQ(client.HelloMode, 3);
    // The key in the hello really is the server's: what it enciphers, the server opens.
    EXPECT_EQ(QuorvixRSADecrypt(QuorvixRSAEncrypt(QStringLiteral("k"), client.HelloExponent, client.HelloModulus),
                                server.PrivateExponent(), server.Modulus()),
              QStringLiteral("k"));

    // Two heartbeats in one write, the second split across writes.
    const QByteArray hb = TPacketWriter(QxCmd::Heartbeat).Frame();
    // One whole frame plus the first byte of the next: the server must answer one heartbeat and
    // keep that byte until the rest arrives.
    client.Send(hb + hb.left(1));
    // Pushes the bytes out now, so the remainder goes in a separate write.
    client.Socket.flush();
    ASSERT_TRUE(qxtest::WaitFor([&] { return client.Heartbeats == 1; }));
    client.Send(hb.mid(1));
    EXPECT_TRUE(qxtest::WaitFor([&] { return client.Heartbeats == 2; }));
}

TEST(StandinServer, DecodesTheClientsSessionKeyAndLoginRequest)
{
    TStandinServer server;
    ASSERT_TRUE(server.Listen(0));
    RawClient client(server.Port());
    ASSERT_TRUE(qxtest::WaitFor([&] { return client.HelloMode >= 0; }));
    ASSERT_EQ(server.Sessions().size(), 1u);
    TStandinSession& session = *server.Sessions().front();

    // The client's own key pair; the session must record its E and N as the client's key.
    const RsaKeyPair own = GenerateCheckedKeyPair();
    TPacketWriter key(QxCmd::SessionKey);
    key.WriteShortText(own.E, "E").WriteShortText(own.N, "N");
    // The session key is enciphered with the key from the hello, so only the server's private key
    // opens it.
    key.WriteShortText(QuorvixRSAEncrypt(QStringLiteral("会话123"), client.HelloExponent, client.HelloModulus), "Key");
    TPacketWriter login(QxCmd::LoginRequest);
    login.WriteCardinal(0xA80001).WriteShortText(QStringLiteral("张三"), "Login");
    login.WriteShortText(QStringLiteral("0123456789abcdef0123456789abcdef"), "Digest").WriteByte(2);
    login.WriteShortText(QStringLiteral("开会"), "Leave");
    // Login is sent before the key, in one write; the session still records both.
    client.Send(login.Frame() + key.Frame());
    ASSERT_TRUE(qxtest::WaitFor([&] { return !session.SessionKey.isEmpty(); }));
    EXPECT_EQ(session.SessionKey, QStringLiteral("会话123"));
    EXPECT_EQ(session.ClientExponent, own.E);
    EXPECT_EQ(session.ClientModulus, own.N);
    EXPECT_EQ(session.ClientVersion, 0xA80001u);
    EXPECT_EQ(session.LoginName, QStringLiteral("张三"));
    EXPECT_EQ(session.LoginState, 2);
    EXPECT_EQ(session.LeaveMessage, QStringLiteral("开会"));
}

TEST(StandinServer, SurvivesBadFramesAndEndsAStreamOutOfStep)
{
    TStandinServer server;
    ASSERT_TRUE(server.Listen(0));
    RawClient client(server.Port());
    ASSERT_TRUE(qxtest::WaitFor([&] { return client.HelloMode >= 0; }));

    // Unknown code, a login request too short for its fields, then a heartbeat:
    // only the heartbeat is answered, and the connection stays.
    TPacketWriter unknown(0x0B);
    // A command code the server does not know, carrying two junk bytes.
    unknown.WriteBytes(QByteArray("zz"), "junk");
    TPacketWriter shortLogin(QxCmd::LoginRequest);
    shortLogin.WriteByte(1);
    client.Send(unknown.Frame() + shortLogin.Frame() + TPacketWriter(QxCmd::Heartbeat).Frame());
    // The heartbeat reply shows that both bad frames before it were passed over.
    ASSERT_TRUE(qxtest::WaitFor([&] { return client.Heartbeats == 1; }));
    EXPECT_EQ(client.Socket.state(), QAbstractSocket::ConnectedState);

    // A length field of 2 cannot be stepped over: the server hangs up.
    client.Send(QByteArray::fromHex("1e0200"));
    EXPECT_TRUE(qxtest::WaitFor([&] { return client.Socket.state() == QAbstractSocket::UnconnectedState; }));
    // The closed connection also removes the session from the server.
    EXPECT_TRUE(qxtest::WaitFor([&] { return server.Sessions().empty(); }));
}

namespace {

// Starts the qxstandin program with its frame log on and returns its port (0 on failure).
quint16 StartProgram(QProcess& process, const QString& dataFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qx.standin.debug=true"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QX_STANDIN_PROGRAM), {QStringLiteral("--port"), QStringLiteral("0"),
                                                        QStringLiteral("--data"), dataFolder});
    if (!process.waitForStarted(10000))
        return 0;
    // The log may share the channel: find the announcement among its lines.
    static const QByteArray announcement("qxstandin listening on 127.0.0.1:");
    QByteArray out;
    if (!qxtest::WaitFor([&] {
            out += process.readAllStandardOutput();
            const qsizetype at = out.indexOf(announcement);
            // Also waits for the newline after it, so a port still arriving in pieces is not cut
            // short.
            return at >= 0 && out.indexOf('\n', at) > at;
        }))
        return 0;
    const qsizetype at = out.indexOf(announcement) + announcement.size();
    // The port is the text between the announcement and the newline.
    return quint16(out.mid(at, out.indexOf('\n', at) - at).toUInt());
}

}  // namespace

TEST(StandinProgram, PrintsItsEphemeralPortAndGreets)
{
    QTemporaryDir data;
    QProcess process;
    const quint16 port = StartProgram(process, data.path());
    ASSERT_NE(port, 0);

    RawClient client(port);
    EXPECT_TRUE(qxtest::WaitFor([&] { return client.HelloMode == 0 && !client.HelloModulus.isEmpty(); }));
    process.kill();
    process.waitForFinished(5000);
}

// Every command a client sends on the server connection reaches a server side
// in the program (the two that only travel on direct peer links excepted).
TEST(StandinProgram, HasAServerSideForEveryClientCommand)
{
    QTemporaryDir data;
    QProcess process;
    // Merged channels, so the frame log written to the error channel shows up in
    // readAllStandardOutput too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const quint16 port = StartProgram(process, data.path());
    ASSERT_NE(port, 0);
    RawClient client(port);
    ASSERT_TRUE(qxtest::WaitFor([&] { return client.HelloMode == 0; }));

    QByteArray frames;
    // Takes each command that travels from client to server, leaving out the two peer-link
    // commands and the heartbeat, which is sent last.
    for (const TCommandInfo& c : CommandTable())
        if ((uint8_t(c.Direction) & uint8_t(TCommandDirection::Up)) && c.Code != QxCmd::PeerKeepAlive &&
            c.Code != QxCmd::Probe && c.Code != QxCmd::Heartbeat)
            frames += TPacketWriter(c.Code).Frame();
    // The heartbeat goes last: its echo shows every frame before it was taken.
    client.Send(frames + TPacketWriter(QxCmd::Heartbeat).Frame());
    ASSERT_TRUE(qxtest::WaitFor([&] { return client.Heartbeats == 1; }));
    EXPECT_EQ(client.Socket.state(), QAbstractSocket::ConnectedState);

    QByteArray log;
    // Reads the log until the line the test looks for appears; a timeout here is caught by the
    // check below.
    qxtest::WaitFor([&] {
        log += process.readAllStandardOutput();
        return log.contains("recv 0x1e");
    });
    process.kill();
    process.waitForFinished(5000);
    // Collects what was still buffered when the process was killed.
    log += process.readAllStandardOutput();
    EXPECT_TRUE(log.contains("recv 0x1e")) << "the frame log is missing";
    QStringList missing;
    // Captures the code of each command the program reports as having no server side.
    static const QRegularExpression noServerSide(QStringLiteral("no server side for (0x[0-9A-F]{2})"));
    for (auto it = noServerSide.globalMatch(QString::fromUtf8(log)); it.hasNext();)
        missing << it.next().captured(1);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    // No frame may be dropped as unknown either.
    EXPECT_FALSE(log.contains("skipped unknown command"));
}
