#include "FastTransferFixture.h"

#include "engine/p2p/PeerPacketCodes.h"
#include "engine/transfer/fast/PtoPFileLists.h"
#include "engine/protocol/CommandCodes.h"

namespace {

using Mode = FastTransferTest::Mode;

class FileTransferModeTest : public FastTransferTest, public ::testing::WithParamInterface<Mode> {};

std::string ModeName(const ::testing::TestParamInfo<Mode>& info)
{
    static const char* const names[] = {"Relay", "TCP", "UDP"};
    return names[int(info.param)];
}

}  // namespace

// A file goes from Alice to Bob over the link the mode gives, resumable on
// Bob's side; both report the end, the file is identical, and the blocks
// travelled where the mode says.
TEST_P(FileTransferModeTest, FileArrivesIdentical)
{
    const auto ab = Pair(GetParam());
    auto a = ab.first;
    auto b = ab.second;
    const QString source = MakeFile(QStringLiteral("data.bin"), 300 * 1024 + 17);
    const auto sr = Offer(*a, *b, source);
    auto s = sr.first;
    auto r = sr.second;
    EXPECT_EQ(r->Info->FileSize, 300 * 1024 + 17);
    EXPECT_EQ(r->Info->FileName, QStringLiteral("data.bin"));
    EXPECT_EQ(r->Info->HashValue, s->T->HashValue);
    EXPECT_TRUE(r->Info->ThumbnailFile.isEmpty());
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("data.bin");
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, true, Folder(QStringLiteral("bob/save"))));
    ASSERT_TRUE(qxtest::WaitFor([&] { return s->Accepted; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return (s->Finished && r->Finished) || !s->Error.isEmpty() || !r->Error.isEmpty(); },
                                20000))
        << s->Error.toStdString() << " / " << r->Error.toStdString();
    EXPECT_TRUE(r->Moving);
    EXPECT_EQ(Md5(target), Md5(source));
    // The data file was moved into place and its resume record removed.
    EXPECT_FALSE(QFile::exists(r->T->DataFile));
    EXPECT_FALSE(QFile::exists(r->T->ResumeFile));
    EXPECT_EQ(r->T->BlockSize, GetParam() == Mode::TCP ? 4096 : 480);
    const int relayed = fRelayServer->Forwarded(QxPeer::FastStreamBlock) + fChat->Relay().Seen(QxPeer::FastStreamBlock);
    if (GetParam() == Mode::Relay)
        EXPECT_GE(relayed, 641);
    else
        EXPECT_EQ(relayed, 0);
}

INSTANTIATE_TEST_SUITE_P(AllLinks, FileTransferModeTest, ::testing::Values(Mode::Relay, Mode::TCP, Mode::UDP),
                         ModeName);

// A sender that sends only the transfer's own packets (no whole-file MD5 and
// no notice of one): the receiver completes as soon as the last block is on
// disk and sends the end packet, which stops the sender.
TEST_P(FileTransferModeTest, SenderWithoutWholeFileDigestCompletes)
{
    const auto ab = Pair(GetParam());
    auto a = ab.first;
    auto b = ab.second;
    a->FileTransferLists().SendDigests = false;
    const QString source = MakeFile(QStringLiteral("plain.bin"), 200 * 1024 + 5);
    const auto sr = Offer(*a, *b, source);
    auto s = sr.first;
    auto r = sr.second;
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("plain.bin");
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, true, Folder(QStringLiteral("bob/save"))));
    ASSERT_TRUE(qxtest::WaitFor([&] { return (s->Finished && r->Finished) || !s->Error.isEmpty() || !r->Error.isEmpty(); },
                                20000))
        << s->Error.toStdString() << " / " << r->Error.toStdString();
    EXPECT_TRUE(r->Finished) << r->Error.toStdString();
    EXPECT_TRUE(s->Finished) << s->Error.toStdString();
    EXPECT_FALSE(r->T->WholeFileDigest);
    EXPECT_EQ(Md5(target), Md5(source));
    // One end packet crossed, the receiver's: the sender sent none.
    EXPECT_EQ(fRelayServer->Forwarded(QxCmd::FastStreamEnd) + fChat->Relay().Seen(QxCmd::FastStreamEnd), 1);
}

