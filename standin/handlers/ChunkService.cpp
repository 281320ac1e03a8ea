/*
 * Connects the server's handlers for head images, shared files, team faces and offline files to
 * one TChunkEndpoint, with each session acting as the owner of its jobs. Incoming offers become
 * receive jobs in folders under the server's data folder. Downloads, pushed head images and
 * requested faces become send jobs offered to the client. Watch ties each involved session's
 * Closed signal to dropping its jobs and its face waits, which releases the raw session pointers
 * held in send callbacks and waiter lists. Offline files go to the optional TOfflineFileServer,
 * which reaches users through callbacks set here.
 */
#include "ChunkService.h"

#include "engine/crypto/Md5.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "standin/StandinServer.h"
#include "standin/StandinSession.h"
#include "standin/handlers/LoginService.h"
#include "standin/offline/OfflineFileServer.h"
#include "standin/store/AccountStore.h"
#include "platform/SafeLeafName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// This is the largest head image accepted: 51200 bytes, that is 50 × 1024.
constexpr int64_t kMaxHeadImage = 51200;
// The array is indexed by the offer's type byte (0 JPG, 1 GIF, 2 BMP), and larger types are
// refused before any lookup.
const char* const kImageExtensions[] = {".JPG", ".GIF", ".BMP"};

// The callback holds a raw session pointer. Watch drops the session's jobs, and their callbacks
// with them, when the session closes.
TChunkEndpoint::TSend SendTo(TStandinSession* session)
{
    return [session](const TPacketWriter& frame) { session->Send(frame); };
}

}  // namespace

TChunkService::TChunkService(TStandinServer& server, TLoginService& login, TAccountStore& accounts,
                             TOfflineFileServer* offline)
    : fServer(server), fLogin(login), fAccounts(accounts), fOffline(offline)
{
    // A failed mkpath is not reported here; it shows up later when Receive returns 0.
    for (const QString& f : {HeadImageFolder(), FilesFolder(), FacesFolder()})
        QDir().mkpath(f);
    // The offline file server reaches users only through these callbacks, and a user counts as
    // online only with an open current session.
    if (fOffline) {
        fOffline->SendToUser = [this](const QString& user, const TPacketWriter& frame) {
            TStandinSession* s = fLogin.OnlineSession(user);
            if (!s || !s->IsOpen())
                return false;
            s->Send(frame);
            return true;
        };
        fOffline->IsOnline = [this](const QString& user) {
            TStandinSession* s = fLogin.OnlineSession(user);
            return s && s->IsOpen();
        };
    }
    Install();
}

TChunkService::~TChunkService()
{
    // Both callbacks capture this service, so they are cleared when it goes away.
    if (fOffline) {
        fOffline->SendToUser = nullptr;
        fOffline->IsOnline = nullptr;
    }
}

// Each folder path ends in a slash, so a leaf name can be appended directly.
QString TChunkService::HeadImageFolder() const { return fServer.DataFolder() + QStringLiteral("/headimages/"); }
QString TChunkService::FilesFolder() const { return fServer.DataFolder() + QStringLiteral("/files/"); }
QString TChunkService::FacesFolder() const { return fServer.DataFolder() + QStringLiteral("/faces/"); }

