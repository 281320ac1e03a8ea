// Frames that reach live file transfers: the byte stream of an offline-file
// link (download offers, upload acceptances, relayed chunks and their
// acknowledgements) and the fast-stream packets (blocks, acknowledgements,
// offers and ends) into a receiving and a sending transmitter of a logged-in
// engine. The identifiers of the live transmitters are not known when the
// seeds are written: seeds carry placeholders that each run swaps for the live
// ones, so mutations keep reaching the transfers and not only the look-ups.
#include "FuzzWorld.h"

#include "engine/net/BlockingTCPClient.h"
#include "engine/p2p/PeerPacketCodes.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/transfer/LeaveFileTransmitter.h"
#include "engine/transfer/QXLeaveFileTcp.h"
#include "engine/transfer/fast/FastStreamTransmitter.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

enum Path : uint8_t { kOfflineLink, kBlockUDP, kBlockTCP, kBlockAck, kStreamOffer, kStreamEnd, kPaths };

constexpr uint32_t kUploadPlaceholder = 0x5EED0A01;
constexpr uint32_t kReceiverPlaceholder = 0x5EED0A02;
constexpr uint32_t kSenderPlaceholder = 0x5EED0A03;
constexpr int64_t kFileSize = 3000;  // seven relay blocks, three chunks

// Lets the target see whether a fast stream has stopped.
class TWatchedStream : public TFastStreamTransmitter {
public:
    using TFastStreamTransmitter::TFastStreamTransmitter;
    bool Stopped() const { return IsStopped(); }
};

qxfuzz::World* TheWorld = nullptr;
TQuorvixClient* Alice = nullptr;
QTcpServer* Sink = nullptr;  // the offline-file server's end: reads and drops
TQXLeaveFileTcp* Link = nullptr;
// Like the engine, these live until the process ends: the engine's
// registries are gone by the time static objects would be destroyed.
struct TLive {
    std::shared_ptr<TLeaveFileTransmitter> Upload;
    std::unique_ptr<TWatchedStream> Receiver;
    std::unique_ptr<TWatchedStream> Sender;
};
TLive& Live = *new TLive;
auto& Upload = Live.Upload;
auto& Receiver = Live.Receiver;
auto& Sender = Live.Sender;
QString Folder;

QByteArray Cardinal(uint32_t v)
{
    TPacketWriter w(0);
    w.WriteCardinal(v);
    return w.Frame().mid(TPacketWriter::HeaderLength);
}

QByteArray Body(const TPacketWriter& w) { return w.Frame().mid(TPacketWriter::HeaderLength); }

QByteArray Content()
{
    QByteArray bytes(int(kFileSize), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

QString WriteSource(const QString& name)
{
    const QString path = Folder + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Content()) != kFileSize)
        qxfuzz::Fail("cannot write the source file");
    return path;
}

void Swap(QByteArray& bytes, uint32_t placeholder, uint32_t id)
{
    bytes.replace(Cardinal(placeholder), Cardinal(id));
}

// Seeds: a download offer followed by its chunks, an upload's acceptance and
// acknowledgements, and the fast-stream packets each side receives.
void WriteSeeds(const QString& folder)
{
    const QByteArray content = Content();
    int n = 0;
    const auto seed = [&](Path p, const QByteArray& bytes) {
        qxfuzz::WriteSeed(folder, QStringLiteral("seed-%1").arg(n++), QByteArray(1, char(p)) + bytes);
    };
    QByteArray download = TPacketWriter(QxCmd::OfflineFileOffer)
                              .WriteShortText(QStringLiteral("bob"), "login")
                              .WriteShortText(QStringLiteral("报告.txt"), "name")
                              .WriteInt64(kFileSize, "size")
                              .WriteInteger(41, "sender id")
                              .WriteInteger(9, "file id")
                              .Frame();
    for (int64_t at = 0; at < kFileSize; at += TResponsionStreamTransmitter::ChunkSize) {
        const int len = int(std::min<int64_t>(kFileSize - at, TResponsionStreamTransmitter::ChunkSize));
        download += TPacketWriter(QxCmd::RelayedChunk)
                        .WriteInteger(41, "sender id")
                        .WriteInt64(at, "offset")
                        .WriteSmallInt(int16_t(len), "length")
                        .WriteBytes(content.mid(at, len), "data")
                        .Frame();
    }
    seed(kOfflineLink, download);
    QByteArray upload = TPacketWriter(QxCmd::OfflineFileAcceptance)
                            .WriteCardinal(kUploadPlaceholder, "sender id")
                            .WriteInteger(52, "receiver id")
                            .Frame();
    for (int64_t at = 0; at <= kFileSize; at += TResponsionStreamTransmitter::ChunkSize)
        upload += TPacketWriter(QxCmd::RelayedChunkAcknowledgement)
                      .WriteInteger(52, "receiver id")
                      .WriteInt64(std::min(at, kFileSize), "offset")
                      .Frame();
    seed(kOfflineLink, upload);

    const int block = TFastStreamTransmitter::RelayBlockSize;
    for (int i = 0; i * block < kFileSize; i += 3) {
        const QByteArray data = content.mid(i * block, block);
        TPacketWriter w(QxPeer::FastStreamBlock);
        w.WriteShortText(QStringLiteral("bob"), "login").WriteCardinal(kReceiverPlaceholder).WriteCardinal(uint32_t(i));
        w.WriteBytes(data, "data");
        seed(kBlockTCP, Body(w));
        w.WriteBytes(QCryptographicHash::hash(data, QCryptographicHash::Md5), "digest");
        seed(kBlockUDP, Body(w));
    }
    seed(kStreamOffer, Body(TPacketWriter(QxCmd::FastStreamOffer)
                                .WriteShortText(QStringLiteral("bob"), "login")
                                .WriteCardinal(kSenderPlaceholder)
                                .WriteCardinal(0, "box id")
                                .WriteWord(TFastStreamTransmitter::RelayBlockSize, "block size")
                                .WriteInt64(0, "resume offset")));
    for (uint32_t i : {0u, 1u, 6u, 7u})
        seed(kBlockAck, Body(TPacketWriter(QxPeer::FastStreamAck)
                                 .WriteShortText(QStringLiteral("bob"), "login")
                                 .WriteCardinal(kSenderPlaceholder)
                                 .WriteCardinal(i)));
    for (uint32_t id : {kReceiverPlaceholder, kSenderPlaceholder})
        seed(kStreamEnd, Body(TPacketWriter(QxCmd::FastStreamEnd)
                                  .WriteShortText(QStringLiteral("bob"), "login")
                                  .WriteCardinal(id)
                                  .WriteBytes(QCryptographicHash::hash(content, QCryptographicHash::Md5), "digest")));
}

