// The offline-file link against a scripted server: frame rules, chunks that
// lie outside the file, and the engine's proxy settings.
#include "TransferFixture.h"

#include "engine/net/Proxy.h"
#include "engine/protocol/PacketWriter.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A loopback server that records what a link sends and answers with the
// bytes a test gives it.
class ScriptedServer {
public:
    ScriptedServer()
    {
        EXPECT_TRUE(fServer.listen(QHostAddress::LocalHost, 0));
        // Only the latest connection is kept; each test opens one link per server.
        QObject::connect(&fServer, &QTcpServer::newConnection, [this] {
            fSocket = fServer.nextPendingConnection();
            // Everything the link sends is gathered in Received, in order, across reads.
            QObject::connect(fSocket, &QTcpSocket::readyRead, [this] { Received += fSocket->readAll(); });
            QObject::connect(fSocket, &QTcpSocket::disconnected, [this] { Closed = true; });
        });
    }
    quint16 Port() const { return fServer.serverPort(); }
    bool Connected() const { return fSocket != nullptr; }
    quint16 PeerPort() const { return fSocket ? fSocket->peerPort() : 0; }
    // fSocket is null before a link connects, so tests call Send only after waiting for
    // Connected().
    void Send(const QByteArray& bytes) { fSocket->write(bytes); }
    QByteArray Received;
    bool Closed = false;

private:
    QTcpServer fServer;
    QTcpSocket* fSocket = nullptr;
};

// The offered name carries a folder part, and the receiver must keep only its last part.
QByteArray Offer(int32_t senderID, int64_t size, int32_t fileId)
{
    return TPacketWriter(QxCmd::OfflineFileOffer)
        .WriteShortText(QStringLiteral("alice"), "sender")
        .WriteShortText(QStringLiteral("../a.txt"), "name")
        .WriteInt64(size, "size")
        .WriteInteger(senderID, "sender id")
        .WriteInteger(fileId, "file id")
        .Frame();
}

// The length is written as a 16-bit value, so data passed here must stay below 32768 bytes.
QByteArray Chunk(int32_t senderID, int64_t offset, const QByteArray& data)
{
    return TPacketWriter(QxCmd::RelayedChunk)
        .WriteInteger(senderID, "id")
        .WriteInt64(offset, "offset")
        .WriteSmallInt(int16_t(data.size()), "n")
        .WriteBytes(data, "data")
        .Frame();
}

}  // namespace

class LinkTest : public TransferTest {
protected:
    // Connects a download link for file 1000 to the scripted server; the
    // offer the server sends creates the receiver here.
    std::shared_ptr<TLeaveFileTransmitter> Receiver(TQuorvixClient& b, ScriptedServer& server, const QByteArray& first)
    {
        // The handler captures the local t by reference, so it is cleared before this function
        // returns.
        std::shared_ptr<TLeaveFileTransmitter> t;
        b.OnGettedLeaveFileRequest = [&](QObject*, const QString&, const std::shared_ptr<TLeaveFileTransmitter>& rt, int) {
            t = rt;
        };
        // File id 1000 is the one that Offer(…, 1000) names, so the server's offer matches this
        // link.
        fLinks.push_back(std::make_unique<TQXLeaveFileTcp>(QStringLiteral("127.0.0.1"), &b, 1000, server.Port()));
        fLinks.back()->Connect();
        // Waiting for the first seven bytes makes sure the link has introduced itself before the
        // offer is sent.
        EXPECT_TRUE(qxtest::WaitFor([&] { return server.Connected() && server.Received.size() >= 7; }));
        server.Send(first);
        EXPECT_TRUE(qxtest::WaitFor([&] { return t != nullptr; }));
        b.OnGettedLeaveFileRequest = nullptr;
        return t;
    }
};

TEST_F(LinkTest, IntroducesTheUserAndAsksForTheFile)
{
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    ScriptedServer server;
    auto t = Receiver(b, server, Offer(77, 5, 1000));
    // 02 07 00 03 "bob", then 96 07 00 E8 03 00 00.
    EXPECT_EQ(server.Received.toHex(), QByteArray("02070003") + QByteArray("bob").toHex() + "960700e8030000");
    EXPECT_EQ(t->FileName, QStringLiteral("a.txt"));  // the offered name, without its folder
}

