#pragma once
// The socket layer's exception: every failure of the TCP client and server,
// the UDP socket and the proxy handshakes is raised as one of these.
#include <QString>
#include <stdexcept>

class TSocketException : public std::runtime_error {
public:
    explicit TSocketException(const QString& message);
    // The system's own text, byte for byte.
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};
