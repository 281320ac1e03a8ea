/*
 * Runs the offline-file server. It accepts TCP links and gives each one its own frame dispatcher,
 * and every handler shares one chunk endpoint. A link must introduce its login first, because an
 * upload or download with an empty login is refused and the link aborted. An upload goes through
 * TakeUpload into a fresh file under the folder. When the endpoint reports the file complete,
 * Stored records it in the store and notifies each receiver through SendToUser. ServeDownload
 * answers a request with an offer and leaves the streaming to the endpoint. Finished removes the
 * record and the file once MarkDone reports true.
 */
#include "OfflineFileServer.h"

#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/FrameDispatcher.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "standin/store/OfflineFileStore.h"
#include "platform/SafeLeafName.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <QtDebug>

namespace {

// Frame code of the introduction that carries the link's login; HandleLogin overwrites Login each
// time one arrives.
constexpr uint8_t kLinkLogin = 0x02;

}  // namespace

// One per accepted socket, owned by fLinks. ChunkBytesSent counts only relayed-chunk frames, and
// only while DropAfterBytes is positive.
struct TOfflineFileServer::TLink {
    QTcpSocket* Socket = nullptr;
    std::unique_ptr<TFrameDispatcher> Dispatcher;
    QString Login;  // empty until introduced
    int64_t ChunkBytesSent = 0;
};

TOfflineFileServer::TOfflineFileServer(const QString& folder, TOfflineFileStore& store, QObject* parent)
    : QObject(parent), fFolder(folder), fStore(store), fListener(new QTcpServer(this))
{
    QDir().mkpath(fFolder);
    connect(fListener, &QTcpServer::newConnection, this, &TOfflineFileServer::Accept);
}

// Disconnecting first stops the socket's signals from reaching this object during teardown. Each
// link is then handed to DropOwner before its socket is deleted later.
TOfflineFileServer::~TOfflineFileServer()
{
    for (auto& [socket, link] : fLinks) {
        socket->disconnect(this);
        fChunks.DropOwner(link.get(), QStringLiteral("server closed"));
        socket->deleteLater();
    }
}

bool TOfflineFileServer::Listen(quint16 port, const QHostAddress& address) { return fListener->listen(address, port); }

quint16 TOfflineFileServer::Port() const { return fListener->serverPort(); }

void TOfflineFileServer::ExpectUploader(const QString& login) { fExpectedUploaders.insert(login.toLower()); }

void TOfflineFileServer::Accept()
{
    // Loops because one newConnection signal may leave several connections pending.
    while (QTcpSocket* socket = fListener->nextPendingConnection()) {
        auto link = std::make_unique<TLink>();
        link->Socket = socket;
        link->Dispatcher = std::make_unique<TFrameDispatcher>(TCommandDirection::Up);
        // The handlers capture this raw pointer; it stays valid while the link is in fLinks, and
        // only Closed removes it from there.
        TLink* l = link.get();
        TFrameDispatcher& d = *link->Dispatcher;
        d.SetHandler(kLinkLogin, [this, l](TPacketReader& b) { HandleLogin(*l, b); });
        d.SetHandler(QxCmd::OfflineFileOffer, [this, l](TPacketReader& b) { HandleUpload(*l, b); });
        d.SetHandler(QxCmd::OfflineFileDownloadRequest, [this, l](TPacketReader& b) { HandleRequest(*l, b); });
        d.SetHandler(QxCmd::OfflineFileAcceptance, [this, l](TPacketReader& b) {
            // Reads sender id, then receiver id, the same order TakeUpload uses when it writes its
            // own acceptance.
            const int32_t id = b.ReadInteger();
            const int32_t receiverID = b.ReadInteger();
            fChunks.Accepted(l, id, receiverID);
        });
        d.SetHandler(QxCmd::RelayedChunk, [this, l](TPacketReader& b) { fChunks.Chunk(l, b); });
        d.SetHandler(QxCmd::RelayedChunkAcknowledgement, [this, l](TPacketReader& b) { fChunks.Ack(l, b); });
        d.OnHandlerError = [](uint8_t code, const QString& message) {
            qDebug().noquote() << QStringLiteral("offline-file frame 0x%1: %2").arg(code, 2, 16, QLatin1Char('0')).arg(message);
        };
        // Aborting on a malformed stream ends in disconnected, so Closed cleans up the link.
        d.OnProtocolError = [socket](const QString&) { socket->abort(); };
        fLinks[socket] = std::move(link);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Looks the socket up on every read because its link may already have been removed.
            const auto it = fLinks.find(socket);
            if (it != fLinks.end())
                it->second->Dispatcher->Feed(socket->readAll());
        });
        // Queued: a handler may abort the socket while its dispatcher runs.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Closed(socket); }, Qt::QueuedConnection);
    }
}

