/*
 * Runs a peer-to-peer file transfer on top of the block transmitter. The request and answer travel
 * through the engine's server connection; then a side connects its own TCP link to the relay
 * address recorded for that transfer, and negotiation, block, acknowledgement and control frames
 * go over it. The request carries the file's name-size-time MD5, an RSA public key and an optional
 * thumbnail, and the answer returns the receiver's id and the XOR key encrypted with that key.
 * With resume the receiver writes to <hash>.DATA with a <hash>.RSUM record and renames the data
 * into place on a worker thread at the end. Link and worker callbacks reach the object only
 * through its weak core, and flags for stop, answer, finish and move keep a deliberate end from
 * being reported as a failure.
 */
#include "PtoPFileTransmitter.h"

#include "PtoPFileLists.h"
#include "engine/core/QuorvixClient.h"
#include "engine/crypto/Md5.h"
#include "SendFileRequestInfo.h"
#include "engine/crypto/RsaCipher.h"
#include "engine/model/ContactModel.h"
#include "engine/model/PlausibleLogin.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/UserFolders.h"
#include "platform/SafeLeafName.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/AnsiText.h"
#include "platform/MainThread.h"
#include "platform/TickCount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <thread>

// Optional hook that renders a thumbnail of the first path into the second and returns true on
// success; when unset, MakeThumbnailFile does nothing.
std::function<bool(const QString&, const QString&)> TPtoPFileTransmitter::MakeThumbnail;

