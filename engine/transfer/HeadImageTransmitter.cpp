/*
 * Sends the user's own head image and receives others' images through the server, naming each
 * received image by its MD5 hex and type extension. The sender validates the file and sends the
 * offer from Create. The peer's answer reaches ProcessAnswer, which fails the waiting sender or
 * accepts it by its ID. A receiver is made by ProcessOffer and writes into a part file;
 * FinishReceived, a base-class override, checks the MD5 before giving that file its final name.
 * LocalFileName, used on both the offer and the finish path, deletes a same-named file whose
 * contents do not match.
 */
#include "HeadImageTransmitter.h"

#include "engine/crypto/Md5.h"
#include "engine/net/BlockingTCPClient.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/transfer/ReceivedFileNames.h"

#include <QFileInfo>

namespace {

// Indexed by FileType, which LocalFileName bounds to 0..2 before using it.
const char* const kExtensions[] = {".JPG", ".GIF", ".BMP"};

}  // namespace

THeadImageTransmitter::THeadImageTransmitter(TBlockingTCPClient* client, bool isReceiver, std::unique_ptr<QFile> stream,
                                             int64_t size, int32_t oppositeID)
    : TResponsionStreamTransmitter(isReceiver, std::move(stream), size, oppositeID)
{
    Client = client;
}

void THeadImageTransmitter::SendPacket(const QByteArray& frame) { Client->SendBuffer(frame.constData(), int(frame.size())); }

void THeadImageTransmitter::DoCompleted()
{
    if (OnCompleted)
        OnCompleted(this);
}

QString THeadImageTransmitter::LocalFileName(const QString& Folder, const QString& HashValue, uint8_t FileType)
{
    if (FileType > 2)
        return QString();
    const QString name = Folder + HashValue + QLatin1String(kExtensions[FileType]);
    // Deleting a mismatched file here lets callers read the name's existence as the picture being
    // present; a file whose MD5 matches is left alone.
    if (QFileInfo::exists(name) && Md5HexOfFile(name).compare(HashValue, Qt::CaseInsensitive) != 0)
        QFile::remove(name);
    return name;
}

std::shared_ptr<THeadImageTransmitter> THeadImageTransmitter::Create(TBlockingTCPClient* Client,
                                                                     const QString& LoginName,
                                                                     const QString& SourceFile)
{
    // Matching is case-insensitive through toUpper. ".jpeg" also maps to type 0, so the receiver
    // stores it under ".JPG".
    const QString ext = QLatin1Char('.') + QFileInfo(SourceFile).suffix().toUpper();
    uint8_t type;
    if (ext == QLatin1String(".BMP"))
        type = 2;
    else if (ext == QLatin1String(".GIF"))
        type = 1;
    else if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG"))
        type = 0;
    else
        throw EQuorvixException(QStringLiteral("头像仅支持 BMP/GIF/JPG 格式的文件"));
    auto file = std::make_unique<QFile>(SourceFile);
    if (!file->open(QIODevice::ReadOnly))
        throw EQuorvixException(QStringLiteral("无法打开文件 %1：%2").arg(SourceFile, file->errorString()));
    // A file of exactly 51200 bytes passes; one of 51201 bytes fails.
    if (file->size() > MaxImageSize)
        throw EQuorvixException(QStringLiteral("图片大小不允许超过50K"));
    // The hex digest becomes its 16 raw bytes for the offer. Any other length means the MD5 could
    // not be computed, so the upload stops here.
    const QByteArray digest = QByteArray::fromHex(Md5HexOfFile(SourceFile).toLatin1());
    if (digest.size() != 16)
        throw EQuorvixException(QStringLiteral("无法读取文件 %1").arg(SourceFile));
    auto t = std::make_shared<THeadImageTransmitter>(Client, false, std::move(file), 0, 0);
    t->FileName = LoginName;
    t->FileType = type;
    t->HashValue = QString::fromLatin1(digest.toHex());
    // Register comes before the frame is built so that t->ID can go into the offer. If building or
    // sending throws, Free drops the transmitter before the exception goes on.
    t->Register();
    try {
        t->SendFrame(TPacketWriter(QxCmd::HeadImageOffer)
                         .WriteBytes(digest, "digest")
                         .WriteByte(type, "file type")
                         .WriteInt64(t->Size, "size")
                         .WriteInteger(t->ID, "sender id")
                         .WriteShortText(LoginName, "login"));
    } catch (...) {
        t->Free();
        throw;
    }
    return t;
}

