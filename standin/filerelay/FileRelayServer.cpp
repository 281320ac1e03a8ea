/*
 * Relays frames between clients by login. Each connection is a Link that holds its socket, its
 * unread bytes, its login and an optional transfer number. Read cuts the stream into frames and
 * passes each to Handle. The first frame of a link must be a login; after that, each frame is
 * rebuilt with the sender's login where the addressee was, then sent to the link Target picks or
 * queued until that addressee logs in. Tests can drop or damage frames of chosen codes and count
 * those forwarded and dropped.
 */
#include "FileRelayServer.h"

#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/ProtocolError.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtDebug>

namespace {
// The most frames that may wait for an addressee; any frame beyond this is dropped without notice.
constexpr int kMaxPending = 256;
}

TFileRelayServer::TFileRelayServer(QObject* parent) : QObject(parent), fListener(new QTcpServer(this))
{
    connect(fListener, &QTcpServer::newConnection, this, &TFileRelayServer::Accept);
}

TFileRelayServer::~TFileRelayServer()
{
    for (Link& link : fLinks) {
        // Cutting this object's connections first stops abort's disconnected signal from changing
        // fLinks while the loop walks it.
        link.Socket->disconnect(this);
        link.Socket->abort();
    }
}

bool TFileRelayServer::Listen(quint16 port, const QHostAddress& address)
{
    fAddress = address.toString();
    return fListener->listen(address, port);
}

quint16 TFileRelayServer::Port() const { return fListener->serverPort(); }

void TFileRelayServer::SetDropPercent(uint8_t code, int percent) { fDropPercent.insert(code, percent); }

void TFileRelayServer::Accept()
{
    while (QTcpSocket* socket = fListener->nextPendingConnection()) {
        // The server owns the socket until the disconnected handler deletes it.
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        fLinks.push_back(Link{socket, {}, {}, {}});
        // This pointer stays valid while the link is in the list, because list elements do not
        // move when others are added or removed.
        Link* link = &fLinks.back();
        connect(socket, &QTcpSocket::readyRead, this, [this, link] { Read(*link); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            fLinks.remove_if([socket](const Link& l) { return l.Socket == socket; });
            socket->deleteLater();
        });
    }
}

void TFileRelayServer::Read(Link& link)
{
    QTcpSocket* socket = link.Socket;
    link.Buffer += socket->readAll();
    int used = 0;
    while (link.Buffer.size() - used >= TPacketWriter::HeaderLength) {
        const char* p = link.Buffer.constData() + used;
        // The length is little-endian in bytes 1 and 2 and includes the header. Example: bytes
        // 0x10 0x01 give 0x0110 = 272 bytes.
        const int len = int(uint8_t(p[1]) | (uint8_t(p[2]) << 8));
        if (len < TPacketWriter::HeaderLength || len > TPacketWriter::MaxFrameLength) {
            socket->abort();  // out of step: nothing after it can be read
            return;
        }
        // An incomplete frame stays in the buffer until the next read.
        if (len > link.Buffer.size() - used)
            break;
        used += len;
        try {
            Handle(link, uint8_t(p[0]), p + TPacketWriter::HeaderLength, len - TPacketWriter::HeaderLength);
        } catch (const EProtocolError& e) {
            qDebug() << "file relay: broken frame" << e.what();
        }
        // Handle may have ended this link (and the list entry with it).
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    // Used bytes are removed once per read, not after each frame.
    link.Buffer.remove(0, used);
}

void TFileRelayServer::Handle(Link& link, uint8_t code, const char* body, int size)
{
    TPacketReader r(body, size, code);
    // An empty login marks a link that has not logged in yet; any first frame other than a login
    // ends the link.
    if (link.Login.isEmpty()) {
        if (code != QxCmd::LoginRequest) {
            link.Socket->abort();
            return;
        }
        link.Login = r.ReadShortText();
        // The transfer number is optional and is read only when at least 4 bytes are left.
        if (r.Remaining() >= 4)
            link.Transfer = r.ReadCardinal();
        // Frames that waited for this link go now, in order.
        for (auto it = fPending.begin(); it != fPending.end();) {
            // With no sender to exclude, a queued frame goes to this link only if Target would now
            // pick it for the frame's addressee and transfer.
            if (Target(it->Addressee, it->Transfer, nullptr) == &link) {
                Send(link, it->Frame);
                it = fPending.erase(it);
            } else {
                ++it;
            }
        }
        return;
    }
    const QString addressee = r.ReadShortText();
    // The rebuilt frame keeps the code; the sender's login takes the place of the addressee, and
    // the rest of the body is copied unchanged.
    TPacketWriter w(code, r.Remaining() + 32);
    w.WriteShortText(link.Login, "login").WriteBytes(r.ReadBytesToEnd(), "body");
    const int drop = fDropPercent.value(code);
    if (drop > 0) {
        // One step of a linear congruential generator kept in fRandom, so the same start value
        // gives the same drops on every run.
        fRandom = fRandom * 1103515245u + 12345u;
        if (int((fRandom >> 16) % 100) < drop) {
            ++fDropped[code];
            return;
        }
    }
    // Only frames that are not dropped are counted, whether they are then sent or queued.
    ++fForwarded[code];
    QByteArray frame = w.Frame();
    // fDamage[code] holds how many more frames of this code get their last byte flipped. A frame
    // with no body is left alone.
    if (int& damage = fDamage[code]; damage > 0 && frame.size() > TPacketWriter::HeaderLength) {
        --damage;
        frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x5A);
    }
    // The sender is left out, so a client never gets its own frames back.
    if (Link* to = Target(addressee, link.Transfer, &link)) {
        Send(*to, frame);
        return;
    }
    if (int(fPending.size()) < kMaxPending)
        fPending.push_back(Pending{addressee, link.Transfer, frame});
}

TFileRelayServer::Link* TFileRelayServer::Target(const QString& login, const std::optional<uint32_t>& transfer,
                                                 const Link* from)
{
    Link* newest = nullptr;
    for (Link& l : fLinks) {
        // Logins are compared without regard to case, and links that have not logged in never
        // match.
        if (&l == from || l.Login.isEmpty() || l.Login.compare(login, Qt::CaseInsensitive) != 0)
            continue;
        // An exact transfer match returns at once. Otherwise the last fitting link in list order,
        // which is the most recently accepted one, wins; when a transfer is named, links with a
        // different transfer number never fit.
        if (transfer && l.Transfer == transfer)
            return &l;
        // A client that names no transfer gets the addressee's newest link.
        if (!transfer || !l.Transfer)
            newest = &l;
    }
    return newest;
}

void TFileRelayServer::Send(Link& to, const QByteArray& frame) { to.Socket->write(frame); }