void TChunkService::Install()
{
    // Chunks and acknowledgements are keyed by the receiving session, so a session can drive only
    // its own jobs.
    fServer.SetHandler(QxCmd::RelayedChunk, [this](TStandinSession& s, TPacketReader& b) { fChunks.Chunk(&s, b); });
    fServer.SetHandler(QxCmd::RelayedChunkAcknowledgement,
                       [this](TStandinSession& s, TPacketReader& b) { fChunks.Ack(&s, b); });
    fServer.SetHandler(QxCmd::HeadImageOffer, [this](TStandinSession& s, TPacketReader& b) { HandleHeadImageOffer(s, b); });
    fServer.SetHandler(QxCmd::HeadImageAnswer, [this](TStandinSession& s, TPacketReader& b) { HandleHeadImageAnswer(s, b); });
    // File and face offers share one handler and differ only in the acceptance code and the target
    // folder.
    fServer.SetHandler(QxCmd::FileOffer, [this](TStandinSession& s, TPacketReader& b) {
        HandleFileOffer(s, b, QxCmd::FileAcceptance, FilesFolder());
    });
    fServer.SetHandler(QxCmd::TeamFaceOffer, [this](TStandinSession& s, TPacketReader& b) {
        HandleFileOffer(s, b, QxCmd::TeamFaceAcceptance, FacesFolder());
    });
    fServer.SetHandler(QxCmd::FileAcceptance, [this](TStandinSession& s, TPacketReader& b) { HandleAcceptance(s, b); });
    fServer.SetHandler(QxCmd::TeamFaceAcceptance, [this](TStandinSession& s, TPacketReader& b) { HandleAcceptance(s, b); });
    fServer.SetHandler(QxCmd::FileDownloadRequest, [this](TStandinSession& s, TPacketReader& b) {
        // An empty SafeLeafName result is ignored. If the file cannot be opened, PushFile sends
        // nothing, so the client gets no answer.
        const QString name = SafeLeafName(b.ReadShortText());
        if (!name.isEmpty())
            PushFile(s, QxCmd::FileOffer, FilesFolder() + name, name);
    });
    fServer.SetHandler(QxCmd::TeamFaceRequest, [this](TStandinSession& s, TPacketReader& b) { HandleFaceRequest(s, b); });

    // For a logged-in session, the user is registered as an expected uploader before the client is
    // told the offline server's address and port.
    fServer.SetHandler(QxCmd::OfflineFileUploadServerRequest, [this](TStandinSession& s, TPacketReader&) {
        if (!fOffline || s.LoginName.isEmpty())
            return;
        fOffline->ExpectUploader(s.LoginName);
        s.Send(TPacketWriter(QxCmd::OfflineFileUploadServer)
                   .WriteShortText(fOffline->Address(), "address")
                   .WriteWord(fOffline->Port(), "port"));
    });
    // Offline files can also move over the messaging connection itself.
    fServer.SetHandler(QxCmd::OfflineFileDownloadRequest, [this](TStandinSession& s, TPacketReader& b) {
        // Watch comes first so that the jobs this request creates are dropped if the connection
        // closes.
        if (fOffline) {
            Watch(s);
            fOffline->ServeDownload(s.LoginName, b.ReadInteger(), fChunks, &s, SendTo(&s));
        }
    });
    fServer.SetHandler(QxCmd::OfflineFileOffer, [this](TStandinSession& s, TPacketReader& b) {
        if (fOffline) {
            Watch(s);
            fOffline->TakeUpload(s.LoginName, false, b, fChunks, &s, SendTo(&s));
        }
    });
    fServer.SetHandler(QxCmd::OfflineFileAcceptance, [this](TStandinSession& s, TPacketReader& b) { HandleAcceptance(s, b); });
    fServer.SetHandler(QxCmd::OfflineFilesRequest, [this](TStandinSession& s, TPacketReader&) { AnnounceOfflineFiles(s); });
    fServer.SetHandler(QxCmd::OfflineFileFinished, [this](TStandinSession& s, TPacketReader& b) {
        const int32_t id = b.ReadInteger();
        if (fOffline && !s.LoginName.isEmpty())
            fOffline->Finished(s.LoginName, id);
    });
}

void TChunkService::AnnounceOfflineFiles(TStandinSession& session)
{
    if (fOffline && !session.LoginName.isEmpty())
        fOffline->Announce(session.LoginName);
}

// fWatched keeps one Closed connection per session. Because fContext is the connection's context
// object, the connection ends when fContext is destroyed.
void TChunkService::Watch(TStandinSession& session)
{
    if (fWatched.contains(&session))
        return;
    fWatched.insert(&session);
    TStandinSession* s = &session;
    QObject::connect(&session, &TStandinSession::Closed, &fContext, [this, s] {
        fWatched.remove(s);
        // On close the session leaves every face wait list, so FaceStored never sends to it, and
        // all of its chunk jobs fail.
        for (auto& waiters : fFaceWaiters)
            waiters.removeAll(s);
        fChunks.DropOwner(s, QStringLiteral("connection closed"));
    });
}

