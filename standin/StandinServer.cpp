#include "StandinServer.h"

#include "StandinSession.h"
#include "engine/crypto/RsaCipher.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"

#include <QTcpServer>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcStandin, "qx.standin")

TStandinServer::TStandinServer(const QString& dataFolder, QObject* parent)
    : QObject(parent), fDataFolder(dataFolder), fListener(new QTcpServer(this))
{
    // The key pair is made once per server, so every session of this server gets the same public
    // key in its hello.
    const RsaKeyPair keys = GenerateCheckedKeyPair();
    fD = keys.D;
    fN = keys.N;
    fE = keys.E;
    connect(fListener, &QTcpServer::newConnection, this, &TStandinServer::Accept);
    InstallBaseHandlers();
}

TStandinServer::~TStandinServer() = default;

bool TStandinServer::Listen(quint16 port, const QHostAddress& address) { return fListener->listen(address, port); }

quint16 TStandinServer::Port() const { return fListener->serverPort(); }

QString TStandinServer::ErrorString() const { return fListener->errorString(); }

void TStandinServer::SetHandler(uint8_t code, THandler handler)
{
    // Setting a code again replaces its earlier handler. OnFrameHandled fires only after the
    // handler returns normally, so a handler that throws reports nothing.
    fHandlers[code] = [this, handler = std::move(handler)](TStandinSession& session, TPacketReader& body) {
        handler(session, body);
        if (OnFrameHandled)
            OnFrameHandled(session, body.Code());
    };
}

void TStandinServer::Accept()
{
    // One newConnection signal can stand for several waiting connections, so all of them are taken
    // here.
    while (QTcpSocket* socket = fListener->nextPendingConnection()) {
        // Chat frames are small and answered at once: no waiting to fill a segment.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* session = new TStandinSession(this, socket);
        fSessions.push_back(session);
        connect(session, &TStandinSession::Closed, this, [this](TStandinSession* s) {
            // The session leaves Sessions() at once, but deleteLater puts off the deletion to the
            // event loop, because the signal may be emitted from inside the session's own code.
            std::erase(fSessions, s);
            s->deleteLater();
        });
        qCDebug(lcStandin, "session %d: accepted from port %d", session->Id(), socket->peerPort());
        SendHello(*session);
    }
}

void TStandinServer::SendHello(TStandinSession& session)
{
    TPacketWriter w(QxCmd::ServerHello, 2 * 256 + 1);
    w.WriteShortText(fE, "ServerExponent");
    w.WriteShortText(fN, "ServerModulus");
    // Mode is read each time a hello is built, so changing it affects only clients that connect
    // afterwards.
    w.WriteByte(Mode, "Mode");
    session.Send(w);
}

void TStandinServer::InstallBaseHandlers()
{
    SetHandler(QxCmd::Heartbeat, [](TStandinSession& session, TPacketReader&) {
        session.Send(TPacketWriter(QxCmd::HeartbeatReply));
    });
    // What the client asks to log in with; the answer comes with the login
    // service of the server.
    SetHandler(QxCmd::LoginRequest, [](TStandinSession& session, TPacketReader& body) {
        session.ClientVersion = body.ReadCardinal();
        session.LoginName = body.ReadShortText();
        session.PasswordDigest = body.ReadShortText();
        session.LoginState = body.ReadByte();
        // The leave message is on the wire only when the requested state byte is 2; for any other
        // state it is not read and is cleared.
        session.LeaveMessage = session.LoginState == 2 ? body.ReadShortText() : QString();
    });
    SetHandler(QxCmd::SessionKey, [this](TStandinSession& session, TPacketReader& body) {
        session.ClientExponent = body.ReadShortText();
        session.ClientModulus = body.ReadShortText();
        // The session key arrives enciphered with the server's public key and is deciphered here
        // with the private exponent and the modulus.
        session.SessionKey = QuorvixRSADecrypt(body.ReadShortText(), fD, fN);
    });
}
