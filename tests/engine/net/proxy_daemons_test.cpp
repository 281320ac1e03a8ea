// The proxy client against real proxy servers started on loopback ports:
// microsocks, dante, tinyproxy and squid (NTLM), with an echo server as the
// target behind each.
#include "NetTestSupport.h"

#include "engine/net/BlockingTCPClient.h"
#include "engine/net/BlockingUDPSocket.h"
#include "engine/net/SocketException.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

using namespace nettest;
using qxtest::WaitFor;

namespace {

void WriteFile(const QString& path, const QString& text)
{
    QFile f(path);
    // ASSERT_TRUE only returns from this helper; the failure is still recorded, but the calling
    // test goes on with a missing file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

struct Outcome {
    QString error;  // empty when connected
    QByteArray echoed;
};

// Connects through the proxy, sends a probe and waits for its echo after the hello.
Outcome RoundTrip(TProxyType type, int proxyPort, int targetPort, const QString& user = {}, const QString& pass = {},
                  const QString& domain = {})
{
    // Each call uses a fresh client, so no proxy state carries over between attempts.
    TBlockingTCPClient c;
    c.Timing.ProxyReplyTimeoutMs = 10000;
    c.SetServerAddress(QStringLiteral("127.0.0.1"));
    c.SetServerPort(targetPort);
    c.Proxy()->SetProxyType(type);
    c.Proxy()->SetAddress(QStringLiteral("127.0.0.1"));
    c.Proxy()->SetPort(proxyPort);
    c.Proxy()->SetUsername(user);
    c.Proxy()->SetPassword(pass);
    c.Proxy()->SetDomain(domain);
    Outcome out;
    // Each read drains everything buffered, so echoed grows in arrival order.
    c.OnRead = [&](TBlockingTCPClient*, TBlockingTCPClientRecvThread* t, int) {
        QByteArray chunk(t->BufferedCount, '\0');
        t->ReadData(chunk.data(), 0, chunk.size());
        out.echoed += chunk;
    };
    try {
        c.Connect();
    } catch (const TSocketException& e) {
        // A failed proxy handshake surfaces as TSocketException; its message is the error text
        // that the tests compare exactly.
        out.error = e.Message();
        return out;
    }
    QByteArray big(40000, 'b');
    c.SendBuffer("probe", 5);
    c.SendBuffer(big.constData(), big.size());
    // The expected total is 40010 bytes: the 5-byte hello, the 5-byte probe and the 40000-byte
    // block. The wait's result is ignored, and a short echo shows up in the comparison with
    // kExpected.
    WaitFor([&] { return out.echoed.size() >= 5 + 5 + big.size(); });
    return out;
}

// The echo server sends its hello first, then echoes the probe and the block in order.
const QByteArray kExpected = QByteArray("HELLO") + "probe" + QByteArray(40000, 'b');

}  // namespace

TEST(ProxyDaemons, MicrosocksWithoutAndWithAuthentication)
{
    EchoServer echo("HELLO");
    {
        Daemon d;
        const int port = qxtest::FreeTcpPort();
        ASSERT_TRUE(d.Start(QStringLiteral("microsocks"),
                            {"-i", "127.0.0.1", "-p", QString::number(port)}, port))
            << d.Error().toStdString();
        const Outcome o = RoundTrip(ptSocks5, port, echo.Port());
        EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
        EXPECT_EQ(o.echoed, kExpected);
    }
    Daemon d;
    const int port = qxtest::FreeTcpPort();
    ASSERT_TRUE(d.Start(QStringLiteral("microsocks"),
                        {"-i", "127.0.0.1", "-p", QString::number(port), "-u", "alice", "-P", "s3cret"}, port))
        << d.Error().toStdString();
    const Outcome ok = RoundTrip(ptSocks5, port, echo.Port(), "alice", "s3cret");
    EXPECT_TRUE(ok.error.isEmpty()) << ok.error.toStdString();
    EXPECT_EQ(ok.echoed, kExpected);
    // A rejected password must give exactly this error text.
    EXPECT_EQ(RoundTrip(ptSocks5, port, echo.Port(), "alice", "wrong").error,
              QStringLiteral("代理服务器登录名或密码错误"));
}

namespace {

bool StartDante(Daemon& d, int port, QString& error)
{
    // Only loopback sources are allowed, and the rules permit TCP connect plus UDP association and
    // replies.
    QString conf = QStringLiteral(
                       "logoutput: stderr\n"
                       "internal: 127.0.0.1 port = %1\n"
                       "external: 127.0.0.1\n"
                       "clientmethod: none\n"
                       "socksmethod: none\n")
                       .arg(port);
    // Dante switches users only when it runs as root; settings go before the rules.
    if (RunningAsRoot())
        conf += QStringLiteral("user.privileged: root\nuser.unprivileged: nobody\n");
    conf += QStringLiteral(
        "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
        "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 command: connect udpassociate udpreply }\n");
    WriteFile(d.Dir() + "/danted.conf", conf);
    const bool ok = d.Start(QStringLiteral("/usr/sbin/danted"),
                            {"-f", d.Dir() + "/danted.conf", "-p", d.Dir() + "/danted.pid", "-N", "1"}, port);
    // The error is copied out even on success, when it stays as Daemon left it.
    error = d.Error();
    return ok;
}

}  // namespace

TEST(ProxyDaemons, DanteConnectAndUdpAssociate)
{
    Daemon d;
    const int port = qxtest::FreeTcpPort();
    QString error;
    ASSERT_TRUE(StartDante(d, port, error)) << error.toStdString();
    EchoServer echo("HELLO");
    const Outcome o = RoundTrip(ptSocks5, port, echo.Port());
    EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
    EXPECT_EQ(o.echoed, kExpected);

    // A plain UDP peer echoes every datagram to its sender (the relay).
    TBlockingUDPSocket peer;
    // Answering to the sender's address sends each datagram back to whoever relayed it.
    peer.OnRead = [](TBlockingUDPSocket* s, const TBlockingUDPSocketRevcBuf& buf, int count, const QString& from,
                     int fromPort) { s->SendTo(buf.data(), count, from, fromPort); };
    peer.Open(0);

    TBlockingUDPSocket client;
    client.Proxy()->SetProxyType(ptSocks5);
    client.Proxy()->SetAddress(QStringLiteral("127.0.0.1"));
    client.Proxy()->SetPort(port);
    struct Got {
        QByteArray data;
        QString from;
        int port;
    };
    std::vector<Got> got;
    client.OnRead = [&](TBlockingUDPSocket*, const TBlockingUDPSocketRevcBuf& buf, int count, const QString& from,
                        int fromPort) { got.push_back({QByteArray(buf.data(), count), from, fromPort}); };
    client.Open(0);
    // Opening through the proxy sets up the association: a control socket plus the relay address
    // the proxy reports.
    EXPECT_GE(client.ProxySocket(), 0);
    EXPECT_GT(client.RelayAddress().Port, 0);
    client.Connect(QStringLiteral("127.0.0.1"), peer.LocalPort());
    EXPECT_FALSE(client.Connected());  // through a proxy datagrams go by SendTo
    const QByteArray big(1400, 'u');
    // Datagrams can be lost even on loopback: send until answered, bounded.
    for (int i = 0; i < 20 && got.empty(); ++i) {
        client.SendTo("dgram", 5, QStringLiteral("127.0.0.1"), peer.LocalPort());
        WaitFor([&] { return !got.empty(); }, 250);
    }
    // On failure, the daemon's output is printed to help locate the fault.
    ASSERT_FALSE(got.empty()) << d.Output().toStdString();
    EXPECT_EQ(got[0].data, QByteArray("dgram"));
    EXPECT_EQ(got[0].from, QStringLiteral("127.0.0.1"));
    // The sender must be reported as the peer itself, taken from the relayed header.
    EXPECT_EQ(got[0].port, peer.LocalPort());  // the peer's address, not the relay's
    got.clear();
    for (int i = 0; i < 20 && got.empty(); ++i) {
        // The second send uses a host name instead of an address and a 1400-byte payload.
        client.SendTo(big.constData(), big.size(), QStringLiteral("localhost"), peer.LocalPort());
        WaitFor([&] { return !got.empty(); }, 250);
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].data, big);
}

