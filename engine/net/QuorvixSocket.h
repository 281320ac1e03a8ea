#pragma once
// Routines all socket classes share: name resolution, the machine's own
// addresses, and small helpers around POSIX sockets.
#include <QByteArray>
#include <QString>
#include <cstdint>

// Looks Host up (IPv4) and returns its first address as dotted text. A dotted
// address resolves to itself. False, IP untouched, when the lookup fails, gives
// nothing, or the name is longer than 255 bytes.
bool ResolveHostIP(const QString& Host, QString& IP);

// The machine's IPv4 addresses, from its network interfaces (up ones only),
// joined by ",": other interfaces first, loopback last. Empty when none.
void GetLocalIPList(QString& List);

// Dotted text of an IPv4 address in network order.
QString IPv4ToText(uint32_t addrNetworkOrder);
// Parses dotted IPv4 text into network order; false when it is not one.
bool TextToIPv4(const QString& text, uint32_t& addrNetworkOrder);

// The error code of the last failed socket call (errno).
int LastSocketError();

// A blocking IPv4 TCP socket (close-on-exec), or -1 with errno set.
int CreateTcpSocket();
// Connects fd to the address (network order) and port (host order), giving up
// after timeoutMs. Returns 0, or the error code (ETIMEDOUT on time-out). The
// socket stays blocking.
int ConnectSocket(int fd, uint32_t addrNetworkOrder, uint16_t port, int timeoutMs);
// Local end of a socket as dotted text and port; false when unknown.
bool SocketLocalAddress(int fd, QString& address, int& port);
