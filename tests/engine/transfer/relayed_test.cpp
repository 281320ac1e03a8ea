#include "TransferFixture.h"
#include "standin/http/StandinHttpServer.h"

#include "engine/transfer/HeadImageTransmitter.h"
#include "engine/transfer/RelayedFileTransmitter.h"
#include "engine/protocol/QuorvixException.h"

#include <functional>

namespace {

// Bytes moved so far by the live transmitters on both connections.
int64_t MovedOn(TQuorvixClient& a, TQuorvixClient& b)
{
    int64_t moved = 0;
    for (TQuorvixClient* c : {&a, &b})
        for (const auto& t : TResponsionStreamTransmitter::LiveOn(&c->ServerConnection()))
            moved += t->Transferred();
    return moved;
}

// Waits for done() as long as the transfer keeps moving: one chunk in flight
// at a time makes the whole time follow the machine's load, so only a stall
// of stallMs fails.
bool WaitWhileMoving(TQuorvixClient& a, TQuorvixClient& b, const std::function<bool()>& done, int stallMs)
{
    int64_t seen = -1;
    while (!done()) {
        if (!qxtest::WaitFor([&] { return done() || MovedOn(a, b) != seen; }, stallMs))
            return false;
        seen = MovedOn(a, b);
    }
    return true;
}

// Uploads a file to the server's file store through A's connection, then B
// asks for it and receives it pushed back through the relay.
QString RelayThroughServer(TQuorvixClient& a, TQuorvixClient& b, const QString& source, int stallMs)
{
    bool sent = false;
    auto up = TFileTransmitter::Create(&a.ServerConnection(), source);
    up->OnCompleted = [&](TRelayedFileTransmitter*) { sent = true; };
    EXPECT_TRUE(WaitWhileMoving(a, b, [&] { return sent; }, stallMs)) << "upload of " << source.toStdString();
    QString received;
    b.OnDownloadFile = [&](QObject*, const QString& name) { received = name; };
    b.RequestDownloadFile(QFileInfo(source).fileName());
    EXPECT_TRUE(WaitWhileMoving(a, b, [&] { return !received.isEmpty(); }, stallMs));
    b.OnDownloadFile = nullptr;
    return received;
}

}  // namespace

TEST_F(TransferTest, RelayedFileArrivesWhole)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    for (const qint64 size : {0, 1, 1024, 1025, 300 * 1024 + 7}) {
        SCOPED_TRACE(size);
        const QString source = MakeFile(QStringLiteral("f%1.bin").arg(size), size);
        const QString received = RelayThroughServer(a, b, source, 20000);
        ASSERT_FALSE(received.isEmpty());
        EXPECT_EQ(QFileInfo(received).fileName(), QFileInfo(source).fileName());
        EXPECT_TRUE(received.startsWith(b.Settings().Folders().GetDownloadFilesFolder()));
        EXPECT_EQ(Md5HexOfFile(received), Md5HexOfFile(source));
        EXPECT_FALSE(QFileInfo::exists(received + QStringLiteral(".qxpart")));
    }
    EXPECT_TRUE(TResponsionStreamTransmitter::LiveOn(&a.ServerConnection()).empty());
    EXPECT_TRUE(TResponsionStreamTransmitter::LiveOn(&b.ServerConnection()).empty());
}

// Past 2^24 bytes and ending in a short chunk. The relay moves one 1 KiB
// chunk a round trip, so the size is what a loaded test machine moves in
// well under the test's time limit.
TEST_F(TransferTest, RelayedFileOfSixteenMebibytesAndMore)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    const QString source = MakeFile(QStringLiteral("big.bin"), 16 * 1024 * 1024 + 1024 + 7);
    const QString received = RelayThroughServer(a, b, source, 30000);
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(Md5HexOfFile(received), Md5HexOfFile(source));
}

TEST_F(TransferTest, HostileOfferedNameStaysInTheDownloadFolder)
{
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    const QString folder = b.Settings().Folders().GetDownloadFilesFolder();
    const QString source = MakeFile(QStringLiteral("payload.bin"), 3000);
    TStandinSession* bob = fService->OnlineSession(QStringLiteral("bob"));
    ASSERT_NE(bob, nullptr);
    QStringList received;
    b.OnDownloadFile = [&](QObject*, const QString& name) { received << name; };

    // The server offers what was asked for, under whatever name it sends.
    b.RequestDownloadFile(QStringLiteral("x"));
    ASSERT_TRUE(fChunks->PushFile(*bob, QxCmd::FileOffer, source, QStringLiteral("../../x")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], folder + QStringLiteral("x"));
    EXPECT_EQ(Md5HexOfFile(received[0]), Md5HexOfFile(source));

    // A different file offered under the same name never replaces it; an
    // absolute Windows path is cut to its name as well.
    const QString other = MakeFile(QStringLiteral("other.bin"), 100);
    b.RequestDownloadFile(QStringLiteral("x"));
    ASSERT_TRUE(fChunks->PushFile(*bob, QxCmd::FileOffer, other, QStringLiteral("C:\\Windows\\x")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1], folder + QStringLiteral("x(1)"));
    EXPECT_EQ(Md5HexOfFile(received[0]), Md5HexOfFile(source));
    EXPECT_EQ(Md5HexOfFile(received[1]), Md5HexOfFile(other));

    // The same name and size again: already here, not received twice.
    b.RequestDownloadFile(QStringLiteral("x"));
    ASSERT_TRUE(fChunks->PushFile(*bob, QxCmd::FileOffer, source, QStringLiteral("x")));
    EXPECT_FALSE(qxtest::WaitFor([&] { return received.size() == 3; }, 300));
    EXPECT_FALSE(QFileInfo::exists(fTemp.path() + QStringLiteral("/x")));
}

