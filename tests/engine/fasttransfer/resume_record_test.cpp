#include "FastTransferFixture.h"

#include "engine/p2p/PeerPacketCodes.h"

#include <QtEndian>

namespace {

int64_t ReadRecord(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() != 8)
        return -1;
    return qFromLittleEndian<qint64>(f.read(8).constData());
}

// True when the first n bytes of both files are equal and both hold them.
bool SamePrefix(const QString& a, const QString& b, int64_t n)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    const QByteArray x = fa.read(n), y = fb.read(n);
    return x.size() == n && x == y;
}

}  // namespace

// The resume record is rewritten only now and then, yet it never claims bytes
// the data file does not hold, and when the receiving engine goes it holds
// exactly the written length.
TEST_F(FastTransferTest, ResumeRecordNeverRunsAheadAndEndsExact)
{
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    const QString source = MakeFile(QStringLiteral("record.bin"), 300000);
    const QString save = Folder(QStringLiteral("save"));
    fRelayServer->SetDropPercent(QxPeer::FastStreamBlock, 50);
    auto* r = Offer(*a, *b, source).second;
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, Folder(QStringLiteral("bob")) + QStringLiteral("record.bin"), true, save));
    ASSERT_TRUE(qxtest::WaitFor([&] { return r->T->WrittenBytes() > 30000; }));
    // While it runs: whatever the record says is on disk already.
    const int64_t during = ReadRecord(r->T->ResumeFile);
    ASSERT_GE(during, 0);
    EXPECT_TRUE(SamePrefix(r->T->DataFile, source, during));

    fClients.pop_back();  // Bob's engine goes midway
    ASSERT_FALSE(r->Error.isEmpty());
    const int64_t written = r->T->WrittenBytes();
    EXPECT_GT(written, 30000);
    EXPECT_LT(written, 300000);
    EXPECT_EQ(ReadRecord(r->T->ResumeFile), written);
    EXPECT_TRUE(SamePrefix(r->T->DataFile, source, written));
}

// A file of several megabytes over TCP: blocks are written in runs, the
// digest is taken from memory, and the record follows by size.
TEST_F(FastTransferTest, LargeFileOverTCPArrivesIdentical)
{
    const auto ab = Pair(Mode::TCP);
    auto a = ab.first;
    auto b = ab.second;
    const QString source = MakeFile(QStringLiteral("large.bin"), 9 * 1024 * 1024 + 333);
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("large.bin");
    const auto sr = Offer(*a, *b, source);
    auto s = sr.first;
    auto r = sr.second;
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, true, Folder(QStringLiteral("save"))));
    ASSERT_TRUE(qxtest::WaitFor([&] { return (s->Finished && r->Finished) || !r->Error.isEmpty(); }, 30000))
        << s->Error.toStdString() << " / " << r->Error.toStdString();
    EXPECT_TRUE(r->Error.isEmpty()) << r->Error.toStdString();
    EXPECT_EQ(r->T->BlockSize, 4096);
    EXPECT_EQ(Md5(target), Md5(source));
}