void TOfflineFileServer::Closed(QTcpSocket* socket)
{
    const auto it = fLinks.find(socket);
    if (it == fLinks.end())
        return;
    // The link is moved out before the erase so it outlives its map entry while DropOwner uses its
    // address as the owner.
    std::unique_ptr<TLink> link = std::move(it->second);
    fLinks.erase(it);
    fChunks.DropOwner(link.get(), QStringLiteral("link closed"));
    socket->deleteLater();
}

void TOfflineFileServer::DropLinks()
{
    // Sockets are copied out first so the loop never walks fLinks while aborting; the entries go
    // later, in the queued Closed.
    std::vector<QTcpSocket*> sockets;
    for (const auto& [socket, link] : fLinks)
        sockets.push_back(socket);
    for (QTcpSocket* s : sockets)
        s->abort();
}

void TOfflineFileServer::Send(TLink& link, const TPacketWriter& frame)
{
    link.Socket->write(frame.Frame());
    // With DropAfterBytes 10000 and relayed chunks of 4096 bytes, the third chunk brings the count
    // to 12288. The abort is then queued, so the current write and handler finish first.
    if (frame.Code() != QxCmd::RelayedChunk || DropAfterBytes <= 0)
        return;
    link.ChunkBytesSent += frame.Length();
    if (link.ChunkBytesSent >= DropAfterBytes) {
        QTcpSocket* s = link.Socket;
        QMetaObject::invokeMethod(s, [s] { s->abort(); }, Qt::QueuedConnection);
    }
}

void TOfflineFileServer::HandleLogin(TLink& link, TPacketReader& body)
{
    link.Login = body.ReadShortText();
}

void TOfflineFileServer::HandleUpload(TLink& link, TPacketReader& body)
{
    TLink* l = &link;
    if (!TakeUpload(link.Login, true, body, fChunks, l, [this, l](const TPacketWriter& f) { Send(*l, f); }))
        link.Socket->abort();
}

bool TOfflineFileServer::TakeUpload(const QString& uploader, bool onItsOwnLink, TPacketReader& body,
                                    TChunkEndpoint& chunks, const void* owner, const TChunkEndpoint::TSend& send)
{
    const QString offered = body.ReadShortText();
    const int64_t size = body.ReadInt64();
    const int32_t senderID = body.ReadInteger();
    const QString receiverText = body.ReadLongText();
    QStringList receivers;
    // Receivers are separated by carriage returns, trimmed, and blanks are dropped: "ann\r bob
    // \r\r" gives ann and bob.
    for (const QString& r : receiverText.split(QLatin1Char('\r')))
        if (!r.trimmed().isEmpty())
            receivers << r.trimmed();
    // An offered name that SafeLeafName turns into empty text is refused below.
    const QString name = SafeLeafName(offered);
    // On this server's own link only the user whose messaging session asked
    // for the server uploads, once per request; on the messaging connection
    // the session itself says who uploads.
    if (uploader.isEmpty() || (onItsOwnLink && !fExpectedUploaders.remove(uploader.toLower())) || name.isEmpty() ||
        size < 0 || receivers.isEmpty()) {
        qDebug().noquote() << QStringLiteral("offline upload refused: %1 from %2").arg(offered, uploader);
        return false;
    }
    // Stored under a random UUID name, never the offered one; the offered name goes only to the
    // store.
    const QString path = QDir(fFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".bin"));
    // An id of 0 means the endpoint refused. The completion callback records the file only when
    // the transfer succeeded.
    const int32_t id = chunks.Receive(
        owner, senderID, path, size, send,
        [this, uploader, name, size, receivers](bool ok, const QString& stored, const QString&) {
            if (ok)
                Stored(uploader, name, size, stored, receivers);
        });
    if (id == 0)
        return false;
    // The acceptance pairs the sender's id with this side's id so chunks can be matched on both
    // ends.
    send(TPacketWriter(QxCmd::OfflineFileAcceptance).WriteInteger(senderID, "sender id").WriteInteger(id, "receiver id"));
    return true;
}

