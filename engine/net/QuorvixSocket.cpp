/*
 * Thin IPv4 helpers over POSIX sockets: conversion between dotted text and network-order
 * addresses, name lookup, listing the machine's interface addresses, and a connect that can time
 * out. Addresses stay in network order throughout, while ports are passed in host order and
 * converted with htons and ntohs at the socket calls. Failures come back as false or as an errno
 * value, never as an exception.
 */
#include "engine/net/QuorvixSocket.h"

#include <QStringList>
#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QString IPv4ToText(uint32_t addrNetworkOrder)
{
    // The bytes of a network-order address already sit in memory first octet first, so b[0] is the
    // leading part whatever the host's byte order.
    const auto* b = reinterpret_cast<const unsigned char*>(&addrNetworkOrder);
    return QString::asprintf("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

bool TextToIPv4(const QString& text, uint32_t& addrNetworkOrder)
{
    in_addr a{};
    // inet_pton gives 1 only for a well-formed dotted quad; on 0 or -1 the output is left
    // untouched.
    if (inet_pton(AF_INET, text.toLatin1().constData(), &a) != 1)
        return false;
    addrNetworkOrder = a.s_addr;
    return true;
}

bool ResolveHostIP(const QString& Host, QString& IP)
{
    const QByteArray name = Host.toUtf8();
    // The 255 limit counts UTF-8 bytes, not characters.
    if (name.isEmpty() || name.size() > 255)
        return false;
    uint32_t dotted = 0;
    if (TextToIPv4(Host, dotted)) {
        IP = IPv4ToText(dotted);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    // When getaddrinfo fails, res was never allocated, so returning here frees nothing.
    if (getaddrinfo(name.constData(), nullptr, &hints, &res) != 0 || !res)
        return false;
    bool found = false;
    for (addrinfo* p = res; p; p = p->ai_next) {
        if (p->ai_family == AF_INET) {
            IP = IPv4ToText(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
            found = true;
            break;
        }
    }
    freeaddrinfo(res);
    return found;
}

void GetLocalIPList(QString& List)
{
    // From the interfaces: the host name resolves to 127.0.1.1 on Debian.
    QStringList others, loopback;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* p = list; p; p = p->ifa_next) {
            if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET || !(p->ifa_flags & IFF_UP))
                continue;
            const QString text = IPv4ToText(reinterpret_cast<sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr);
            // Each list drops duplicates on its own, since one address may appear on several
            // interfaces.
            QStringList& target = (p->ifa_flags & IFF_LOOPBACK) ? loopback : others;
            if (!target.contains(text))
                target << text;
        }
        freeifaddrs(list);
    }
    List = (others + loopback).join(QLatin1Char(','));
}

int LastSocketError()
{
    return errno;
}

int CreateTcpSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

int ConnectSocket(int fd, uint32_t addrNetworkOrder, uint16_t port, int timeoutMs)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = addrNetworkOrder;
    sa.sin_port = htons(port);
    // The original flags are kept so that they are restored after the connect, whether it
    // succeeded, failed or timed out.
    const int flags = fcntl(fd, F_GETFL, 0);
    // Non-blocking only for the connect itself, so that it can time out.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int r;
            do {
                // A negative time-out polls with 0, giving ETIMEDOUT unless the connect has
                // already finished; an interrupted poll starts again with the full time-out.
                r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
            } while (r < 0 && errno == EINTR);
            if (r == 0) {
                error = ETIMEDOUT;
            } else if (r < 0) {
                error = errno;
            } else {
                // Once the socket is writable, SO_ERROR holds the connect's outcome: 0 on success.
                socklen_t len = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
                    error = errno;
            }
        }
    }
    fcntl(fd, F_SETFL, flags);
    return error;
}

bool SocketLocalAddress(int fd, QString& address, int& port)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET)
        return false;
    address = IPv4ToText(sa.sin_addr.s_addr);
    port = ntohs(sa.sin_port);
    return true;
}
