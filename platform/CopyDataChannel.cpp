#include "CopyDataChannel.h"

#include "AnsiText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>

#include <unistd.h>

namespace {

constexpr int HeaderBytes = 8;
constexpr int ConnectTimeoutMs = 1000;

// The connections Send opened, one per receiver, owned by the application
// object so that they go before it does.
class TSenders : public QObject {
public:
    using QObject::QObject;
    QHash<QString, QLocalSocket*> sockets;
};

QPointer<TSenders> gSenders;

TSenders* Senders()
{
    if (!gSenders)
        gSenders = new TSenders(QCoreApplication::instance());
    return gSenders;
}

bool ConnectTo(QLocalSocket& socket, const QString& windowClass)
{
    socket.connectToServer(TCopyDataChannel::ServerPath(windowClass));
    return socket.waitForConnected(ConnectTimeoutMs);
}

}  // namespace

TCopyDataChannel::TCopyDataChannel(QObject* parent) : QObject(parent) {}

TCopyDataChannel::~TCopyDataChannel()
{
    Close();
}

QString TCopyDataChannel::ServerPath(const QString& windowClass)
{
    // Qt makes the runtime folder with mode 0700 when it has to create it, and
    // refuses one that another user owns.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(windowClass + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".copydata"));
}

bool TCopyDataChannel::Listen(const QString& windowClass, bool removeStale, QString* error)
{
    Close();
    const QString path = ServerPath(windowClass);
    auto* server = new QLocalServer(this);
    // No socket options: with them Qt renames its socket over an existing one,
    // taking the name from a live program. The runtime folder is the user's own.
    if (!server->listen(path) && server->serverError() == QAbstractSocket::AddressInUseError && removeStale
        && !Exists(windowClass)) {
        QLocalServer::removeServer(path);
        server->listen(path);
    }
    if (!server->isListening()) {
        if (error)
            *error = QStringLiteral("cannot listen on %1: %2").arg(path, server->errorString());
        delete server;
        return false;
    }
    fServer = server;
    fClass = windowClass;
    connect(fServer, &QLocalServer::newConnection, this, &TCopyDataChannel::AcceptConnections);
    return true;
}

void TCopyDataChannel::Close()
{
    if (!fServer)
        return;
    fServer->close();  // also removes the socket file
    delete fServer;
    fServer = nullptr;
    for (auto it = fBuffers.begin(); it != fBuffers.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
    fBuffers.clear();
}

bool TCopyDataChannel::IsListening() const
{
    return fServer && fServer->isListening();
}

bool TCopyDataChannel::Exists(const QString& windowClass)
{
    QLocalSocket socket;
    const bool found = ConnectTo(socket, windowClass);
    socket.abort();
    return found;
}

QByteArray TCopyDataChannel::EncodeFrame(int code, const QString& text)
{
    QByteArray body = ToAnsi(text);
    const int nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    body.append('\0');
    QByteArray frame(HeaderBytes, Qt::Uninitialized);
    qToLittleEndian<qint32>(code, frame.data());
    qToLittleEndian<quint32>(quint32(body.size()), frame.data() + 4);
    return frame + body;
}

bool TCopyDataChannel::Send(const QString& windowClass, int code, const QString& text)
{
    if (windowClass.isEmpty())
        return false;
    TSenders* senders = Senders();
    QLocalSocket* socket = senders->sockets.value(windowClass);
    if (socket && socket->state() != QLocalSocket::ConnectedState) {
        // The receiver went away (or restarted): write what is left, then reconnect.
        senders->sockets.remove(windowClass);
        socket->deleteLater();
        socket = nullptr;
    }
    if (!socket) {
        socket = new QLocalSocket(senders);
        if (!ConnectTo(*socket, windowClass)) {
            delete socket;
            return false;
        }
        // Whatever the receiver may write back is not read here.
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
        senders->sockets.insert(windowClass, socket);
    }
    const QByteArray frame = EncodeFrame(code, text);
    if (socket->write(frame) != frame.size())
        return false;
    socket->flush();  // hand as much as the socket takes to the kernel now
    return true;
}

bool TCopyDataChannel::Flush(int timeoutMs)
{
    if (!gSenders)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    bool all = true;
    for (QLocalSocket* socket : std::as_const(gSenders->sockets)) {
        while (socket->state() == QLocalSocket::ConnectedState && socket->bytesToWrite() > 0) {
            if (!socket->waitForBytesWritten(int(deadline.remainingTime())) || deadline.hasExpired())
                break;
        }
        if (socket->bytesToWrite() > 0)
            all = false;
    }
    return all;
}

void TCopyDataChannel::CloseSenders()
{
    if (!gSenders)
        return;
    for (QLocalSocket* socket : std::as_const(gSenders->sockets))
        socket->disconnectFromServer();
    // Also before the application object exists (a second start hands over
    // and ends before it makes one): nothing is left for an event loop.
    delete gSenders.data();
}

void TCopyDataChannel::AcceptConnections()
{
    while (fServer && fServer->hasPendingConnections()) {
        QLocalSocket* socket = fServer->nextPendingConnection();
        fBuffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Frames that arrived with the hang-up are still delivered.
            ReadFrom(socket);
            fBuffers.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            ReadFrom(socket);
    }
}

void TCopyDataChannel::ReadFrom(QLocalSocket* socket)
{
    auto it = fBuffers.find(socket);
    if (it == fBuffers.end())
        return;
    if (socket->bytesAvailable() > 0)
        it.value().append(socket->readAll());
    // Handlers may close the channel or reach the event loop: copy the frames
    // out before raising any signal.
    QList<QPair<int, QString>> messages;
    QByteArray& buffer = it.value();
    int pos = 0;
    QString dropped;
    while (buffer.size() - pos >= HeaderBytes) {
        const qint32 code = qFromLittleEndian<qint32>(buffer.constData() + pos);
        const quint32 length = qFromLittleEndian<quint32>(buffer.constData() + pos + 4);
        if (length > quint32(MaxFrameBytes)) {
            dropped = QStringLiteral("copy-data frame of %1 bytes (code %2) refused, the limit is %3")
                          .arg(length).arg(code).arg(MaxFrameBytes);
            break;
        }
        if (buffer.size() - pos - HeaderBytes < qint64(length))
            break;
        QByteArray body = buffer.mid(pos + HeaderBytes, int(length));
        const int nul = body.indexOf('\0');
        if (nul >= 0)
            body.truncate(nul);
        messages.append({code, FromAnsi(body)});
        pos += HeaderBytes + int(length);
    }
    if (!dropped.isEmpty()) {
        fBuffers.remove(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    } else {
        buffer.remove(0, pos);
    }
    QPointer<TCopyDataChannel> self(this);
    for (const auto& m : messages) {
        emit CopyDataReceived(m.first, m.second);
        if (!self || !fServer)
            return;  // a handler closed the channel: what followed is not for us any more
    }
    if (!dropped.isEmpty())
        emit PeerDropped(dropped);
}