void TChunkService::HandleHeadImageOffer(TStandinSession& session, TPacketReader& body)
{
    // The fields come as a 16-byte MD5 digest, type, size, client transmitter id and login. Every
    // refusal echoes the transmitter id with byte 0 and a reason text.
    const QByteArray digest = body.ReadBytes(16);
    const uint8_t type = body.ReadByte();
    const int64_t size = body.ReadInt64();
    const int32_t senderID = body.ReadInteger();
    const QString login = body.ReadShortText();
    auto refuse = [&](const QString& why) {
        session.Send(TPacketWriter(QxCmd::HeadImageAnswer)
                         .WriteInteger(senderID, "sender id")
                         .WriteByte(0, "refused")
                         .WriteTextToEnd(why, "reason"));
    };
    if (type > 2)
        return refuse(QStringLiteral("头像仅支持 BMP/GIF/JPG 格式的文件"));
    if (size < 0 || size > kMaxHeadImage)
        return refuse(QStringLiteral("图片大小不允许超过50K"));
    // Only the logged-in user's own head image is taken, with the login compared
    // case-insensitively.
    if (session.LoginName.isEmpty() || login.compare(session.LoginName, Qt::CaseInsensitive) != 0)
        return refuse(QStringLiteral("只能上传自己的头像"));
    const QString hash = QString::fromLatin1(digest.toHex());
    // The file name is the digest's hex text plus the extension, for example 32 hex characters
    // followed by ".GIF" for type 1, so identical pictures share one file.
    const QString path = HeadImageFolder() + hash + QLatin1String(kImageExtensions[type]);
    Watch(session);
    const QString owner = session.LoginName;
    const int32_t id = fChunks.Receive(&session, senderID, path, size, SendTo(&session),
                                       [this, owner, hash, type](bool ok, const QString& stored, const QString&) {
                                           // Once the file is received, it must hash to the
                                           // offered digest or it is deleted and the table stays
                                           // unchanged. On a match the image is recorded under the
                                           // lowercased login and offered to each online friend.
                                           if (!ok)
                                               return;
                                           if (Md5HexOfFile(stored) != hash) {
                                               QFile::remove(stored);
                                               return;
                                           }
                                           HeadImages.insert(owner.toLower(), HeadImage{hash, type, stored});
                                           // Online friends of the owner get the new picture.
                                           for (const QString& f : fAccounts.FriendOf(owner))
                                               if (TStandinSession* s = fLogin.OnlineSession(f); s && s->IsOpen())
                                                   PushHeadImage(*s, owner);
                                       });
    // An id of 0 means the part file could not be created.
    if (id == 0)
        return refuse(QStringLiteral("服务器无法保存头像"));
    // The acceptance carries this side's receive job id, which the client's chunks then name.
    session.Send(TPacketWriter(QxCmd::HeadImageAnswer)
                     .WriteInteger(senderID, "sender id")
                     .WriteByte(1, "accepted")
                     .WriteInteger(id, "receiver id"));
}

// This is the client's answer to a HeadImageOffer from PushHeadImage: byte 1 followed by its
// receiver id starts sending, and anything else refuses with the rest of the packet as the reason.
void TChunkService::HandleHeadImageAnswer(TStandinSession& session, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    if (body.ReadByte() == 1)
        fChunks.Accepted(&session, id, body.ReadInteger());
    else
        fChunks.Refused(&session, id, body.ReadTextToEnd());
}

void TChunkService::HandleFileOffer(TStandinSession& session, TPacketReader& body, uint8_t acceptCode,
                                    const QString& folder)
{
    const QString offered = body.ReadShortText();
    const int64_t size = body.ReadInt64();
    const int32_t senderID = body.ReadInteger();
    const QString name = SafeLeafName(offered);
    // Neither a bad name nor a negative size gets an answer.
    if (name.isEmpty() || size < 0)
        return;  // no answer: the sender's offer times out
    Watch(session);
    // Only faces need work after storing; a plain file ends with the rename.
    const bool face = acceptCode == QxCmd::TeamFaceAcceptance;
    const int32_t id = fChunks.Receive(&session, senderID, folder + name, size, SendTo(&session),
                                       [this, face](bool ok, const QString& stored, const QString&) {
                                           if (ok && face)
                                               FaceStored(stored);
                                       });
    // If the file cannot be created, again no answer is sent.
    if (id != 0)
        session.Send(TPacketWriter(acceptCode).WriteInteger(senderID, "sender id").WriteInteger(id, "receiver id"));
}

// This serves file, face and offline-file acceptances alike, and Accepted ignores ids that were
// not offered to this same session.
void TChunkService::HandleAcceptance(TStandinSession& session, TPacketReader& body)
{
    const int32_t id = body.ReadInteger();
    const int32_t receiverID = body.ReadInteger();
    fChunks.Accepted(&session, id, receiverID);
}

