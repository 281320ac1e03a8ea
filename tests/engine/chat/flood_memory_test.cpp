// What a hostile server or peer can make the engine keep is bounded: 100,000
// frames of each kind that creates a record, from logins the user does not
// know, go through the engine's own dispatcher, and its lists and its
// resident memory stay under fixed limits.
#include "ChatFixture.h"

#include "engine/p2p/PeerPacketCodes.h"
#include "engine/protocol/CommandCodes.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/transfer/fast/PtoPFileLists.h"
#include "platform/DayTime.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <unistd.h>

namespace {

constexpr int kFrames = 100000;
// Resident growth allowed for all four floods together; the records each
// would keep unbounded come to several hundred megabytes.
constexpr qint64 kResidentBound = 96ll * 1024 * 1024;

// AddressSanitizer keeps freed memory in quarantine and maps shadow memory:
// resident size says nothing there, the list bounds still do.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMeaningful = false;
#else
constexpr bool kResidentMeaningful = true;
#endif
#else
constexpr bool kResidentMeaningful = true;
#endif

qint64 ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// A new channel asked for by a peer, with no port to try.
QByteArray ConnectRequest(const QString& from, uint32_t senderBox, bool userBox)
{
    TPacketWriter w(QxCmd::PeerLinkNegotiation31);
    w.WriteShortText(from, "login").WriteCardinal(senderBox).WriteFlag(true);
    w.WriteShortText(QStringLiteral("127.0.0.1"), "addresses").WriteByte(0).WriteFlag(userBox);
    return w.Frame();
}

QByteArray FileServerAddress(const QString& from)
{
    TPacketWriter w(QxCmd::SendFileRequestReply);
    w.WriteShortText(QStringLiteral("127.0.0.1"), "ip").WriteWord(9, "port");
    w.WriteShortText(from, "login a").WriteShortText(QStringLiteral("alice"), "login b");
    return w.Frame();
}

QByteArray FileOffer(const QString& from, uint32_t id)
{
    TPacketWriter w(QxCmd::PeerToPeerFileOffer);
    w.WriteShortText(from, "login").WriteByte(0, "kind").WriteCardinal(id).WriteInt64(1000, "size");
    w.WriteBytes(QByteArray(16, '\x11'), "hash").WriteLongText(QStringLiteral("a.txt"), "name");
    w.WriteShortText(QStringLiteral("10001"), "e").WriteShortText(QStringLiteral("0A0A"), "n");
    return w.Frame();
}

QByteArray ChatMessage(const QString& from, uint32_t id)
{
    TPacketWriter w(QxCmd::ChatMessage);
    w.WriteShortText(from, "sender").WriteShortText(from, "claim").WriteCardinal(id).WriteTime(NowDays());
    w.WriteShortText(QString(), "font").WriteLongText(QStringLiteral("hi"), "text");
    return w.Frame();
}

}  // namespace

TEST_F(ChatTest, FloodsFromUnknownLoginsStayBounded)
{
    // The stand-in would print each of the 400,000 frames it is sent back.
    QLoggingCategory::setFilterRules(QStringLiteral("qx.standin.debug=false"));
    TQuorvixClient& a = NewClient();
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    int offers = 0, messages = 0;
    a.OnGettedSendFileRequest = [&](QObject*, const std::shared_ptr<TSendFileRequestInfo>&) { ++offers; };
    a.OnReceivedMessage = [&](QObject*, const std::shared_ptr<TQuorvixMessage>&) { ++messages; };
    const qint64 before = ResidentBytes();
    ASSERT_GT(before, 0);

    // Frames are fed in batches with the event loop turning between them,
    // as they would come off the connection.
    const auto flood = [&](const std::function<QByteArray(int)>& frame) {
        QByteArray batch;
        for (int i = 0; i < kFrames; ++i) {
            batch += frame(i);
            if (batch.size() > 64 * 1024 || i + 1 == kFrames) {
                a.Dispatcher().Feed(batch.constData(), int(batch.size()));
                batch.clear();
                QCoreApplication::processEvents();
            }
        }
    };
    // Ever new channels asked for by a contact and by an unknown login, and
    // one each by many unknown logins.
    flood([](int i) { return ConnectRequest(QStringLiteral("bob"), uint32_t(i + 1), false); });
    flood([](int i) { return ConnectRequest(QStringLiteral("mallory"), uint32_t(i + 1), false); });
    flood([](int i) { return ConnectRequest(QStringLiteral("u%1").arg(i), 1, true); });
    // File offers, each after the file server's address for its sender.
    flood([](int i) {
        const QString from = QStringLiteral("f%1").arg(i);
        return FileServerAddress(from) + FileOffer(from, uint32_t(i + 1));
    });
    flood([](int i) { return ChatMessage(QStringLiteral("m%1").arg(i), uint32_t(i + 1)); });
    QCoreApplication::processEvents();

    EXPECT_EQ(offers, kFrames);  // every offer is shown; none is kept by the engine
    EXPECT_EQ(messages, kFrames);
    int fromBob = 0;
    for (const auto& entry : a.PtoPBoxes) {
        EXPECT_EQ(entry.Object->PeerLogin, QStringLiteral("bob")) << "a channel opened by an unknown login";
        fromBob += entry.Object->PeerLogin == QStringLiteral("bob") ? 1 : 0;
    }
    EXPECT_GT(fromBob, 0);  // a contact still gets its channels
    EXPECT_LE(fromBob, TQuorvixPtoPBox::MaxChannelsPerPeer);
    EXPECT_LE(a.Model().OtherUsers.Count(), TContactModel::MaxOtherUsers);
    EXPECT_EQ(a.Model().Strangers.Count(), 0);
    EXPECT_LE(a.FileTransferLists().Latest.size(), TPtoPFileLists::MaxEntries);
    EXPECT_LE(a.FileTransferLists().ByTransfer.size(), TPtoPFileLists::MaxEntries);
    EXPECT_LE(a.ReceivedMessages.Count(), FastTiming().ReceivedMessagesLimit);
    const qint64 grown = ResidentBytes() - before;
    RecordProperty("resident_growth_kib", int(grown / 1024));
    if (kResidentMeaningful) {
        EXPECT_LT(grown, kResidentBound) << "resident memory grew by " << grown / 1024 / 1024 << " MiB";
    }
}
