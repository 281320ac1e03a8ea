// Proxy handshakes against scripted proxies of the test's own: replies split
// over several writes, target bytes glued to the reply, refusals and silence.
#include "NetTestSupport.h"

#include "engine/net/BlockingTCPClient.h"
#include "engine/net/ProxyHandshake.h"
#include "engine/net/SocketException.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <unistd.h>

using namespace nettest;
using qxtest::WaitFor;

namespace {

// The client is aimed at the target through a proxy on the loopback address. A TSocketException
// becomes its message and success becomes "(connected)", so each test compares one string whatever
// happens.
QString ConnectVia(TBlockingTCPClient& c, TProxyType type, int proxyPort, const QString& target = "127.0.0.1",
                   int targetPort = 4000)
{
    c.SetServerAddress(target);
    c.SetServerPort(targetPort);
    c.Proxy()->SetProxyType(type);
    c.Proxy()->SetAddress(QStringLiteral("127.0.0.1"));
    c.Proxy()->SetPort(proxyPort);
    try {
        c.Connect();
    } catch (const TSocketException& e) {
        return e.Message();
    }
    return QStringLiteral("(connected)");
}

QByteArray Collect(TBlockingTCPClient& c)
{
    QByteArray got;
    c.OnRead = [&got](TBlockingTCPClient*, TBlockingTCPClientRecvThread* t, int) {
        QByteArray chunk(t->BufferedCount, '\0');
        t->ReadData(chunk.data(), 0, chunk.size());
        got += chunk;
    };
    // Five bytes is the length of the "HELLO" the scripted servers send after their reply, and
    // 5000 ms bounds the wait.
    WaitFor([&] { return got.size() >= 5; }, 5000);
    return got;
}

// Each write carries one byte, followed by a 1 ms sleep.
void WriteSlowly(int fd, const QByteArray& data)
{
    for (char ch : data) {
        WriteAll(fd, QByteArray(1, ch));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

// Of the six setter calls, the repeated address and port add nothing. "Bob" then "bob" count twice
// because the comparison is case-sensitive, giving 4 changes.
TEST(Proxy, SettersFireOnChangeOnlyForNewValues)
{
    TProxy p;
    int changes = 0;
    p.OnChange = [&](TProxy*) { ++changes; };
    p.SetAddress(QStringLiteral("10.0.0.1"));
    p.SetAddress(QStringLiteral("10.0.0.1"));
    p.SetUsername(QStringLiteral("Bob"));
    p.SetUsername(QStringLiteral("bob"));
    p.SetPort(8080);
    p.SetPort(8080);
    EXPECT_EQ(changes, 4);
    // A port above 65535 throws and leaves the stored 8080 unchanged.
    EXPECT_THROW(p.SetPort(70000), TSocketException);
    EXPECT_EQ(p.Port(), 8080);
    TProxy copy;
    copy.OnChange = [&](TProxy*) { ++changes; };
    copy.Assign(p);
    // Assign copied every value without firing the copy's OnChange, so the count is still 4.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(copy.Username(), QStringLiteral("bob"));
    EXPECT_EQ(copy.Port(), 8080);
}

// The scripted proxy offers the client a reply split across many writes, and the client must read
// until the reply is complete.
TEST(Proxy, Socks5SplitReplyKeepsTheTargetsFirstBytes)
{
    QByteArray greeting, request;
    ScriptServer proxy([&](int fd) {
        greeting = ReadExactly(fd, 4);
        // WriteSlowly sends one byte per write with a 1 ms pause, so each reply reaches the client
        // as many short reads.
        WriteSlowly(fd, QByteArray("\x05\x00", 2));  // no authentication: no credentials follow
        request = ReadExactly(fd, 10);
        // These seven bytes are only part of the reply. Its last three bytes arrive in the same
        // write as "HELLO", so the handshake must take exactly the reply's length and leave the
        // rest for OnRead.
        WriteSlowly(fd, QByteArray("\x05\x00\x00\x01\x7f\x00\x00", 7));
        WriteAll(fd, QByteArray("\x01\x0f\xa0" "HELLO", 8));  // end of reply and the server's hello together
        // The proxy holds the connection open for up to 3000 ms, so the client never sees an end
        // before it reads "HELLO".
        ReadExactly(fd, 1, 3000);
    });
    TBlockingTCPClient c;
    c.Proxy()->SetUsername(QStringLiteral("user"));
    c.Proxy()->SetPassword(QStringLiteral("pass"));
    // Target port 0x1234 must appear as the request's last two bytes, high byte first.
    ASSERT_EQ(ConnectVia(c, ptSocks5, proxy.Port(), QStringLiteral("127.0.0.1"), 0x1234), QStringLiteral("(connected)"));
    EXPECT_EQ(Collect(c), QByteArray("HELLO"));
    EXPECT_EQ(greeting, QByteArray("\x05\x02\x00\x02", 4));
    EXPECT_EQ(request, QByteArray("\x05\x01\x00\x01\x7f\x00\x00\x01\x12\x34", 10));
}

TEST(Proxy, Socks5RequestsAndRefusals)
{
    struct Case {
        int code;
        const char* text;
    } cases[] = {{5, "连接被拒"}, {2, "现有的规则不允许的连接"}, {0x20, "未知错误"}};
    // A fresh proxy and client are made per case. The second and third cases expect messages
    // different from the first's, though the reply differs only in its code byte.
    for (const Case& k : cases) {
        QByteArray request;
        ScriptServer proxy([&](int fd) {
            ReadExactly(fd, 4);
            WriteAll(fd, QByteArray("\x05\x00", 2));
            // The request ends with port 80 as bytes 0x00 0x50. The name goes before it as text,
            // preceded by its length 0x0c, which is 12 for "example.test", for 19 bytes in all.
            request = ReadUntil(fd, QByteArray("\x00\x50", 2));
            WriteAll(fd, QByteArray("\x05", 1) + char(k.code) + QByteArray("\x00\x01\x00\x00\x00\x00\x00\x00", 8));
        });
        TBlockingTCPClient c;
        EXPECT_EQ(ConnectVia(c, ptSocks5, proxy.Port(), QStringLiteral("example.test"), 80), QString::fromUtf8(k.text));
        EXPECT_EQ(request, QByteArray("\x05\x01\x00\x03\x0c" "example.test\x00\x50", 19));
        // A refused request leaves the client unconnected.
        EXPECT_FALSE(c.Connected());
    }
}

TEST(Proxy, Socks5MethodRefusalAndGarbage)
{
    ScriptServer none([](int fd) {
        ReadExactly(fd, 4);
        WriteAll(fd, QByteArray("\x05\xff", 2));
    });
    TBlockingTCPClient c;
    EXPECT_EQ(ConnectVia(c, ptSocks5, none.Port()),
              QStringLiteral("客户端所列出的方法列表中没有一个方法被代理服务器选中，连接必须被关闭"));
    // The proxy answers with a single byte and then closes, so the reply is too short.
    ScriptServer shortReply([](int fd) {
        ReadExactly(fd, 4);
        WriteAll(fd, QByteArray("\x05", 1));
    });
    EXPECT_EQ(ConnectVia(c, ptSocks5, shortReply.Port()), QStringLiteral("代理服务器上返回了错误的数据"));
}

TEST(Proxy, SilentOrDeadProxiesFailInTime)
{
    ScriptServer silent([](int fd) { ReadExactly(fd, 1000, 3000); });
    TBlockingTCPClient c;
    // Each wait on the silent proxy is capped at 300 ms. Both handshakes must fail well under 2500
    // ms, before the server's own 3000 ms read gives up.
    c.Timing.ProxyReplyTimeoutMs = 300;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ConnectVia(c, ptSocks5, silent.Port()), QStringLiteral("代理服务器上返回了错误的数据"));
    EXPECT_EQ(ConnectVia(c, ptHttp, silent.Port()), QStringLiteral("未能通过HTTP代理连接到指定的主机"));
    EXPECT_LT(t.elapsed(), 2500);

    // No one listens on this port, so the connect is refused and ECONNREFUSED appears in the
    // message.
    const int dead = qxtest::FreeTcpPort();
    EXPECT_EQ(ConnectVia(c, ptSocks5, dead), QString::asprintf("无法建立与代理服务器的连接，错误代码：%d", ECONNREFUSED));
    EXPECT_EQ(ConnectVia(c, ptHttp, dead), QString::asprintf("无法建立与代理服务器的连接，错误代码：%d", ECONNREFUSED));
    // The proxy's address is never looked up.
    c.Proxy()->SetAddress(QStringLiteral("localhost"));
    try {
        c.Connect();
        ADD_FAILURE() << "connected";
    } catch (const TSocketException& e) {
        // Only the prefix is compared, which leaves the error code open.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("无法建立与代理服务器的连接，错误代码："))) << e.what();
    }
}

TEST(Proxy, HttpTunnelSplitReplyKeepsTheTargetsFirstBytes)
{
    QByteArray request;
    ScriptServer proxy([&](int fd) {
        request = ReadUntil(fd, "\r\n\r\n");
        WriteSlowly(fd, "HTTP/1.1 200 Connection established\r\n");
        // The blank line that ends the header arrives together with "HELLO". The handshake must
        // stop at the header's end and pass "HELLO" on.
        WriteAll(fd, "\r\nHELLO");
        ReadExactly(fd, 1, 3000);
    });
    TBlockingTCPClient c;
    c.Proxy()->SetUsername(QStringLiteral("alice"));
    c.Proxy()->SetPassword(QStringLiteral("s3cret"));
    ASSERT_EQ(ConnectVia(c, ptHttp, proxy.Port(), QStringLiteral("10.1.2.3"), 443), QStringLiteral("(connected)"));
    EXPECT_EQ(Collect(c), QByteArray("HELLO"));
    // With credentials set, the CONNECT line is followed by a Basic Proxy-Authorization header.
    // Only this start is checked.
    EXPECT_TRUE(request.startsWith("CONNECT 10.1.2.3:443 HTTP/1.1\r\nProxy-Authorization:Basic YWxpY2U6czNjcmV0\r\n"))
        << request.constData();
}

TEST(Proxy, HttpRefusals)
{
    // A refusal with a body: its whole reply must appear in the message as Latin-1 text.
    const QByteArray forbidden = "HTTP/1.1 403 Forbidden\r\nContent-Length: 4\r\n\r\nnope";
    struct Case {
        QByteArray reply;
        QString text;
    } cases[] = {
        {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n",
         QStringLiteral("未能建立HTTP代理连接，用户名和密码错误")},
        {forbidden, QStringLiteral("未能建立HTTP代理连接，错误信息：") + QString::fromLatin1(forbidden)},
        {QByteArray(), QStringLiteral("未能通过HTTP代理连接到指定的主机")},
    };
    for (const Case& k : cases) {
        ScriptServer proxy([&](int fd) {
            ReadUntil(fd, "\r\n\r\n");
            // An empty reply means the proxy closes without answering, which gives the generic
            // failure text.
            WriteAll(fd, k.reply);
        });
        TBlockingTCPClient c;
        EXPECT_EQ(ConnectVia(c, ptHttp, proxy.Port()), k.text);
    }
}