namespace {

// Never returns null: a failed open throws with the name and Qt's error text, so callers such as
// CreateSender and AnswerRequest abort before a transmitter exists.
std::unique_ptr<QFile> OpenFile(const QString& name, QIODevice::OpenMode mode)
{
    auto file = std::make_unique<QFile>(name);
    if (!file->open(mode))
        throw EQuorvixException(QStringLiteral("无法打开文件：") + name + QStringLiteral("，") + file->errorString());
    return file;
}

// Normalizes to forward slashes and appends one trailing slash, so "C:\Down" becomes "C:/Down/";
// an empty folder stays empty, leaving the names built from it relative.
QString SaveFolderWithSlash(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

// The peeked head of a relayed negotiation packet: login, sender's box, IsNew.
struct NegotiationHead {
    QString Login;
    uint32_t Sender = 0;
    bool IsNew = false;
};

// The reader is taken by value, so these reads run on a copy; DispatchLinkFrame hands its reader
// to the box handler afterwards.
NegotiationHead PeekHead(TPacketReader Body)
{
    NegotiationHead h;
    h.Login = Body.ReadShortText();
    h.Sender = Body.ReadCardinal();
    h.IsNew = Body.ReadFlag();
    return h;
}

}  // namespace

// The link's handlers capture the weak core, not this, and resolve the owner through OwnerOf, so
// an event after destruction finds null and stops.
TPtoPFileTransmitter::TPtoPFileTransmitter(const QString& PeerLogin, TQuorvixClient* Engine, bool IsReceiver,
                                           std::unique_ptr<QFile> Stream, int64_t Size, uint32_t OppositeID,
                                           std::unique_ptr<QFile> StateStream)
    : TFastStreamTransmitter(PeerLogin, Engine, IsReceiver, std::move(Stream), Size, OppositeID, std::move(StateStream)),
      fLink(std::make_shared<TBlockingTCPClient>())
{
    const std::weak_ptr<TFastStreamCore> weak = WeakCore();
    fLink->SynchronizeEvents = true;
    fLink->OnRead = [weak](TBlockingTCPClient*, TBlockingTCPClientRecvThread* thread, int) {
        auto* t = static_cast<TPtoPFileTransmitter*>(OwnerOf(weak.lock()));
        // All buffered bytes are read before the owner check, so the receive thread's buffer is
        // drained even when the transmitter is gone.
        QByteArray bytes(thread->BufferedCount, Qt::Uninitialized);
        thread->ReadData(bytes.data(), 0, int(bytes.size()));
        if (!t)
            return;
        t->fLinkBuffer += bytes;
        t->LinkRead();
    };
    fLink->OnDisconnect = [weak](TBlockingTCPClient*) {
        auto* t = static_cast<TPtoPFileTransmitter*>(OwnerOf(weak.lock()));
        // A disconnect counts as a failure only while the transfer is live; a stop, finish or move
        // in progress ends the link on purpose.
        if (t && !t->IsStopped() && !t->Stopped && !t->Finished && !t->Moving)
            t->Fail(QStringLiteral("连接已断开"));
    };
}

TPtoPFileTransmitter::~TPtoPFileTransmitter()
{
    // Tells the peer only while the engine is online: an answered transfer still running is
    // stopped, an unanswered outgoing request is cancelled, and an unanswered incoming one sends
    // nothing. Exceptions are swallowed because this runs in the destructor.
    if (Engine && Engine->Connected() && Engine->LoggedIn()) {
        try {
            if (Accepted || Refused) {
                if (!Stopped && !Finished && !Moving)
                    StopTransmit();
            } else if (!IsReceiver) {
                CancelRequest();
            }
        } catch (const std::exception&) {
        }
    }
    // The channels relay through the link: they end first.
    ReleaseAll();
    // Boxes are destroyed only while the engine still exists; the weak pointers skip boxes already
    // gone.
    for (const auto& weak : fLinkBoxes)
        if (const auto box = weak.lock())
            if (Engine)
                box->Destroy();
    // The handlers are cleared before Disconnect so the disconnect cannot call back into this
    // half-destroyed object.
    fLink->OnRead = nullptr;
    fLink->OnDisconnect = nullptr;
    fLink->Disconnect();
}

// ---- Sending ----

QString TPtoPFileTransmitter::FileHashValue(const QString& FileName)
{
    // Identifies the file version from its name, size and modification-time text, not its content;
    // the receiver names its .DATA, .RSUM and thumbnail files by it, so a resume finds the same
    // files only if all three match.
    const QFileInfo info(FileName);
    return Md5Hex(ToAnsi(FileName + QString::number(info.size()) + GetFileTimeText(FileName, 2)));
}

// Size 0 is passed because a sender's size comes from the open stream. Hashing and thumbnail
// failures for Kind 0 only drop the thumbnail; the request is still sent.
std::shared_ptr<TPtoPFileTransmitter> TPtoPFileTransmitter::CreateSender(TQuorvixClient* Engine, const QString& LoginName,
                                                                         const QString& AFileName, uint8_t AKind)
{
    auto stream = OpenFile(AFileName, QIODevice::ReadOnly);
    std::shared_ptr<TPtoPFileTransmitter> t(
        new TPtoPFileTransmitter(LoginName, Engine, false, std::move(stream), 0, 0, nullptr));
    t->FileName = AFileName;
    t->Kind = AKind;
    t->UseOwnLink = true;
    t->WholeFileDigest = Engine->FileTransferLists().SendDigests;
    if (AKind == 0) {
        try {
            t->HashValue = FileHashValue(AFileName);
            t->MakeThumbnailFile();
        } catch (const std::exception&) {
            t->HasThumbnail = false;
            t->ThumbnailFile.clear();
        }
    }
    t->SendRequest();
    return t;
}

// Only JPG, JPEG, GIF and BMP suffixes are tried, compared in upper case. The thumbnail is named
// by HashValue, so HashValue must be set first; the receiver saves its copy under the same name.
void TPtoPFileTransmitter::MakeThumbnailFile()
{
    const QString ext = QFileInfo(FileName).suffix().toUpper();
    static const QStringList pictures = {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("GIF"),
                                         QStringLiteral("BMP")};
    if (!MakeThumbnail || !pictures.contains(ext) || !Engine)
        return;
    const QString folder = SaveFolderWithSlash(Engine->Settings().Folders().GetFileExtImagesFolder());
    QDir().mkpath(folder);
    const QString target = folder + HashValue + QStringLiteral(".JPG");
    if (MakeThumbnail(FileName, target)) {
        ThumbnailFile = target;
        HasThumbnail = true;
    }
}

// A blacklisted peer gets nothing. The fields below must stay in the order ProcessRequest reads
// them: login, kind, ID, size, 16-byte digest, leaf name, exponent, modulus, flag, then the
// thumbnail up to the end.
void TPtoPFileTransmitter::SendRequest()
{
    if (!Engine || Engine->Model().Blacklist.Contains(PeerLogin))
        return;
    HashValue = FileHashValue(FileName);
    QByteArray thumbnail;
    if (HasThumbnail && Kind == 0) {
        QFile f(ThumbnailFile);
        if (f.open(QIODevice::ReadOnly))
            thumbnail = f.readAll();
        // An unreadable or empty thumbnail clears the flag, so the request never announces a
        // thumbnail it does not carry.
        if (thumbnail.isEmpty())
            HasThumbnail = false;
    }
    const bool withThumbnail = HasThumbnail && Kind == 0;
    TPacketWriter w(QxCmd::PeerToPeerFileOffer, 256 + int(thumbnail.size()));
    w.WriteShortText(PeerLogin, "login").WriteByte(Kind, "kind").WriteCardinal(ID).WriteInt64(Size, "size");
    // The 32-character hex hash goes out as 16 raw bytes; ProcessRequest reads 16 and turns them
    // back into hex.
    w.WriteBytes(QByteArray::fromHex(HashValue.toLatin1()), "digest");
    w.WriteLongText(QFileInfo(FileName).fileName(), "file name");
    w.WriteShortText(Engine->RSAPublicExponent(), "exponent").WriteShortText(Engine->RSAModulus(), "modulus");
    w.WriteByte(withThumbnail ? 1 : 0, "thumbnail flag");
    if (withThumbnail)
        w.WriteBytes(thumbnail, "thumbnail");
    // On the same connection just before the request, so the receiver knows
    // before it answers.
    if (WholeFileDigest)
        Engine->SendFrame(DigestNotice(PeerLogin, ID));
    Engine->SendFrame(w);
}

// Matches a live, unstopped outgoing transfer of the same file to the same login, both compared
// case-insensitively.
bool TPtoPFileTransmitter::HasSameTask(TQuorvixClient* Engine, const QString& LoginName, const QString& AFileName)
{
    for (TFastStreamTransmitter* t : LiveOf(Engine)) {
        auto* f = dynamic_cast<TPtoPFileTransmitter*>(t);
        if (f && !f->IsReceiver && !f->IsStopped() && f->PeerLogin.compare(LoginName, Qt::CaseInsensitive) == 0 &&
            f->FileName.compare(AFileName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The login must match as well as the id, so a packet naming the id of a transfer with another
// peer finds nothing.
TPtoPFileTransmitter* TPtoPFileTransmitter::FindFile(uint32_t AID, const QString& Login)
{
    auto* t = dynamic_cast<TPtoPFileTransmitter*>(FindOnMain(AID));
    if (!t || t->PeerLogin.compare(Login, Qt::CaseInsensitive) != 0)
        return nullptr;
    return t;
}

// ---- Request and answer ----

void TPtoPFileTransmitter::ProcessRequest(TPacketReader& Body, TQuorvixClient* Engine)
{
    // A blacklisted sender is dropped before anything is read or stored.
    const QString login = Body.ReadShortText();
    if (Engine->Model().Blacklist.Contains(login))
        return;
    auto info = std::make_shared<TSendFileRequestInfo>();
    info->LoginName = login;
    info->Kind = Body.ReadByte();
    info->OppositeID = Body.ReadCardinal();
    info->FileSize = Body.ReadInt64();
    info->HashValue = QString::fromLatin1(Body.ReadBytes(16).toHex());
    // The name becomes a local file name: never a path.
    info->FileName = SafeLeafName(Body.ReadLongText());
    info->PublicExponent = Body.ReadShortText();
    info->Modulus = Body.ReadShortText();
    // Returns before the thumbnail is written, so a refused request leaves nothing on disk.
    if (!AcceptRecord(login, {info->FileName}, "文件传输请求"))
        return;
    // The flag is optional: a request that ends after the key fields has no thumbnail.
    const bool thumbnail = !Body.AtEnd() && Body.ReadByte() == 1;
    if (thumbnail) {
        const QString folder = SaveFolderWithSlash(Engine->Settings().Folders().GetFileExtImagesFolder());
        QDir().mkpath(folder);
        QFile f(folder + info->HashValue + QStringLiteral(".JPG"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Body.ReadBytesToEnd()) >= 0)
            info->ThumbnailFile = f.fileName();
    }
    // The relay address that came just before the request belongs to this transfer.
    TPtoPFileLists& lists = Engine->FileTransferLists();
    // Binds the relay address that came just before to this transfer: login "Alice" with requester
    // 7 stores it under "alice/7", where ConnectToFileServer later finds it.
    const auto latest = lists.Latest.constFind(login.toLower());
    if (latest != lists.Latest.cend())
        TPtoPFileLists::Keep(lists.ByTransfer, TPtoPFileLists::TransferKey(login, info->OppositeID), *latest);
    Engine->DoGettedSendFileRequest(info);
}

std::shared_ptr<TPtoPFileTransmitter> TPtoPFileTransmitter::AnswerRequest(
    bool AResumeEnabled, const QString& ASaveFolder, uint8_t AKind, const QString& LoginName, TQuorvixClient* Engine,
    const QString& AFileName, int64_t ASize, uint32_t RequesterID, const QString& AHashValue,
    const QString& PublicExponent, const QString& Modulus, bool Accept)
{
    // A refusal carries flag 0 and the requester's id only, and creates no transmitter.
    if (!Accept) {
        TPacketWriter w(QxCmd::PeerToPeerFileAnswer);
        w.WriteShortText(LoginName, "login").WriteByte(0, "flag").WriteCardinal(RequesterID);
        Engine->SendFrame(w);
        return nullptr;
    }
    // Resume needs the option, a non-empty folder and that folder existing; otherwise the data
    // goes straight to AFileName.
    const bool resume = AResumeEnabled && !ASaveFolder.isEmpty() && QDir(ASaveFolder).exists();
    const QString folder = SaveFolderWithSlash(ASaveFolder);
    const QString dataFile = folder + AHashValue + QStringLiteral(".DATA");
    const QString resumeFile = folder + AHashValue + QStringLiteral(".RSUM");
    std::unique_ptr<QFile> stream, state;
    if (resume) {
        // ReadWrite keeps existing content, so earlier .DATA bytes and the .RSUM record survive
        // for the resume.
        stream = OpenFile(dataFile, QIODevice::ReadWrite);
        state = OpenFile(resumeFile, QIODevice::ReadWrite);
    } else {
        stream = OpenFile(AFileName, QIODevice::ReadWrite);
    }
    std::shared_ptr<TPtoPFileTransmitter> t(
        new TPtoPFileTransmitter(LoginName, Engine, true, std::move(stream), ASize, RequesterID, std::move(state)));
    t->FileName = AFileName;
    t->Kind = AKind;
    t->HashValue = AHashValue;
    t->ResumeEnabled = AResumeEnabled;
    t->SaveFolder = ASaveFolder;
    if (resume) {
        t->DataFile = dataFile;
        t->ResumeFile = resumeFile;
    }
    t->UseOwnLink = true;
    t->Accepted = true;
    // remove returns whether the notice was there, so a promise is consumed by the first answer
    // for that login and requester.
    t->WholeFileDigest =
        Engine->FileTransferLists().DigestPromised.remove(TPtoPFileLists::TransferKey(LoginName, RequesterID));
    // The XOR key goes out as decimal text encrypted with the requester's public key;
    // ProcessAnswer decrypts it with the private key of that pair.
    const QString cipher = QuorvixRSAEncrypt(QString::number(t->XorKey), PublicExponent, Modulus);
    TPacketWriter w(QxCmd::PeerToPeerFileAnswer);
    w.WriteShortText(LoginName, "login").WriteByte(1, "flag").WriteCardinal(RequesterID).WriteCardinal(t->ID);
    w.WriteShortText(cipher, "key");
    Engine->SendFrame(w);
    return t;
}

void TPtoPFileTransmitter::ProcessAnswer(TPacketReader& Body, TQuorvixClient* Engine)
{
    const QString login = Body.ReadShortText();
    const bool accepted = Body.ReadByte() == 1;
    const uint32_t requester = Body.ReadCardinal();
    TPtoPFileTransmitter* t = FindFile(requester, login);
    // Answers for unknown ids, for receivers or for transfers already answered are ignored, so a
    // repeated answer changes nothing.
    if (!t || t->IsReceiver || t->Accepted || t->Refused)
        return;
    t->Accepted = accepted;
    t->Refused = !accepted;
    if (accepted) {
        // The receiver's id and key follow only on acceptance; a refusal has no more fields.
        const uint32_t receiver = Body.ReadCardinal();
        const QString cipher = Body.ReadShortText();
        t->XorKey = uint8_t(QuorvixRSADecrypt(cipher, Engine->RSAPrivateExponent(), Engine->RSAModulus()).toUInt());
        t->SetOppositeID(receiver);
        // From here the receiver's offer must come in time.
        t->AwaitingStart = true;
        t->AwaitTick = TickCount();
        if (t->OnAccepted)
            t->OnAccepted(t);
        return;
    }
    // A refused transfer releases its stream and channel before the event, so the handler can
    // discard the object.
    t->ReleaseAll();
    if (t->OnRefused)
        t->OnRefused(t);
}

// ---- Cancel and stop ----

void TPtoPFileTransmitter::CancelRequest()
{
    // Carries the sender's own ID: unanswered, the peer knows the transfer only by that id.
    TPacketWriter w(QxCmd::PeerToPeerFileCancel);
    w.WriteShortText(PeerLogin, "login").WriteCardinal(ID);
    // Unanswered, the receiver has no link to the relay yet: the server carries it.
    if (Engine)
        Engine->SendFrame(w);
}

void TPtoPFileTransmitter::StopTransmit()
{
    // Set first so the disconnect that ReleaseAll may cause is not reported as a failure.
    Stopped = true;
    TPacketWriter w(QxCmd::PeerToPeerFileStop);
    // Uses the peer's id, since the peer's FindFile looks up its own transmitter by it. A failed
    // send is ignored and the release still happens.
    w.WriteShortText(PeerLogin, "login").WriteCardinal(OppositeID);
    try {
        SendFrameOnLink(w.Frame());
    } catch (const std::exception&) {
    }
    ReleaseAll();
}

void TPtoPFileTransmitter::ProcessCancel(TPacketReader& Body, TQuorvixClient* Engine)
{
    const QString login = Body.ReadShortText();
    const uint32_t id = Body.ReadCardinal();
    // No transmitter is looked up here; login and id go to the engine unchecked.
    Engine->DoCancelSendFile(login, id);
}

void TPtoPFileTransmitter::ProcessStop(TPacketReader& Body, TQuorvixClient*)
{
    const QString login = Body.ReadShortText();
    const uint32_t id = Body.ReadCardinal();
    TPtoPFileTransmitter* t = FindFile(id, login);
    // A stop for a transfer already stopped or finished raises no second event.
    if (!t || t->Stopped || t->Finished)
        return;
    t->ReleaseAll();
    t->Stopped = true;
    if (t->OnStoppedByPeer)
        t->OnStoppedByPeer(t);
}

// ---- The control link ----

TBlockingTCPClient* TPtoPFileTransmitter::GetLink()
{
    // Until the link is up, what must reach the peer goes through the server.
    if (UseOwnLink && fLink->Connected())
        return fLink.get();
    // Until the own link connects, this returns the base transmitter's link, so early frames go
    // through the server.
    return TFastStreamTransmitter::GetLink();
}

bool TPtoPFileTransmitter::ConnectToFileServer()
{
    if (!Engine)
        return false;
    TPtoPFileLists& lists = Engine->FileTransferLists();
    // The key always uses the sender's transmitter id: the receiver's OppositeID, the sender's own
    // ID, as ProcessRequest built it.
    const QString key = TPtoPFileLists::TransferKey(PeerLogin, IsReceiver ? OppositeID : ID);
    const auto found = lists.ByTransfer.constFind(key);
    if (found == lists.ByTransfer.cend())
        return false;
    const TFileServerIPPort where = *found;
    // The address is removed once taken, so it serves a single connection; false means none is
    // known yet.
    lists.ByTransfer.remove(key);
    ConnectTo(where.IP, where.Port);
    return true;
}

void TPtoPFileTransmitter::ConnectTo(const QString& Address, int Port)
{
    // A second call while connected or connecting is a no-op; an address the link rejects also
    // returns without connecting.
    if (fLink->Connected() || Connecting)
        return;
    try {
        fLink->SetServerAddress(Address);
        fLink->SetServerPort(Port);
    } catch (const std::exception&) {
        return;
    }
    Connecting = true;
    const std::weak_ptr<TFastStreamCore> weak = WeakCore();
    // Connect blocks, so it runs on a detached thread that holds the link by shared pointer; the
    // outcome is posted to the main thread and dropped if the owner is gone by then.
    std::thread([link = fLink, weak] {
        QString error;
        try {
            link->Connect(true);
        } catch (const std::exception& e) {
            error = ExceptionMessage(e);
        }
        PostToMainThread([weak, error] {
            auto* t = static_cast<TPtoPFileTransmitter*>(OwnerOf(weak.lock()));
            if (!t)
                return;
            if (!error.isNull())
                t->Fail(QStringLiteral("连接失败，错误代码：C01;") + error);
            else
                t->LinkConnected();
        });
    }).detach();
}

void TPtoPFileTransmitter::LinkConnected()
{
    if (!Engine || IsStopped())
        return;
    // The login, and the transfer the link serves, so the relay pairs the
    // two links of this transfer even when the same users run several.
    TPacketWriter w(QxCmd::LoginRequest);
    // Sends the sender's transfer id, the same one used for the address key, so both ends of one
    // transfer present the same id.
    w.WriteShortText(Engine->LoginName(), "login").WriteCardinal(IsReceiver ? OppositeID : ID);
    try {
        fLink->SendBuffer(w.Frame().constData(), w.Length());
    } catch (const std::exception&) {
        // Only the receiver starts the block stream itself once logged in.
        return;  // the disconnect reports it
    }
    if (IsReceiver)
        StartReceiving();
}

void TPtoPFileTransmitter::LinkRead()
{
    int used = 0;
    // A frame is one code byte, a two-byte little-endian length of the whole frame and the body,
    // so at least three bytes are needed. Bytes 0x05 0x0A 0x00 give a 10-byte frame whose body is
    // 10 minus HeaderLength bytes.
    while (fLinkBuffer.size() - used > 2) {
        const char* p = fLinkBuffer.constData() + used;
        const int len = int(uint8_t(p[1]) | (uint8_t(p[2]) << 8));
        // A length shorter than the header means framing is lost; everything buffered is
        // discarded.
        if (len < TPacketWriter::HeaderLength) {
            used = int(fLinkBuffer.size());  // out of step: drop what we have
            break;
        }
        // An incomplete frame stays buffered until more bytes arrive.
        if (len > fLinkBuffer.size() - used)
            break;
        const uint8_t code = uint8_t(p[0]);
        TPacketReader body(p + TPacketWriter::HeaderLength, len - TPacketWriter::HeaderLength, code);
        used += len;
        // A failing frame is logged and skipped; the frames after it are still processed.
        try {
            DispatchLinkFrame(code, body);
        } catch (const std::exception& e) {
            qWarning().noquote() << QStringLiteral("处理TCP数据时出错：") + ExceptionMessage(e);
        }
        // Stops once the transfer is stopped and the engine has let go, since nothing after that
        // can be dispatched.
        if (IsStopped() && !Engine)
            break;
    }
    // Consumed bytes are removed once, after the loop, so p stays valid while frames are parsed.
    fLinkBuffer.remove(0, used);
}

void TPtoPFileTransmitter::AdoptNegotiation(TPacketReader Body)
{
    // A channel the peer opens through this link relays through it too.
    const NegotiationHead head = PeekHead(Body);
    // Only a new negotiation gets a box, and none when the engine already has one for the same
    // login and remote box.
    if (!head.IsNew || !Engine)
        return;
    for (const auto& entry : Engine->PtoPBoxes)
        if (entry.Object->RemoteBoxId == head.Sender &&
            entry.Object->PeerLogin.compare(head.Login, Qt::CaseInsensitive) == 0)
            return;
    auto box = TQuorvixPtoPBox::Create(head.Login, Engine, false, false, fLink.get());
    box->RemoteBoxId = head.Sender;
    // Kept as a weak pointer so the destructor can destroy the boxes still alive on this link.
    fLinkBoxes.push_back(box);
}

void TPtoPFileTransmitter::DispatchLinkFrame(uint8_t Code, TPacketReader& Body)
{
    // Captured once; with no engine every frame is dropped.
    TQuorvixClient* engine = Engine;
    if (!engine)
        return;
    switch (Code) {
    case QxPeer::ConnectRequest:
        AdoptNegotiation(Body);
        TQuorvixPtoPBox::ProcessConnectRequest(Body, engine);
        break;
    case QxPeer::UDPOffer:
        AdoptNegotiation(Body);
        TQuorvixPtoPBox::ProcessUDPOffer(Body, engine);
        break;
    case QxPeer::PunchRequest:
        TQuorvixPtoPBox::ProcessPunchRequest(Body, engine);
        break;
    case QxPeer::UDPConfirm:
        TQuorvixPtoPBox::ProcessUDPConfirm(Body, engine);
        break;
    case QxCmd::PeerToPeerFileOffer:
        ProcessRequest(Body, engine);
        break;
    case QxCmd::PeerToPeerFileAnswer:
        ProcessAnswer(Body, engine);
        break;
    case QxCmd::PeerToPeerFileCancel:
        ProcessCancel(Body, engine);
        break;
    case QxCmd::PeerToPeerFileStop:
        ProcessStop(Body, engine);
        break;
    case QxCmd::FastStreamBlock:
        // Blocks that arrive on the control link are passed with the flag set, unlike those from
        // other channels.
        ProcessBlock(Body, true);
        break;
    case QxCmd::FastStreamAcknowledgement:
        ProcessBlockAck(Body);
        break;
    case QxCmd::FastStreamOffer:
        ProcessOffer(Body, engine);
        break;
    case QxCmd::FastStreamEnd:
        ProcessEnd(Body, engine);
        break;
    default:
        break;  // unknown here: skipped, the frames after it still count
    }
}

// ---- The end ----

void TPtoPFileTransmitter::ReceiveCompleted() { StopAndFree(); }

void TPtoPFileTransmitter::StopAndFree()
{
    // ReleaseAll closes the streams first, so the data file is no longer open when it is renamed.
    ReleaseAll();
    // A receiver moves when it wrote to a .DATA file or the target does not exist; otherwise it
    // wrote the target directly and finishes.
    if (IsReceiver && (!DataFile.isEmpty() || !QFile::exists(FileName))) {
        if (!Moving && !Finished)
            StartMove();
        return;
    }
    Finish();
}

void TPtoPFileTransmitter::Finish()
{
    // Finish runs once; later calls raise no second OnFinished.
    if (Finished)
        return;
    Finished = true;
    if (OnFinished)
        OnFinished(this);
}

void TPtoPFileTransmitter::StartMove()
{
    // Moving is set before the thread starts so the disconnect handler, ProcessStop paths and the
    // destructor treat the transfer as ending.
    Moving = true;
    if (OnMoving)
        OnMoving(this);
    const std::weak_ptr<TFastStreamCore> weak = WeakCore();
    std::thread([weak, data = DataFile, resume = ResumeFile, target = FileName] {
        // A failed move keeps the data and the resume record: nothing is lost.
        const bool moved = !data.isEmpty() && QFile::rename(data, target);
        if (moved && !resume.isEmpty())
            QFile::remove(resume);
        PostToMainThread([weak, moved, target] {
            auto* t = static_cast<TPtoPFileTransmitter*>(OwnerOf(weak.lock()));
            if (!t)
                return;
            // Cleared on both outcomes; on failure the error names the target and the retained
            // data path, and the transfer is not finished.
            t->Moving = false;
            if (moved) {
                t->Finish();
            } else if (t->OnError) {
                t->OnError(t, QStringLiteral("未能将接收的文件移动到：") + target + QStringLiteral("，数据已保留在：") +
                                  t->DataFile);
            }
        });
    }).detach();
}
