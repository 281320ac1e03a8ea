/*
 * Opens a TCP connection to a proxy given as dotted IPv4 text. It then runs either a SOCKS5
 * handshake or an HTTP CONNECT exchange with Basic and then NTLM credentials. Both return a
 * TProxiedSocket: the open descriptor plus any tunnel bytes already read past the proxy's reply.
 * Every failure goes through Fail, which closes the descriptor and throws TSocketException with a
 * message. Each awaited reply gets a fresh deadline of Timing.ProxyReplyTimeoutMs.
 */
#include "engine/net/ProxyHandshake.h"

#include "engine/net/Ntlm.h"
#include "engine/net/QuorvixSocket.h"
#include "engine/net/SocketException.h"
#include "platform/AnsiText.h"

#include <QStringList>
#include <chrono>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const QString kBadData = QStringLiteral("代理服务器上返回了错误的数据");
const QString kHttpAuthFailed = QStringLiteral("未能建立HTTP代理连接，用户名和密码错误");
const QString kHttpNoReply = QStringLiteral("未能通过HTTP代理连接到指定的主机");
// Bodies of refusals are read (to keep the connection in step) up to this size.
constexpr int kMaxReplyBody = 65536;
// The header of an HTTP reply is searched for its blank line within this many bytes.
constexpr int kMaxReplyHeader = 8192;

// Takes the descriptor by reference and sets it to -1, so an owner such as THttpExchange does not
// close it a second time.
[[noreturn]] void Fail(int& fd, const QString& message)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    throw TSocketException(message);
}

int RemainingMs(Clock::time_point deadline)
{
    // Clamped at 0, so after the deadline poll only checks and returns at once.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : int(ms);
}

