#pragma once
// The stand-in offline-file server, on a port of its own. A client link
// introduces its user (0x02 with the login), then either offers a file for
// its receivers (0x97, accepted with 0x98, then chunks) or asks for a file
// it was told about (0x96, answered with the offer 0x97). Files lie in the
// server's folder with their metadata in SQLite; each is announced to its
// receivers (0xC7) and deleted once every receiver is done with it.
// Who a link speaks for comes from the messaging server: an upload is taken
// only from a login whose messaging session asked where to upload, and a
// download only from a receiver of the file who is online. The messaging
// connection itself can carry the same offers, requests and chunks.
#include "standin/handlers/ChunkEndpoint.h"
#include "standin/store/OfflineFileStore.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class TFrameDispatcher;
class TPacketWriter;

class TOfflineFileServer : public QObject {
    Q_OBJECT
public:
    // folder: where the files are kept (created when missing).
    TOfflineFileServer(const QString& folder, TOfflineFileStore& store, QObject* parent = nullptr);
    ~TOfflineFileServer() override;

    bool Listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 Port() const;
    QString Address() const { return QStringLiteral("127.0.0.1"); }

    // The messaging side: sends a frame to a login's session (false when
    // offline), and tells whether a login is online.
    std::function<bool(const QString& login, const TPacketWriter& frame)> SendToUser;
    std::function<bool(const QString& login)> IsOnline;

    // login's messaging session asked where to upload: its next link may upload.
    void ExpectUploader(const QString& login);
    // Announces (0xC7) every file waiting for login.
    void Announce(const QString& login);
    // login is done with file id (0xC8); the file goes when nobody waits.
    void Finished(const QString& login, int32_t id);

    // An upload offer (0x97) from uploader, taken on the given endpoint and
    // answered (0x98) through send. On this server's own link the uploader
    // must have asked the messaging server first. False when refused.
    bool TakeUpload(const QString& uploader, bool onItsOwnLink, TPacketReader& body, TChunkEndpoint& chunks,
                    const void* owner, const TChunkEndpoint::TSend& send);
    // A download request for file id by login: the offer (0x97) goes through
    // send and the chunks follow on the given endpoint. False when refused.
    bool ServeDownload(const QString& login, int32_t fileID, TChunkEndpoint& chunks, const void* owner,
                       const TChunkEndpoint::TSend& send);

    TChunkEndpoint& Chunks() { return fChunks; }
    TOfflineFileStore& Store() { return fStore; }
    int LinkCount() const { return int(fLinks.size()); }
    // Fault tests: closes every client link.
    void DropLinks();
    // Fault tests: closes a link once this many chunk bytes have gone out on
    // it (0: never).
    int64_t DropAfterBytes = 0;

    std::function<void(int32_t id)> OnStored;
    std::function<void(int32_t id)> OnDeleted;

private:
    struct TLink;
    void Accept();
    void Closed(QTcpSocket* socket);
    void HandleLogin(TLink& link, TPacketReader& body);
    void HandleUpload(TLink& link, TPacketReader& body);
    void HandleRequest(TLink& link, TPacketReader& body);
    void Send(TLink& link, const TPacketWriter& frame);
    void Stored(const QString& sender, const QString& name, int64_t size, const QString& path,
                const QStringList& receivers);
    void SendNotice(const QString& login, const TOfflineFileStore::File& f);

    QString fFolder;
    TOfflineFileStore& fStore;
    QTcpServer* fListener;
    TChunkEndpoint fChunks;
    std::map<QTcpSocket*, std::unique_ptr<TLink>> fLinks;
    QSet<QString> fExpectedUploaders;  // case-folded logins
};
