/*
 * Accepts TCP links on one port, buffers each link's bytes and cuts them into frames whose
 * little-endian length sits in bytes 1 and 2. Voice frames are copied to the other connected
 * links, and a link leaves fLinks when it disconnects.
 */
#include "VoiceHub.h"

#include "engine/media/RoomAudioTransmitter.h"
#include "engine/protocol/PacketWriter.h"

#include <QTcpServer>
#include <QTcpSocket>

TVoiceHub::TVoiceHub(QObject* parent) : QObject(parent), fListener(new QTcpServer(this))
{
    connect(fListener, &QTcpServer::newConnection, this, &TVoiceHub::Accept);
}

TVoiceHub::~TVoiceHub()
{
    for (Link& link : fLinks) {
        // Disconnecting first keeps abort from firing the disconnected handler, which would erase
        // from fLinks while this loop walks it.
        link.Socket->disconnect(this);
        link.Socket->abort();
    }
}

bool TVoiceHub::Listen(quint16 port, const QHostAddress& address) { return fListener->listen(address, port); }

quint16 TVoiceHub::Port() const { return fListener->serverPort(); }

void TVoiceHub::Accept()
{
    while (QTcpSocket* socket = fListener->nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        fLinks.push_back(Link{socket, {}});
        // std::list keeps element addresses fixed as other links come and go, so the captured
        // pointer stays valid for the link's life.
        Link* link = &fLinks.back();
        connect(socket, &QTcpSocket::readyRead, this, [this, link] { Read(*link); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            fLinks.remove_if([socket](const Link& l) { return l.Socket == socket; });
            socket->deleteLater();
        });
    }
}

void TVoiceHub::Read(Link& link)
{
    QTcpSocket* socket = link.Socket;
    link.Buffer += socket->readAll();
    qsizetype used = 0;
    while (link.Buffer.size() - used >= TPacketWriter::HeaderLength) {
        const char* p = link.Buffer.constData() + used;
        // The length counts the whole frame, header included: bytes D6 10 00 announce a 16-byte
        // frame.
        const int len = int(uint8_t(p[1]) | (uint8_t(p[2]) << 8));
        if (len < TPacketWriter::HeaderLength || len > TPacketWriter::MaxFrameLength) {
            socket->abort();
            return;
        }
        // A frame not yet fully received stays in the buffer until the next read brings the rest.
        if (len > link.Buffer.size() - used)
            break;
        if (uint8_t(p[0]) == TRoomAudioTransmitter::VoiceCommand) {
            for (Link& other : fLinks)
                if (other.Socket != socket && other.Socket->state() == QAbstractSocket::ConnectedState) {
                    other.Socket->write(p, len);
                    ++fForwarded;
                }
        }
        used += len;
    }
    // Consumed frames are dropped in one step after the loop, keeping any partial frame at the
    // buffer's front.
    link.Buffer.remove(0, used);
}