// Appends at most max bytes that arrive before the deadline; false on close,
// error or time-out with nothing read.
bool RecvSome(int fd, QByteArray& into, int max, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // A time-out or error from poll ends the read with false. Hang-up or error states still
        // wake poll, and the recv below then returns 0 or -1.
        const int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        const int old = into.size();
        // Grows by max for recv and then shrinks to what arrived, so bytes already in into are
        // kept.
        into.resize(old + max);
        const ssize_t n = ::recv(fd, into.data() + old, max, 0);
        into.resize(old + (n > 0 ? int(n) : 0));
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

// Exactly n bytes, or fewer when the proxy closes, fails or the time runs out.
QByteArray RecvExact(int fd, int n, Clock::time_point deadline)
{
    QByteArray data;
    // Asks only for the bytes still missing, so nothing past the n bytes is taken from the stream.
    // A shorter result means failure.
    while (data.size() < n && RecvSome(fd, data, n - data.size(), deadline)) {
    }
    return data;
}

bool SendRaw(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // Loops over partial sends. A return of 0 counts as failure, and MSG_NOSIGNAL avoids
        // SIGPIPE.
        const ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

int OpenProxySocket(const QString& address, int port, const TSocketTiming& timing)
{
    int fd = CreateTcpSocket();
    if (fd < 0)
        throw TSocketException(QString::asprintf("创建套接字失败，错误代码：%d", errno));
    uint32_t addr = 0;
    // The proxy's address is used as dotted text, never looked up.
    const int error = TextToIPv4(address, addr) ? ConnectSocket(fd, addr, quint16(port), timing.ConnectTimeoutMs)
                                                : EADDRNOTAVAIL;
    if (error != 0)
        Fail(fd, QString::asprintf("无法建立与代理服务器的连接，错误代码：%d", error));
    return fd;
}

QByteArray Socks5Address(const QString& host, int port, int& fd)
{
    QByteArray out;
    uint32_t addr = 0;
    // Address type 1 carries the four bytes that TextToIPv4 stored. Otherwise type 3 carries a
    // length byte and the ANSI name, and a name over 255 bytes fails with the text for reply code
    // 8.
    if (host.isEmpty() || TextToIPv4(host, addr)) {
        // An unknown address (UDP ASSOCIATE without a target) is sent as zeros.
        out.append(char(1));
        out.append(reinterpret_cast<const char*>(&addr), 4);
    } else {
        const QByteArray name = ToAnsi(host);
        if (name.size() > 255)
            Fail(fd, Socks5ReplyText(8));
        out.append(char(3));
        out.append(char(name.size()));
        out.append(name);
    }
    // Port in network order. Example: 8080 = 0x1F90 gives bytes 0x1F, 0x90.
    out.append(char((port >> 8) & 0xFF));
    out.append(char(port & 0xFF));
    return out;
}

}  // namespace

QString Socks5ReplyText(int code)
{
    static const char* const kTexts[] = {"成功",     "普通的SOCKS服务器请求失败", "现有的规则不允许的连接",
                                         "网络不可达", "主机不可达",             "连接被拒",
                                         "TTL超时",   "不支持的命令",           "不支持的地址类型",
                                         "未知错误"};
    // Codes outside 0..9 map to the last entry.
    if (code < 0 || code > 9)
        code = 9;
    return QString::fromUtf8(kTexts[code]);
}

TProxiedSocket Socks5Connect(const QString& TargetHost, int TargetPort, const QString& ProxyAddress, int ProxyPort,
                             const QString& Username, const QString& Password, TSocks5Command Command,
                             TSockAddress& BoundAddress, const TSocketTiming& Timing)
{
    int fd = OpenProxySocket(ProxyAddress, ProxyPort, Timing);
    // Each call starts a new deadline, so every reply gets the full time-out from when it is
    // awaited.
    auto deadline = [&] { return Clock::now() + std::chrono::milliseconds(Timing.ProxyReplyTimeoutMs); };

    // Version 5 offering two methods: no authentication (0) and username/password (2).
    if (!SendRaw(fd, QByteArray("\x05\x02\x00\x02", 4)))
        Fail(fd, kBadData);
    const QByteArray method = RecvExact(fd, 2, deadline());
    if (method.size() != 2)
        Fail(fd, kBadData);
    if (quint8(method[1]) == 0xFF)
        Fail(fd, QStringLiteral("客户端所列出的方法列表中没有一个方法被代理服务器选中，连接必须被关闭"));
    // Method 2 needs a version-1 sub-negotiation of length-prefixed user and password. Any other
    // accepted method skips it.
    if (quint8(method[1]) == 0x02) {
        const QByteArray user = ToAnsi(Username), pass = ToAnsi(Password);
        if (user.size() > 255 || pass.size() > 255)
            Fail(fd, QStringLiteral("代理服务器登录名或密码错误"));
        QByteArray auth;
        auth.append(char(1)).append(char(user.size())).append(user).append(char(pass.size())).append(pass);
        if (!SendRaw(fd, auth))
            Fail(fd, kBadData);
        const QByteArray status = RecvExact(fd, 2, deadline());
        if (status.size() != 2)
            Fail(fd, kBadData);
        if (status[1] != 0)
            Fail(fd, QStringLiteral("代理服务器登录名或密码错误"));
    }

    // Indexed by Command, so the order of TSocks5Command must match this table.
    static const char kCommandByte[] = {1, 3, 2};
    QByteArray request;
    request.append(char(5)).append(kCommandByte[Command]).append(char(0));
    request.append(Socks5Address(TargetHost, TargetPort, fd));
    if (!SendRaw(fd, request))
        Fail(fd, kBadData);

    // Read the reply by its length, so nothing of the target's data is taken.
    const auto replyDeadline = deadline();
    // The reply starts with four bytes: version, reply code, reserved, and address type.
    const QByteArray head = RecvExact(fd, 4, replyDeadline);
    // Checked before the size, so a reply cut off after two bytes still reports its code.
    if (head.size() >= 2 && (head[0] != 5 || head[1] != 0))
        Fail(fd, Socks5ReplyText(quint8(head[1])));
    if (head.size() != 4)
        Fail(fd, kBadData);
    int addressLength = 0;
    switch (head[3]) {
    case 1: addressLength = 4; break;
    case 4: addressLength = 16; break;
    case 3: {
        const QByteArray len = RecvExact(fd, 1, replyDeadline);
        if (len.size() != 1)
            Fail(fd, kBadData);
        addressLength = quint8(len[0]);
        break;
    }
    default: Fail(fd, kBadData);
    }
    // The address followed by two port bytes.
    const QByteArray bound = RecvExact(fd, addressLength + 2, replyDeadline);
    if (bound.size() != addressLength + 2)
        Fail(fd, kBadData);
    // Only an IPv4 bound address is filled in, in host order. The port is read big-endian from the
    // last two bytes.
    BoundAddress = TSockAddress();
    if (head[3] == 1) {
        uint32_t a;
        memcpy(&a, bound.constData(), 4);
        BoundAddress.Address = ntohl(a);
    }
    BoundAddress.Port = quint16((quint8(bound[addressLength]) << 8) | quint8(bound[addressLength + 1]));
    return TProxiedSocket{fd, QByteArray()};
}

namespace {

struct THttpReply {
    QByteArray Header;   // status line and headers with the closing empty line
    QByteArray Body;     // body of a refusal (by Content-Length)
    QByteArray Rest;     // bytes after the header of a 200 reply: the target's
    QByteArray Text() const { return Header + Body; }
    bool Status(const char* code) const
    {
        // "HTTP/1.x " plus a three-digit code is 12 bytes. Example: "HTTP/1.1 407 Proxy
        // Authentication Required" matches Status("407"); other versions match nothing.
        const QByteArray start = Header.left(12);
        return start == QByteArray("HTTP/1.0 ") + code || start == QByteArray("HTTP/1.1 ") + code;
    }
};

// Owns Socket between requests and closes it on destruction unless TakeSocket has taken it.
class THttpExchange {
public:
    THttpExchange(const QString& address, int port, const TSocketTiming& timing)
        : FAddress(address), FPort(port), FTiming(timing)
    {
    }
    ~THttpExchange()
    {
        if (Socket >= 0)
            ::close(Socket);
    }

    THttpReply Run(QByteArray request, bool reconnect)
    {
        request += "Accept: */*\r\nContent-Type: text/html\r\nConnection: Keep-Alive\r\n"
                   "Proxy-Connection: Keep-Alive\r\nContent-length: 0\r\n\r\n";
        // A reconnect opens a new connection; false reuses the current one. The NTLM answer must
        // travel on the connection that carried the challenge.
        if (reconnect || Socket < 0) {
            if (Socket >= 0)
                ::close(Socket);
            // Cleared before opening, so if OpenProxySocket throws, the destructor does not close
            // the old descriptor again.
            Socket = -1;
            Socket = OpenProxySocket(FAddress, FPort, FTiming);
        }
        if (!SendRaw(Socket, request))
            Fail(Socket, kHttpNoReply);
        const auto deadline = Clock::now() + std::chrono::milliseconds(FTiming.ProxyReplyTimeoutMs);
        QByteArray data;
        int end = -1;
        // Reads until the blank line ends the header or 8192 bytes have arrived. Each read asks
        // only for the room that is left.
        while ((end = data.indexOf("\r\n\r\n")) < 0 && data.size() < kMaxReplyHeader) {
            if (!RecvSome(Socket, data, kMaxReplyHeader - data.size(), deadline))
                break;
        }
        if (data.isEmpty())
            Fail(Socket, kHttpNoReply);
        THttpReply reply;
        // Without a blank line, the header is whatever arrived; Status still works on its start.
        if (end < 0) {
            reply.Header = data;
            return reply;
        }
        reply.Header = data.left(end + 4);
        QByteArray rest = data.mid(end + 4);
        // After a 200, the remaining bytes belong to the tunnel and go to the caller.
        if (reply.Status("200")) {
            reply.Rest = rest;
            return reply;
        }
        // A refusal's body is drained up to Content-Length, capped at 65536, so a later request on
        // the same connection starts at a fresh reply.
        const int length = std::min(ContentLength(reply.Header), kMaxReplyBody);
        while (rest.size() < length && RecvSome(Socket, rest, length - rest.size(), deadline)) {
        }
        reply.Body = rest;
        return reply;
    }

    int Socket = -1;

private:
    static int ContentLength(const QByteArray& header)
    {
        for (const QByteArray& line : header.split('\n')) {
            const int colon = line.indexOf(':');
            // Compared without case, and the first match wins. A negative or non-numeric value
            // gives 0.
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                return qMax(0, line.mid(colon + 1).trimmed().toInt());
        }
        return 0;
    }

    QString FAddress;
    int FPort;
    TSocketTiming FTiming;
};

TProxiedSocket TakeSocket(THttpExchange& exchange, const THttpReply& reply)
{
    // Clearing Socket hands ownership to the result, so the exchange's destructor leaves it open.
    TProxiedSocket result{exchange.Socket, reply.Rest};
    exchange.Socket = -1;
    return result;
}

}  // namespace

TProxiedSocket HttpConnectTunnel(const QString& TargetHost, int TargetPort, const QString& ProxyAddress,
                                 int ProxyPort, const QString& Username, const QString& Password,
                                 const QString& Domain, const TSocketTiming& Timing)
{
    THttpExchange exchange(ProxyAddress, ProxyPort, Timing);
    // Kept apart so the NTLM rounds can reuse the request line without the Basic header.
    const QByteArray connectLine = ToAnsi(QStringLiteral("CONNECT %1:%2 HTTP/1.1\r\n").arg(TargetHost).arg(TargetPort));
    QByteArray request = connectLine;
    // Basic credentials are sent only when the username is not blank.
    if (!Username.trimmed().isEmpty())
        request += "Proxy-Authorization:Basic " + ToAnsi(Username + QLatin1Char(':') + Password).toBase64() + "\r\n";

    THttpReply reply = exchange.Run(request, true);
    if (reply.Status("200"))
        return TakeSocket(exchange, reply);
    // Some proxies (tinyproxy) refuse wrong Basic credentials with 401.
    if (reply.Status("407") || reply.Status("401")) {
        // NTLM is tried only with a non-blank Domain and a reply header that mentions NTLM;
        // otherwise this counts as failed credentials.
        if (Domain.trimmed().isEmpty() || !reply.Header.contains("NTLM"))
            Fail(exchange.Socket, kHttpAuthFailed);
        // TargetHost goes in as the workstation name.
        const QString message1 = NtlmGetMessage1(TargetHost, Domain);
        reply = exchange.Run(connectLine + "Proxy-Authorization:NTLM " + message1.toLatin1() + "\r\n", true);
        if (!reply.Status("407") || !reply.Header.contains("NTLM"))
            Fail(exchange.Socket, kHttpAuthFailed);
        // The challenge is the text after the first "NTLM " up to the end of that line, trimmed.
        const int at = reply.Header.indexOf("NTLM ");
        if (at < 0)
            Fail(exchange.Socket, kHttpAuthFailed);
        const int start = at + 5;
        const int stop = reply.Header.indexOf("\r\n", start);
        const QByteArray challenge = reply.Header.mid(start, stop < 0 ? -1 : stop - start).trimmed();
        const TNTLM_Msg2_Info info = NtlmGetMessage2(QString::fromLatin1(challenge));
        if (!info.Valid)
            Fail(exchange.Socket, kHttpAuthFailed);
        const QString message3 = NtlmGetMessage3(Domain, TargetHost, Username, Password, info);
        // The answer reuses the challenge's connection.
        reply = exchange.Run(connectLine + "Proxy-Authorization:NTLM " + message3.toLatin1() + "\r\n", false);
        if (reply.Status("200"))
            return TakeSocket(exchange, reply);
        Fail(exchange.Socket, kHttpAuthFailed);
    }
    // Any other status fails with the reply's header and body in the message.
    Fail(exchange.Socket, QStringLiteral("未能建立HTTP代理连接，错误信息：%1").arg(FromAnsi(reply.Text())));
}