TEST(ProxyDaemons, TinyproxyBasicAuthentication)
{
    EchoServer echo("HELLO");
    Daemon d;
    const int port = qxtest::FreeTcpPort();
    // ConnectPort limits CONNECT to the echo server's port; the 403 check below depends on that.
    QString conf = QStringLiteral(
                       "Port %1\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\n"
                       "BasicAuth alice s3cret\nConnectPort %2\nLogLevel Info\n")
                       .arg(port)
                       .arg(echo.Port());
    // Tinyproxy drops to this user when started as root.
    if (RunningAsRoot())
        conf += QStringLiteral("User nobody\nGroup nogroup\n");
    WriteFile(d.Dir() + "/tinyproxy.conf", conf);
    ASSERT_TRUE(d.Start(QStringLiteral("tinyproxy"), {"-d", "-c", d.Dir() + "/tinyproxy.conf"}, port))
        << d.Error().toStdString();

    const Outcome ok = RoundTrip(ptHttp, port, echo.Port(), "alice", "s3cret");
    EXPECT_TRUE(ok.error.isEmpty()) << ok.error.toStdString();
    EXPECT_EQ(ok.echoed, kExpected);
    EXPECT_EQ(RoundTrip(ptHttp, port, echo.Port(), "alice", "wrong").error,
              QStringLiteral("未能建立HTTP代理连接，用户名和密码错误"));
    // A fresh free port is not the allowed port, so the proxy refuses with an HTTP status line
    // that contains 403.
    const QString refused = RoundTrip(ptHttp, port, qxtest::FreeTcpPort(), "alice", "s3cret").error;
    EXPECT_TRUE(refused.startsWith(QStringLiteral("未能建立HTTP代理连接，错误信息：HTTP/1."))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral(" 403 "))) << refused.toStdString();
}

