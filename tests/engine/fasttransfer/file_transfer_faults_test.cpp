#include "FastTransferFixture.h"

#include "engine/p2p/PeerPacketCodes.h"
#include "engine/protocol/CommandCodes.h"
#include "platform/graphics/BitmapHelpers.h"

#include <QImage>

// An offer that is lost leaves neither side waiting forever.
TEST_F(FastTransferTest, LostOfferTimesOutOnBothSides)
{
    Timing t = TransferTiming();
    t.FastStreamIdleTimeout = 500;
    const auto ab = Pair(Mode::Relay, t);
    auto a = ab.first;
    auto b = ab.second;
    fRelayServer->SetDropPercent(QxCmd::FastStreamOffer, 100);
    const auto sr = Offer(*a, *b, MakeFile(QStringLiteral("lost.bin"), 5000));
    auto s = sr.first;
    auto r = sr.second;
    ASSERT_NO_FATAL_FAILURE(
        Accept(*b, *r, Folder(QStringLiteral("bob")) + QStringLiteral("lost.bin"), false, QString()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !s->Error.isEmpty() && !r->Error.isEmpty(); }));
    EXPECT_TRUE(s->Error.startsWith(QStringLiteral("连接超时"))) << s->Error.toStdString();
    EXPECT_TRUE(r->Error.startsWith(QStringLiteral("连接超时"))) << r->Error.toStdString();
    EXPECT_FALSE(s->Finished);
    EXPECT_FALSE(r->Finished);
}

// Between two of ours the whole file is checked: a block damaged on the
// relay (a link without per-block digests) makes the file fail, never finish.
TEST_F(FastTransferTest, FileDamagedOnTheWayIsRefused)
{
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    fRelayServer->DamageNext(QxPeer::FastStreamBlock);
    const QString source = MakeFile(QStringLiteral("damaged.bin"), 30000);
    const auto sr = Offer(*a, *b, source);
    auto r = sr.second;
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("damaged.bin");
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, true, Folder(QStringLiteral("save"))));
    EXPECT_TRUE(r->T->WholeFileDigest);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !r->Error.isEmpty() || r->Finished; }, 20000));
    EXPECT_EQ(r->Error, QStringLiteral("文件校验失败，接收的文件与原文件不同"));
    EXPECT_FALSE(r->Finished);
    EXPECT_FALSE(QFile::exists(target));
}

// The final move fails (no such folder): a failure, and the data stays.
TEST_F(FastTransferTest, FailedMoveKeepsTheData)
{
    const auto ab = Pair(Mode::TCP);
    auto a = ab.first;
    auto b = ab.second;
    const QString source = MakeFile(QStringLiteral("move.bin"), 20000);
    auto* r = Offer(*a, *b, source).second;
    const QString target = fTemp.path() + QStringLiteral("/missing/folder/move.bin");
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, true, Folder(QStringLiteral("save"))));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !r->Error.isEmpty() || r->Finished; }));
    EXPECT_FALSE(r->Finished);
    EXPECT_TRUE(r->Error.contains(target)) << r->Error.toStdString();
    EXPECT_EQ(Md5(r->T->DataFile), Md5(source));
    EXPECT_FALSE(QFile::exists(target));
}

// Bob's engine goes midway; a later offer of the same file resumes after the
// bytes already written, with a different block size (480, then 4096), and
// ends with an identical file.
TEST_F(FastTransferTest, ResumesAfterTheReceiverWentAwayWithAnotherBlockSize)
{
    TQuorvixClient& a = NewClient(TransferTiming());
    TQuorvixClient* b = &NewClient(TransferTiming());
    ASSERT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
    ASSERT_TRUE(LoginAndWait(*b, QStringLiteral("bob")));
    CloseListeners(a, false);
    CloseListeners(*b, false);
    const QString source = MakeFile(QStringLiteral("resume.bin"), 200000);
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("resume.bin");
    const QString save = Folder(QStringLiteral("save"));

    // First session on the relay: a third of the blocks get through.
    fRelayServer->SetDropPercent(QxPeer::FastStreamBlock, 66);
    const auto s1r1 = Offer(a, *b, source);
    auto s1 = s1r1.first;
    auto r1 = s1r1.second;
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r1, target, true, save));
    ASSERT_TRUE(qxtest::WaitFor([&] { return r1->T->WrittenBytes() > 20000; }));
    ASSERT_EQ(r1->T->BlockSize, 480);
    // Bob's engine goes as in a crash: no stop packet, the links just end.
    fClients.pop_back();
    EXPECT_EQ(r1->Error, QStringLiteral("连接已断开"));
    r1->T.reset();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !s1->Error.isEmpty(); }));
    EXPECT_FALSE(s1->Finished);
    s1->T.reset();

    // Second session over TCP (Bob listens now), nothing dropped.
    fRelayServer->SetDropPercent(QxPeer::FastStreamBlock, 0);
    b = &NewClient(TransferTiming());
    ASSERT_TRUE(LoginAndWait(*b, QStringLiteral("bob")));
    const auto s2r2 = Offer(a, *b, source);
    auto s2 = s2r2.first;
    auto r2 = s2r2.second;
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r2, target, true, save));
    const int64_t resumed = r2->T->ResumeOffset;
    EXPECT_GT(resumed, 20000);
    EXPECT_NE(resumed % 4096, 0) << "pick sizes where the block sizes disagree";
    ASSERT_TRUE(qxtest::WaitFor([&] { return (s2->Finished && r2->Finished) || !r2->Error.isEmpty(); }, 20000))
        << r2->Error.toStdString();
    EXPECT_EQ(r2->T->BlockSize, 4096);
    EXPECT_EQ(Md5(target), Md5(source));
}

// A picture goes with its thumbnail, made with the toolkit's picture loader.
TEST_F(FastTransferTest, PictureCarriesThumbnail)
{
    TPtoPFileTransmitter::MakeThumbnail = [](const QString& source, const QString& jpeg) {
        const QImage small = LoadPictureAsBitmap(source, 32, 32, true);
        return !small.isNull() && small.save(jpeg, "JPG");
    };
    const auto ab = Pair(Mode::Relay);
    auto a = ab.first;
    auto b = ab.second;
    const QString picture = Folder(QStringLiteral("source")) + QStringLiteral("photo.jpg");
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "JPG"));
    const auto sr = Offer(*a, *b, picture);
    auto s = sr.first;
    auto r = sr.second;
    TPtoPFileTransmitter::MakeThumbnail = nullptr;
    EXPECT_TRUE(s->T->HasThumbnail);
    ASSERT_FALSE(r->Info->ThumbnailFile.isEmpty());
    const QImage thumbnail(r->Info->ThumbnailFile);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.width(), 32);
    const QColor middle = thumbnail.pixelColor(16, 16);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
    const QString target = Folder(QStringLiteral("bob")) + QStringLiteral("photo.jpg");
    ASSERT_NO_FATAL_FAILURE(Accept(*b, *r, target, false, QString()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return s->Finished && r->Finished; }));
    EXPECT_EQ(Md5(target), Md5(picture));
}
