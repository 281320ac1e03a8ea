#pragma once
// The messaging server's UDP port: answers the one-byte address query 0x2F
// with 0x30, the address and port the query came from, so a client learns
// its public UDP endpoint. Anything else is ignored.
#include <QHostAddress>
#include <QObject>

class QUdpSocket;

class TUdpEchoService : public QObject {
    Q_OBJECT
public:
    explicit TUdpEchoService(QObject* parent = nullptr);
    // Binds address:port (0 picks a free port).
    bool Bind(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 Port() const;
    int Answered() const { return fAnswered; }

private:
    void ReadPending();
    QUdpSocket* fSocket;
    int fAnswered = 0;
};