TEST(ProxyDaemons, SquidNtlm)
{
    // Squid takes a while to start: one start covers every check here.
    EchoServer echo("HELLO");
    Daemon d;
    const int port = qxtest::FreeTcpPort();
    // The temporary directory is opened to all users, so a daemon that changes user can still
    // write its pid file there.
    QFile::setPermissions(d.Dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                       QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup | QFile::WriteGroup |
                                       QFile::ExeGroup);
    // Only the echo port is allowed for CONNECT, and every request must authenticate through the
    // NTLM helper.
    QString conf = QStringLiteral(
                       "http_port 127.0.0.1:%1\n"
                       "pid_filename %2/squid.pid\n"
                       "cache_log /dev/null\n"
                       "access_log none\n"
                       "cache_store_log none\n"
                       "cache deny all\n"
                       "coredump_dir %2\n"
                       "dns_nameservers 127.0.0.1\n"
                       "pinger_enable off\n"
                       "icp_port 0\n"
                       "htcp_port 0\n"
                       "visible_hostname localhost\n"
                       "shutdown_lifetime 0 seconds\n"
                       "auth_param ntlm program /usr/lib/squid/ntlm_fake_auth\n"
                       "auth_param ntlm children 2\n"
                       "acl Safe_ports port %3\n"
                       "acl CONNECT method CONNECT\n"
                       "acl authed proxy_auth REQUIRED\n"
                       "http_access deny CONNECT !Safe_ports\n"
                       "http_access allow authed\n"
                       "http_access deny all\n")
                       .arg(port)
                       .arg(d.Dir())
                       .arg(echo.Port());
    if (RunningAsRoot())
        conf += QStringLiteral("cache_effective_user proxy\n");
    WriteFile(d.Dir() + "/squid.conf", conf);
    // The name built from this process id keeps runs apart; the start gets 60 seconds.
    ASSERT_TRUE(d.Start(QStringLiteral("/usr/sbin/squid"),
                        {"-N", "-d", "1", "-n", QStringLiteral("qxsquid%1").arg(getpid()), "-f", d.Dir() + "/squid.conf"},
                        port, 60000))
        << d.Error().toStdString();

    // Giving a domain makes the client authenticate with NTLM.
    const Outcome ok = RoundTrip(ptHttp, port, echo.Port(), "alice", "s3cret", "TESTDOMAIN");
    EXPECT_TRUE(ok.error.isEmpty()) << ok.error.toStdString() << "\n" << d.Output().toStdString();
    EXPECT_EQ(ok.echoed, kExpected);
    // Without a domain there is no NTLM, and Basic is not offered.
    EXPECT_EQ(RoundTrip(ptHttp, port, echo.Port(), "alice", "s3cret").error,
              QStringLiteral("未能建立HTTP代理连接，用户名和密码错误"));
}
