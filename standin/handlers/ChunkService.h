#pragma once
// The messaging server's side of chunked transfers, both ways: it takes head
// images (0x11, answered with 0x12), files (0x24/0x25) and team faces
// (0x84/0x85) that clients send, pushes head images, files and faces to
// clients, asks an online user for a face it lacks (0x83), serves the file
// (0x26) and face (0x86) requests, and tells clients where the offline-file
// server is (0x60 -> 0x61), which offline files wait for them (in answer to
// 0x99; a receiver online when a file is stored hears of it at once) and
// forwards their "done" (0xC8).
#include "standin/handlers/ChunkEndpoint.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>

class TAccountStore;
class TLoginService;
class TOfflineFileServer;
class TPacketReader;
class TStandinServer;
class TStandinSession;

class TChunkService {
public:
    // Install after the login service.
    TChunkService(TStandinServer& server, TLoginService& login, TAccountStore& accounts,
                  TOfflineFileServer* offline = nullptr);
    ~TChunkService();

    TChunkEndpoint& Chunks() { return fChunks; }
    QString HeadImageFolder() const;
    QString FilesFolder() const;
    QString FacesFolder() const;

    struct HeadImage {
        QString Hash;
        uint8_t Type = 0;
        QString Path;
    };
    // The last head image a user uploaded.
    QHash<QString, HeadImage> HeadImages;  // case-folded login

    // When set, a face stored after an upload is copied into this folder,
    // which the head-image web server serves at the login result's face
    // address, and the sessions waiting for it are told with 0x87 to fetch it
    // from there; otherwise the face is pushed to them (0x84).
    QString FaceWebFolder;
    int FaceNoticesSent() const { return fFaceNotices; }

    // Offers the file at path to the session under offeredName with the
    // offer command (0x24 or 0x84); false when the file cannot be read.
    bool PushFile(TStandinSession& session, uint8_t offerCode, const QString& path, const QString& offeredName);
    // Offers login's head image (0x11) to the session.
    bool PushHeadImage(TStandinSession& session, const QString& login);

private:
    void Install();
    void Watch(TStandinSession& session);
    void HandleHeadImageOffer(TStandinSession& session, TPacketReader& body);
    void HandleHeadImageAnswer(TStandinSession& session, TPacketReader& body);
    void HandleFileOffer(TStandinSession& session, TPacketReader& body, uint8_t acceptCode, const QString& folder);
    void HandleAcceptance(TStandinSession& session, TPacketReader& body);
    void HandleFaceRequest(TStandinSession& session, TPacketReader& body);
    void FaceStored(const QString& path);
    void AnnounceOfflineFiles(TStandinSession& session);

    TStandinServer& fServer;
    TLoginService& fLogin;
    TAccountStore& fAccounts;
    TOfflineFileServer* fOffline;
    TChunkEndpoint fChunks;
    QObject fContext;
    QSet<const void*> fWatched;
    // Face file name (case-folded) -> sessions waiting for it.
    QHash<QString, QList<TStandinSession*>> fFaceWaiters;
    int fFaceNotices = 0;
};