TEST_F(LinkTest, UnknownFrameIsSkippedAndTheNextOneHandled)
{
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    ScriptedServer server;
    const QByteArray unknown = TPacketWriter(0x03).WriteInteger(1, "x").Frame();  // not a frame of this link
    // Both frames arrive in one write, so the unknown frame must be skipped by its length for the
    // offer that follows to be read.
    auto t = Receiver(b, server, unknown + Offer(77, 3, 1000));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Size, 3);
}

TEST_F(LinkTest, LengthBelowThreeClosesTheLinkAndFailsTheTransfer)
{
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    ScriptedServer server;
    auto t = Receiver(b, server, Offer(77, 3, 1000));
    // The file is placed in the test folder before AcceptFile so that anything written lands
    // there.
    t->FileName = fTemp.path() + QStringLiteral("/a.txt");
    QString failed, dropped;
    t->OnFailed = [&](TResponsionStreamTransmitter*, const QString& r) { failed = r; };
    fLinks.back()->OnDropped = [&](const QString& r) { dropped = r; };
    t->AcceptFile();
    // A frame whose length field is below three, followed by a valid chunk that must not be
    // written once the link has dropped.
    server.Send(QByteArray::fromHex("130200") + Chunk(77, 0, "abc"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !dropped.isEmpty(); }));
    // The transfer's failure reason starts with the link's DroppedReason, so the cause reaches the
    // transfer.
    EXPECT_TRUE(failed.startsWith(TQXLeaveFileTcp::DroppedReason));
    EXPECT_FALSE(t->Alive());
    EXPECT_TRUE(qxtest::WaitFor([&] { return server.Closed; }));
}

TEST_F(LinkTest, ChunkOutsideTheFileEndsTheTransfer)
{
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    const struct {
        const char* what;
        int64_t offset;
        QByteArray data;
    } cases[] = {{"past the end", 2, "xy"}, {"negative offset", -1, "x"}, {"not where the last ended", 1, "x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server and receiver for each case, so one case's failure does not carry over to
        // the next.
        ScriptedServer server;
        auto t = Receiver(b, server, Offer(77, 3, 1000));
        t->FileName = fTemp.path() + QStringLiteral("/a.txt");
        QString failed;
        bool completed = false;
        t->OnFailed = [&](TResponsionStreamTransmitter*, const QString& r) { failed = r; };
        t->OnCompleted = [&](TLeaveFileTransmitter*, int) { completed = true; };
        t->AcceptFile();
        server.Send(Chunk(77, c.offset, c.data));
        ASSERT_TRUE(qxtest::WaitFor([&] { return !failed.isEmpty(); }));
        EXPECT_FALSE(completed);
        EXPECT_FALSE(t->Alive());
        // However the chunk is refused, the file on disk never grows beyond the 3 offered bytes.
        EXPECT_LE(QFileInfo(t->FileName).size(), 3);
        // Closes this case's link before the next case makes another one for the same engine.
        fLinks.clear();
    }
}

TEST_F(LinkTest, UsesTheEnginesProxySettings)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    const quint16 proxyPort = qxtest::FreeTcpPort();
    // An external SOCKS5 proxy listening on loopback at a free port.
    QProcess proxy;
    proxy.start(QStringLiteral("microsocks"), {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                               QString::number(proxyPort)});
    ASSERT_TRUE(proxy.waitForStarted());
    // The process may start before it accepts connections, so the test polls until a probe can
    // connect.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, proxyPort);
        return probe.waitForConnected(100);
    }));
    TProxy settings;
    settings.SetProxyType(ptSocks5);
    settings.SetAddress(QStringLiteral("127.0.0.1"));
    settings.SetPort(proxyPort);
    // The link reads the engine's proxy settings when it connects, so they are assigned before
    // Connect.
    a.Proxy()->Assign(settings);

    ScriptedServer server;
    fLinks.push_back(std::make_unique<TQXLeaveFileTcp>(QStringLiteral("127.0.0.1"), &a, 5, server.Port()));
    fLinks.back()->Connect();
    ASSERT_TRUE(qxtest::WaitFor([&] { return server.Received.size() >= 7 + 8; }));
    // The server sees the proxy's connection, not ours.
    ASSERT_NE(fLinks.back()->Client().LocalPort(), 0);
    // The server's peer is the proxy's outgoing socket, so its port differs from the link's local
    // port.
    EXPECT_NE(server.PeerPort(), fLinks.back()->Client().LocalPort());
    EXPECT_EQ(server.Received.left(3).toHex(), QByteArray("020900"));
    // The link is closed before the proxy stops, so the proxy's exit does not become a drop during
    // the test.
    fLinks.clear();
    proxy.terminate();
    proxy.waitForFinished();
}