void TOfflineFileServer::Stored(const QString& sender, const QString& name, int64_t size, const QString& path,
                                const QStringList& receivers)
{
    // Find after Add reads back the record as stored. If it is missing, no receiver is notified,
    // although OnStored has already run.
    const int32_t id = fStore.Add(sender, name, size, path, receivers);
    if (OnStored)
        OnStored(id);
    const auto file = fStore.Find(id);
    for (const QString& r : receivers)
        if (file)
            SendNotice(r, *file);
}

void TOfflineFileServer::SendNotice(const QString& login, const TOfflineFileStore::File& f)
{
    // Without a messaging side, notices are dropped silently.
    if (!SendToUser)
        return;
    // The notice carries this server's address and port, which is where the receiver then asks for
    // the file.
    SendToUser(login, TPacketWriter(QxCmd::OfflineFileNotice)
                          .WriteShortText(f.Sender, "sender")
                          .WriteShortText(f.Name, "file name")
                          .WriteInt64(f.Size, "size")
                          .WriteInteger(f.ID, "file id")
                          .WriteShortText(Address(), "address")
                          .WriteWord(Port(), "port"));
}

void TOfflineFileServer::Announce(const QString& login)
{
    // Sends one notice for each file the store lists as waiting for login.
    for (const auto& f : fStore.WaitingFor(login))
        SendNotice(login, f);
}

void TOfflineFileServer::HandleRequest(TLink& link, TPacketReader& body)
{
    TLink* l = &link;
    if (!ServeDownload(link.Login, body.ReadInteger(), fChunks, l, [this, l](const TPacketWriter& f) { Send(*l, f); }))
        link.Socket->abort();
}

bool TOfflineFileServer::ServeDownload(const QString& login, int32_t fileID, TChunkEndpoint& chunks, const void* owner,
                                       const TChunkEndpoint::TSend& send)
{
    const auto file = fStore.Find(fileID);
    // Refused when the file is unknown, the login is empty, the login is not one of the file's
    // waiting receivers, or IsOnline is set and says offline. Without IsOnline, presence is not
    // checked.
    if (!file || login.isEmpty() || !fStore.IsWaitingFor(fileID, login) || (IsOnline && !IsOnline(login))) {
        qDebug().noquote() << QStringLiteral("offline download refused: file %1 for %2").arg(fileID).arg(login);
        return false;
    }
    int64_t size = 0;
    // The size written to the offer is the one Offer reports, not the size kept in the store.
    const int32_t id = chunks.Offer(owner, file->Path, send, nullptr, &size);
    if (id == 0)
        return false;
    send(TPacketWriter(QxCmd::OfflineFileOffer)
             .WriteShortText(file->Sender, "sender")
             .WriteShortText(file->Name, "file name")
             .WriteInt64(size, "size")
             .WriteInteger(id, "sender id")
             .WriteInteger(fileID, "file id"));
    return true;
}

void TOfflineFileServer::Finished(const QString& login, int32_t id)
{
    const auto file = fStore.Find(id);
    // Only a receiver still waiting counts, so a repeated or stranger's done message changes
    // nothing.
    if (!file || !fStore.IsWaitingFor(id, login))
        return;
    // While MarkDone returns false, the record and the file stay for the other receivers.
    if (!fStore.MarkDone(id, login))
        return;
    fStore.Remove(id);
    QFile::remove(file->Path);
    if (OnDeleted)
        OnDeleted(id);
}