// A receiver without resume writes straight into the file: a longer old file
// there loses its tail.
TEST_F(FastTransferTest, ReceiverWithoutResumeTruncatesOldFile)
{
    const auto ab = Pair(Mode::TCP);
    auto a = ab.first;
    auto b = ab.second;
    const QString source = MakeFile(QStringLiteral("short.bin"), 10000);
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("short.bin");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(50000, 'x'));
    }
    const auto sr = Offer(*a, *b, source);
    auto s = sr.first;
    auto r = sr.second;
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, false, QString()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return s->Finished && r->Finished; })) << r->Error.toStdString();
    EXPECT_FALSE(r->Moving);
    EXPECT_EQ(QFileInfo(target).size(), 10000);
    EXPECT_EQ(Md5(target), Md5(source));
}

// An empty file ends at once on both sides.
TEST_F(FastTransferTest, EmptyFile)
{
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    const QString source = MakeFile(QStringLiteral("empty.bin"), 0);
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("empty.bin");
    const auto sr = Offer(*a, *b, source);
    auto s = sr.first;
    auto r = sr.second;
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, false, QString()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return s->Finished && r->Finished; }));
    EXPECT_EQ(QFileInfo(target).size(), 0);
    EXPECT_EQ(fRelayServer->Forwarded(QxPeer::FastStreamBlock), 0);
}

TEST_F(FastTransferTest, RefusalReachesTheSender)
{
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    const auto sr = Offer(*a, *b, MakeFile(QStringLiteral("no.bin"), 1000));
    auto s = sr.first;
    auto r = sr.second;
    const auto& i = *r->Info;
    EXPECT_FALSE(TPtoPFileTransmitter::AnswerRequest(false, QString(), i.Kind, i.LoginName, b, QString(), i.FileSize,
                                                     i.OppositeID, i.HashValue, i.PublicExponent, i.Modulus, false));
    ASSERT_TRUE(qxtest::WaitFor([&] { return s->Refused; }));
    EXPECT_FALSE(s->Accepted);
    EXPECT_FALSE(s->Finished);
}

// Freeing a sender that got no answer cancels its request at the receiver.
TEST_F(FastTransferTest, SenderCancels)
{
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    QString cancelLogin;
    uint32_t cancelId = 0;
    b->OnCancelSendFile = [&](QObject*, const QString& login, uint32_t id) {
        cancelLogin = login;
        cancelId = id;
    };
    const auto sr = Offer(*a, *b, MakeFile(QStringLiteral("c.bin"), 1000));
    auto s = sr.first;
    auto r = sr.second;
    const uint32_t id = s->T->ID;
    s->T.reset();
    ASSERT_TRUE(qxtest::WaitFor([&] { return cancelId != 0; }));
    EXPECT_EQ(cancelId, id);
    EXPECT_EQ(cancelId, r->Info->OppositeID);
    EXPECT_EQ(cancelLogin, QStringLiteral("alice"));
}

// Bob stops midway: Alice hears it, nothing reports success.
TEST_F(FastTransferTest, ReceiverStopsMidway)
{
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    // Blocks beyond the first few never arrive, so the transfer is still running.
    fRelayServer->SetDropPercent(QxPeer::FastStreamBlock, 100);
    const auto sr = Offer(*a, *b, MakeFile(QStringLiteral("stop.bin"), 100000));
    auto s = sr.first;
    auto r = sr.second;
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, Folder(QStringLiteral("bob")) + QStringLiteral("stop.bin"), true,
                                   Folder(QStringLiteral("save"))));
    ASSERT_TRUE(qxtest::WaitFor([&] { return s->T->Sending(); }));
    r->T->StopTransmit();
    ASSERT_TRUE(qxtest::WaitFor([&] { return s->StoppedByPeer; }));
    EXPECT_FALSE(s->Finished);
    EXPECT_FALSE(r->Finished);
    EXPECT_FALSE(s->T->Sending());
}

