/*
 * A session owns its socket and passes every byte read from it to a frame dispatcher. The
 * dispatcher cuts the stream into frames, counts and logs each one, and calls a shared handler
 * that looks up the server's handler by command code as each frame arrives. Closed is emitted at
 * most once, whether the client hangs up or the session closes itself, and the server then deletes
 * the session.
 */
#include "StandinSession.h"

#include "StandinServer.h"
#include "engine/protocol/PacketWriter.h"

#include <QTcpSocket>

namespace {

// Ids count up from 1 across every server in the process and are never reused.
int gNextSessionId = 1;

QString Describe(uint8_t code, const char* body, int size, TCommandDirection dir)
{
    const TCommandInfo* info = FindCommand(code, dir);
    // Enough of the body to recognise it without flooding the log.
    const QByteArray head = QByteArray(body, qMin(size, 48)).toHex(' ');
    // The code is shown as two hex digits, zero-padded: code 5 gives "0x05".
    return QStringLiteral("0x%1 %2 (%3 bytes) %4%5")
        .arg(code, 2, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(info ? info->Name : "unknown"))
        .arg(size)
        .arg(QString::fromLatin1(head))
        .arg(size > 48 ? QStringLiteral(" ...") : QString());
}

}  // namespace

TStandinSession::TStandinSession(TStandinServer* server, QTcpSocket* socket)
    : QObject(server), fServer(server), fSocket(socket), fId(gNextSessionId++)
{
    // Making the session the socket's parent means the socket is deleted along with the session.
    fSocket->setParent(this);
    // Every code gets the same handler, and the lookup happens for each frame, so handlers set on
    // the server after this session opened still apply.
    for (int code = 0; code < 256; ++code)
        fDispatcher.SetHandler(uint8_t(code), [this](TPacketReader& body) {
            const TStandinServer::THandler& handler = fServer->Handler(body.Code());
            if (handler)
                handler(*this, body);
            else
                qCDebug(lcStandin, "session %d: no server side for 0x%02X yet", fId, body.Code());
        });
    fDispatcher.OnFrame = [this](uint8_t code, const char* body, int size) {
        ++FramesReceived;
        qCDebug(lcStandin).noquote() << QStringLiteral("session %1 recv").arg(fId)
                                     << Describe(code, body, size, TCommandDirection::Up);
    };
    fDispatcher.OnUnknownCommand = [this](uint8_t code, int length) {
        qCWarning(lcStandin, "session %d: skipped unknown command 0x%02X (%d bytes)", fId, code, length);
    };
    fDispatcher.OnHandlerError = [this](uint8_t code, const QString& message) {
        qCWarning(lcStandin).noquote() << QStringLiteral("session %1:").arg(fId) << message;
    };
    // A protocol error ends the connection; Close logs the reason.
    fDispatcher.OnProtocolError = [this](const QString& reason) { Close(reason); };
    connect(fSocket, &QTcpSocket::readyRead, this, &TStandinSession::ReadAvailable);
    connect(fSocket, &QTcpSocket::disconnected, this, [this] {
        // The flag stops Closed from being emitted a second time when Close has already emitted
        // it.
        if (!fClosedReported) {
            fClosedReported = true;
            qCDebug(lcStandin, "session %d: closed by the client", fId);
            emit Closed(this);
        }
    });
}

TStandinSession::~TStandinSession() = default;

bool TStandinSession::IsOpen() const { return fSocket->state() == QAbstractSocket::ConnectedState; }

void TStandinSession::Send(const TPacketWriter& frame)
{
    // On a silent server nothing is written or logged.
    if (fServer->Silent)
        return;
    const QByteArray& bytes = frame.Frame();
    qCDebug(lcStandin).noquote() << QStringLiteral("session %1 send").arg(fId)
                                 << Describe(frame.Code(), bytes.constData() + 3, int(bytes.size()) - 3,
                                             TCommandDirection::Down);
    fSocket->write(bytes);
}

void TStandinSession::Close(const QString& reason)
{
    qCWarning(lcStandin).noquote() << QStringLiteral("session %1: closing:").arg(fId) << reason;
    // The disconnect may finish at once or later. Close emits Closed itself only when the socket
    // is already unconnected; otherwise the disconnected handler emits it.
    fSocket->disconnectFromHost();
    if (!fClosedReported && fSocket->state() == QAbstractSocket::UnconnectedState) {
        fClosedReported = true;
        emit Closed(this);
    }
}

void TStandinSession::ReadAvailable()
{
    // readAll takes everything buffered; the loop runs again if more bytes arrived while the
    // dispatcher was working.
    while (fSocket->bytesAvailable() > 0) {
        const QByteArray bytes = fSocket->readAll();
        fDispatcher.Feed(bytes);
    }
}
