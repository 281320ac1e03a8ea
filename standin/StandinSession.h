#pragma once
// One client connection of the stand-in messaging server: its socket, its
// frame dispatcher for what clients send, and what the server has learnt
// about the client (its public key, the session key, the login it asked for).
#include "engine/protocol/FrameDispatcher.h"

#include <QObject>
#include <QString>
#include <cstdint>

class QTcpSocket;
class TPacketWriter;
class TStandinServer;

class TStandinSession : public QObject {
    Q_OBJECT
public:
    TStandinSession(TStandinServer* server, QTcpSocket* socket);
    ~TStandinSession() override;

    TStandinServer& Server() const { return *fServer; }
    int Id() const { return fId; }
    bool IsOpen() const;

    // Sends one frame and logs it at debug level.
    void Send(const TPacketWriter& frame);
    // Ends the connection, logging why.
    void Close(const QString& reason);

    // Learnt from the client.
    uint32_t ClientVersion = 0;
    QString LoginName;
    QString PasswordDigest;  // lower-case hex MD5 as the client sent it
    uint8_t LoginState = 0;
    QString LeaveMessage;
    QString ClientExponent;
    QString ClientModulus;
    QString SessionKey;       // deciphered with the server's private key
    int FramesReceived = 0;

signals:
    void Closed(TStandinSession* session);

private:
    void ReadAvailable();

    TStandinServer* fServer;
    QTcpSocket* fSocket;
    TFrameDispatcher fDispatcher{TCommandDirection::Up};
    int fId;
    bool fClosedReported = false;
};