std::shared_ptr<THeadImageTransmitter>
THeadImageTransmitter::ProcessOffer(TBlockingTCPClient* Client, const QString& Folder, TPacketReader& body,
                                    std::function<void(THeadImageTransmitter*)> CompletedHandler)
{
    // The field order must match the offer Create writes: 16 digest bytes, type, size, sender ID,
    // login.
    const QByteArray digest = body.ReadBytes(16);
    const uint8_t type = body.ReadByte();
    const int64_t size = body.ReadInt64();
    const int32_t senderID = body.ReadInteger();
    const QString login = body.ReadShortText();
    // toHex yields lower-case hex, the form HashValue keeps and the local name uses.
    const QString hash = QString::fromLatin1(digest.toHex());
    const QString local = LocalFileName(Folder, hash, type);
    // An unknown type gives an empty name and a negative size is invalid; both throw instead of
    // answering.
    if (local.isEmpty() || size < 0)
        throw EQuorvixException(QStringLiteral("无法接收头像：类型 %1，大小 %2").arg(type).arg(size));
    // Nothing is answered to the server in this case.
    if (QFileInfo::exists(local))
        return nullptr;  // already here with the right contents
    // Data goes to a separate part file, so an unfinished or corrupt transfer never occupies the
    // hash-named file.
    const QString part = local + ReceivedFileNames::PartSuffix;
    auto file = std::make_unique<QFile>(part);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EQuorvixException(QStringLiteral("无法创建文件 %1：%2").arg(part, file->errorString()));
    auto t = std::make_shared<THeadImageTransmitter>(Client, true, std::move(file), size, senderID);
    t->FileName = login;
    t->FileType = type;
    t->HashValue = hash;
    t->Folder = Folder;
    t->fPartFileName = part;
    t->OnCompleted = std::move(CompletedHandler);
    t->Register();
    // The answer echoes the sender's ID along with this receiver's new ID, which the sender's
    // ProcessAnswer passes to AcceptOffer.
    t->SendFrame(TPacketWriter(QxCmd::HeadImageAnswer)
                     .WriteInteger(senderID, "sender id")
                     .WriteByte(1, "accepted")
                     .WriteInteger(t->ID, "receiver id"));
    return t;
}

bool THeadImageTransmitter::FinishReceived(QString& reason)
{
    // The name promises the contents: a picture that does not match its
    // hash never takes it.
    if (Md5HexOfFile(fPartFileName).compare(HashValue, Qt::CaseInsensitive) != 0) {
        QFile::remove(fPartFileName);
        reason = QStringLiteral("收到的头像与其摘要不符");
        return false;
    }
    // LocalFileName is called again so that a mismatched file that appeared at the final name in
    // the meantime is deleted before the check.
    const QString local = LocalFileName(Folder, HashValue, FileType);
    if (QFileInfo::exists(local)) {
        QFile::remove(fPartFileName);  // the same picture arrived meanwhile
        return true;
    }
    // The existence check above comes first because QFile::rename does not overwrite an existing
    // file.
    if (!QFile::rename(fPartFileName, local)) {
        reason = QStringLiteral("无法保存头像 %1").arg(local);
        return false;
    }
    return true;
}

void THeadImageTransmitter::ProcessAnswer(TPacketReader& body)
{
    const int32_t senderID = body.ReadInteger();
    const uint8_t accepted = body.ReadByte();
    // A refusal carries an optional reason as the rest of the body, in place of a receiver ID.
    if (accepted != 1) {
        const QString reason = body.ReadTextToEnd();
        // dynamic_pointer_cast gives null when the ID is unknown or belongs to another kind of
        // transmitter, and the refusal is then dropped.
        if (const auto t = std::dynamic_pointer_cast<THeadImageTransmitter>(FindByID(senderID)))
            t->Fail(reason.isEmpty() ? QStringLiteral("服务器拒绝了头像") : reason);
        return;
    }
    const int32_t receiverID = body.ReadInteger();
    AcceptOffer<THeadImageTransmitter>(senderID, receiverID);
}