void TChunkService::HandleFaceRequest(TStandinSession& session, TPacketReader& body)
{
    const QString name = SafeLeafName(body.ReadTextToEnd());
    if (name.isEmpty())
        return;
    // A face is asked for by its file name or by its bare MD5 text; either
    // way the MD5 text finds it, whatever extension it was uploaded with.
    const QString md5 = QFileInfo(name).completeBaseName().isEmpty() ? name : QFileInfo(name).completeBaseName();
    // entryList narrows the candidates, and the loop offers the first whose base name or whole
    // name matches the MD5 text case-insensitively.
    const QStringList stored = QDir(FacesFolder()).entryList({md5 + QStringLiteral(".*"), md5}, QDir::Files);
    for (const QString& found : stored) {
        if (QFileInfo(found).completeBaseName().compare(md5, Qt::CaseInsensitive) == 0 ||
            found.compare(md5, Qt::CaseInsensitive) == 0) {
            PushFile(session, QxCmd::TeamFaceOffer, FacesFolder() + found, found);
            return;
        }
    }
    // Not here yet: whoever has it is asked to upload it, by its MD5 text.
    Watch(session);
    // Waiters are keyed by the lowercased MD5 text, the same key FaceStored takes them by.
    fFaceWaiters[md5.toLower()].append(&session);
    // The upload request goes to every other open session that is the current online session of
    // its login.
    for (TStandinSession* s : fServer.Sessions())
        if (s != &session && s->IsOpen() && !s->LoginName.isEmpty() && fLogin.OnlineSession(s->LoginName) == s)
            s->Send(TPacketWriter(QxCmd::TeamFaceUploadRequest).WriteTextToEnd(md5, "face md5"));
}

void TChunkService::FaceStored(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // take empties the wait list, so each waiter is answered once per stored face, and a face
    // nobody waited for yields an empty list.
    const QList<TStandinSession*> waiters = fFaceWaiters.take(QFileInfo(name).completeBaseName().toLower());
    bool onTheWeb = false;
    // When a web folder is set and can be created, the face is published there (an existing copy
    // counts) and waiters receive its name; otherwise each waiter is offered the file over a chunk
    // transfer.
    if (!FaceWebFolder.isEmpty() && QDir().mkpath(FaceWebFolder)) {
        const QString published = QDir(FaceWebFolder).filePath(name);
        onTheWeb = QFileInfo::exists(published) || QFile::copy(path, published);
    }
    for (TStandinSession* s : waiters) {
        if (!s->IsOpen())
            continue;
        if (onTheWeb) {
            s->Send(TPacketWriter(QxCmd::TeamFaceAvailable).WriteTextToEnd(name, "face file name"));
            ++fFaceNotices;
        } else {
            PushFile(*s, QxCmd::TeamFaceOffer, path, name);
        }
    }
}

// The send job has no Done callback, and the client's acceptance through HandleAcceptance starts
// the chunks. Nothing is sent and the result is false when the file cannot be opened.
bool TChunkService::PushFile(TStandinSession& session, uint8_t offerCode, const QString& path,
                             const QString& offeredName)
{
    Watch(session);
    int64_t size = 0;
    const int32_t id = fChunks.Offer(&session, path, SendTo(&session), nullptr, &size);
    if (id == 0)
        return false;
    session.Send(TPacketWriter(offerCode)
                     .WriteShortText(offeredName, "file name")
                     .WriteInt64(size, "size")
                     .WriteInteger(id, "sender id"));
    return true;
}

// Uses the same field layout as an incoming HeadImageOffer, with the hex digest turned back into
// 16 bytes. The result is false when there is no record for the login or its file cannot be
// opened.
bool TChunkService::PushHeadImage(TStandinSession& session, const QString& login)
{
    const auto it = HeadImages.constFind(login.toLower());
    if (it == HeadImages.constEnd())
        return false;
    Watch(session);
    int64_t size = 0;
    const int32_t id = fChunks.Offer(&session, it->Path, SendTo(&session), nullptr, &size);
    if (id == 0)
        return false;
    session.Send(TPacketWriter(QxCmd::HeadImageOffer)
                     .WriteBytes(QByteArray::fromHex(it->Hash.toLatin1()), "digest")
                     .WriteByte(it->Type, "file type")
                     .WriteInt64(size, "size")
                     .WriteInteger(id, "sender id")
                     .WriteShortText(login, "login"));
    return true;
}