// Two transfers from Alice to Bob at once each pair with their own link.
TEST_F(FastTransferTest, TwoConcurrentTransfers)
{
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    const QString one = MakeFile(QStringLiteral("one.bin"), 70000);
    const QString two = MakeFile(QStringLiteral("two.bin"), 90000);
    const auto s1r1 = Offer(*a, *b, one);
    auto s1 = s1r1.first;
    auto r1 = s1r1.second;
    const auto s2r2 = Offer(*a, *b, two);
    auto s2 = s2r2.first;
    auto r2 = s2r2.second;
    const QString save = Folder(QStringLiteral("save"));
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r1, Folder(QStringLiteral("bob")) + QStringLiteral("one.bin"), true, save));
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r2, Folder(QStringLiteral("bob")) + QStringLiteral("two.bin"), true, save));
    ASSERT_TRUE(qxtest::WaitFor([&] { return s1->Finished && r1->Finished && s2->Finished && r2->Finished; }, 20000))
        << r1->Error.toStdString() << " / " << r2->Error.toStdString();
    EXPECT_EQ(Md5(Folder(QStringLiteral("bob")) + QStringLiteral("one.bin")), Md5(one));
    EXPECT_EQ(Md5(Folder(QStringLiteral("bob")) + QStringLiteral("two.bin")), Md5(two));
}

// The same file to the same contact twice is refused; to another contact not.
TEST_F(FastTransferTest, SameTaskTwiceIsRefused)
{
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    const QString file = MakeFile(QStringLiteral("twice.bin"), 1000);
    Offer(*a, *b, file);
    try {
        a->SendFile(false, QString(), QStringLiteral("BOB"), file, 0);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral("已存在一个相同的文件传输任务")));
    }
    EXPECT_NO_THROW(a->SendFile(false, QString(), QStringLiteral("mallory"), file, 0));
}

// A lossy relay still ends with an identical file: lost blocks are sent again.
TEST_F(FastTransferTest, LossyRelayCompletes)
{
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    fRelayServer->SetDropPercent(QxPeer::FastStreamBlock, 5);
    const QString source = MakeFile(QStringLiteral("lossy.bin"), 120000);
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("lossy.bin");
    const auto sr = Offer(*a, *b, source);
    auto s = sr.first;
    auto r = sr.second;
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, true, Folder(QStringLiteral("save"))));
    ASSERT_TRUE(qxtest::WaitFor([&] { return s->Finished && r->Finished; }, 30000))
        << s->Error.toStdString() << " / " << r->Error.toStdString();
    EXPECT_GT(fRelayServer->Dropped(QxPeer::FastStreamBlock), 0);
    EXPECT_GE(s->T->DuplicateSends(), uint32_t(fRelayServer->Dropped(QxPeer::FastStreamBlock)));
    EXPECT_EQ(Md5(target), Md5(source));
}

// Over UDP with no resend age, a block not acknowledged within the tick it
// went out in goes out again from behind the sender's read-ahead and
// arrives twice inside the receiver's batches; the file still arrives
// whole, its short last block too.
TEST_F(FastTransferTest, UdpBlocksSentAgainInBatchesArriveOnce)
{
    Timing t = TransferTiming();
    t.FastStreamResendAge = 0;
    const auto ab = Pair(Mode::UDP, t);
    auto a = ab.first;
    auto b = ab.second;
    const qint64 size = 1024 * 1024 + 123;
    const QString source = MakeFile(QStringLiteral("late.bin"), size);
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("late.bin");
    const auto sr = Offer(*a, *b, source);
    auto s = sr.first;
    auto r = sr.second;
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, true, Folder(QStringLiteral("save"))));
    ASSERT_TRUE(qxtest::WaitFor([&] { return (s->Finished && r->Finished) || !s->Error.isEmpty() || !r->Error.isEmpty(); },
                                30000))
        << s->Error.toStdString() << " / " << r->Error.toStdString();
    ASSERT_EQ(fRelayServer->Forwarded(QxPeer::FastStreamBlock) + fChat->Relay().Seen(QxPeer::FastStreamBlock), 0)
        << "the blocks did not go over UDP";
    EXPECT_GT(s->T->DuplicateSends(), 0u) << "no block was out longer than the resend age";
    EXPECT_EQ(QFileInfo(target).size(), size);
    EXPECT_EQ(Md5(target), Md5(source));
}