// A fresh offline-file link with one upload on it: a link's reader keeps a
// partial frame and stops at a broken one, so no input may inherit another's.
void NewLink()
{
    Upload.reset();
    delete Link;
    Link = new TQXLeaveFileTcp(QStringLiteral("127.0.0.1"), Alice, 0, Sink->serverPort());
    bool up = false;
    Link->OnConnected = [&up] { up = true; };
    Link->Connect();
    if (!WaitUntil([&up] { return up; }, 10000))
        qxfuzz::Fail("the offline-file link does not connect");
    Link->OnConnected = nullptr;
    Upload = Link->StartUpload(WriteSource(QStringLiteral("up.bin")), QStringLiteral("bob"));
}

// Puts back the fast streams the last input stopped.
void Refresh()
{
    if (!Receiver || Receiver->Stopped()) {
        Receiver.reset();
        auto target = std::make_unique<QFile>(Folder + QStringLiteral("/fast-in.bin"));
        if (!target->open(QIODevice::ReadWrite | QIODevice::Truncate))
            qxfuzz::Fail("cannot create the fast-stream target");
        Receiver = std::make_unique<TWatchedStream>(QStringLiteral("bob"), Alice, true, std::move(target), kFileSize,
                                                    77, nullptr);
        Receiver->StartReceiving();
        if (!WaitUntil([] { return Receiver->BlockCount > 0 || Receiver->Stopped(); }, 10000))
            qxfuzz::Fail("the fast-stream receiver never got ready");
    }
    if (!Sender || Sender->Stopped()) {
        Sender.reset();
        auto source = std::make_unique<QFile>(WriteSource(QStringLiteral("fast-out.bin")));
        if (!source->open(QIODevice::ReadOnly))
            qxfuzz::Fail("cannot open the fast-stream source");
        Sender = std::make_unique<TWatchedStream>(QStringLiteral("bob"), Alice, false, std::move(source), 0, 0, nullptr);
    }
}

void Check()
{
    for (const auto& t : TResponsionStreamTransmitter::LiveOn(&Link->Client()))
        if (t->Transferred() < 0 || t->Transferred() > t->Size)
            qxfuzz::Fail("a chunk stream counts bytes outside its file");
    for (const TWatchedStream* t : {Receiver.get(), Sender.get()})
        if (t->Transferred() < 0 || t->Transferred() > t->Size)
            qxfuzz::Fail("a fast stream counts bytes outside its file");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qxfuzz::StartQt<QGuiApplication>(*argv);
    qxfuzz::WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Timing t;
    t.FastStreamLinkWaitSteps = 0;
    t.FastStreamLinkWaitStep = 5;
    TheWorld = new qxfuzz::World;
    Folder = TheWorld->Temp.path();
    Alice = qxfuzz::World::KeepUntilExit(TheWorld->NewClient(t));
    if (!qxfuzz::World::LogIn(*Alice, QStringLiteral("alice")))
        qxfuzz::Fail("alice cannot log in");
    Alice->OnGettedLeaveFileRequest = [](QObject*, const QString&, const std::shared_ptr<TLeaveFileTransmitter>& t, int) {
        t->FileName = Folder + QStringLiteral("/download.bin");
        t->AcceptFile();
    };
    Sink = new QTcpServer;
    if (!Sink->listen(QHostAddress::LocalHost))
        qxfuzz::Fail("the sink does not listen");
    QObject::connect(Sink, &QTcpServer::newConnection, [] {
        while (QTcpSocket* s = Sink->nextPendingConnection())
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
    });
    NewLink();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Path path = Path(data[0] % kPaths);
    if (path == kOfflineLink)
        NewLink();
    Refresh();
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    Swap(bytes, kUploadPlaceholder, uint32_t(Upload->ID));
    Swap(bytes, kReceiverPlaceholder, Receiver->ID);
    Swap(bytes, kSenderPlaceholder, Sender->ID);
    // The engine's own handlers catch what a peer's packet breaks; anything
    // escaping them is what the link's reader would see.
    try {
        TPacketReader body(bytes, 0);
        switch (path) {
        case kOfflineLink:
            Link->Feed(bytes);
            break;
        case kBlockUDP:
        case kBlockTCP:
            TFastStreamTransmitter::ProcessBlock(body, path == kBlockTCP);
            break;
        case kBlockAck:
            TFastStreamTransmitter::ProcessBlockAck(body);
            break;
        case kStreamOffer:
            TFastStreamTransmitter::ProcessOffer(body, Alice);
            break;
        default:
            TFastStreamTransmitter::ProcessEnd(body, Alice);
            break;
        }
    } catch (const std::exception&) {
    }
    QCoreApplication::processEvents();
    Check();
    return 0;
}