TEST_F(TransferTest, ServerEndsAnOfferNobodyAnswers)
{
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    TStandinSession* bob = fService->OnlineSession(QStringLiteral("bob"));
    ASSERT_NE(bob, nullptr);
    const QString source = MakeFile(QStringLiteral("once.bin"), 2000);
    int received = 0;
    b.OnDownloadFile = [&](QObject*, const QString&) { ++received; };
    b.RequestDownloadFile(QStringLiteral("once.bin"));
    ASSERT_TRUE(fChunks->PushFile(*bob, QxCmd::FileOffer, source, QStringLiteral("once.bin")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return received == 1 && fChunks->Chunks().Count() == 0; }));

    // The client already holds the file, so it leaves the second offer
    // unanswered; the server's job must not wait for it forever.
    fChunks->Chunks().OfferTimeoutMs = 300;
    b.RequestDownloadFile(QStringLiteral("once.bin"));
    ASSERT_TRUE(fChunks->PushFile(*bob, QxCmd::FileOffer, source, QStringLiteral("once.bin")));
    EXPECT_EQ(fChunks->Chunks().Count(), 1);
    EXPECT_TRUE(qxtest::WaitFor([&] { return fChunks->Chunks().Count() == 0; }));
    EXPECT_EQ(received, 1);
}

TEST_F(TransferTest, HeadImageUploadReachesFriend)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    const QString folder = b.Settings().Folders().GetHeadImagesFolder();
    std::vector<std::shared_ptr<TQuorvixUser>> ready;
    b.OnHeadImageReady = [&](QObject*, const std::shared_ptr<TQuorvixUser>& u) { ready.push_back(u); };
    const struct {
        const char* name;
        const char* ext;
        qint64 size;
    } cases[] = {{"face.bmp", ".BMP", 51200}, {"face.GIF", ".GIF", 2000}, {"face.Jpeg", ".JPG", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString image = MakeFile(QLatin1String(c.name), c.size);
        const QString hash = Md5HexOfFile(image);
        // The record's hash as the head-image change notice sets it.
        const auto alice = b.Model().Friends.Find(QStringLiteral("alice"));
        ASSERT_TRUE(alice);
        alice->HeadImageHashValue = hash;
        ready.clear();
        a.UploadHeadImage(image);
        const QString expected = folder + hash + QLatin1String(c.ext);
        ASSERT_TRUE(qxtest::WaitFor([&] { return !ready.empty(); }));
        EXPECT_EQ(ready.front(), alice);
        EXPECT_EQ(Md5HexOfFile(expected), hash);
    }
}

TEST_F(TransferTest, HeadImageRefusals)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    const auto message = [&](const QString& file) {
        try {
            a.UploadHeadImage(file);
        } catch (const EQuorvixException& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(message(MakeFile(QStringLiteral("big.jpg"), 51201)), QStringLiteral("图片大小不允许超过50K"));
    EXPECT_EQ(message(MakeFile(QStringLiteral("p.png"), 10)), QStringLiteral("头像仅支持 BMP/GIF/JPG 格式的文件"));
    EXPECT_TRUE(TResponsionStreamTransmitter::LiveOn(&a.ServerConnection()).empty());
    TQuorvixClient& c = NewClient();
    EXPECT_EQ(QString::fromStdString([&] {
                  try {
                      c.UploadHeadImage(MakeFile(QStringLiteral("ok.jpg"), 10));
                  } catch (const std::exception& e) {
                      return std::string(e.what());
                  }
                  return std::string();
              }()),
              QStringLiteral("必须先登录"));
}

// Without a web server the face is pushed to whoever asked; with one, the
// asker is told it is there (0x87) and fetches it over HTTP.
class TeamFaceTest : public TransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TeamFaceTest, UploadOnRequestAndDownload)
{
    TStandinHttpServer http(fTemp.path() + QStringLiteral("/web"));
    if (GetParam()) {
        ASSERT_TRUE(http.Listen(0));
        fChunks->FaceWebFolder = http.Folder() + QStringLiteral("/face");
        fService->FaceServerURL = http.BaseURL() + QStringLiteral("/face");
    }
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    TQuorvixClient& b = LoggedIn(QStringLiteral("bob"), QStringLiteral("bobpw"));
    const QString face = MakeFile(QStringLiteral("0123456789abcdef0123456789abcdef.gif"), 5000);
    QString asked;
    a.OnPleaseUploadTeamFace = [&](QObject*, const QString& md5, QString& fileName) {
        asked = md5;
        fileName = face;
    };
    QString downloaded;
    b.OnDownloadTeamFace = [&](QObject*, const QString& name) { downloaded = name; };
    b.SendTeamFaceRequest(QFileInfo(face).fileName());
    ASSERT_TRUE(qxtest::WaitFor([&] { return !downloaded.isEmpty(); }));
    EXPECT_EQ(asked, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(downloaded, b.Settings().Folders().GetReceivedFacesFolder() + QFileInfo(face).fileName());
    EXPECT_EQ(Md5HexOfFile(downloaded), Md5HexOfFile(face));
    EXPECT_EQ(fChunks->FaceNoticesSent(), GetParam() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(PushOrWeb, TeamFaceTest, ::testing::Bool());
