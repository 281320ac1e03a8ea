// Names and hashes that a server sends become files only inside the folder
// they are meant for: nothing outside it is written over or deleted.
#include "TransferFixture.h"
#include "standin/http/StandinHttpServer.h"

#include "engine/protocol/PacketWriter.h"

namespace {

// A file that cannot be opened reads as empty, so a missing file never matches expected content.
QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first so that a victim file can be placed anywhere under the test
// folder.
bool WriteAll(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST_F(TransferTest, ATeamFaceNamedAsAPathLandsInTheFacesFolder)
{
    TStandinHttpServer http(fTemp.path() + QStringLiteral("/web"));
    ASSERT_TRUE(http.Listen(0));
    fService->FaceServerURL = http.BaseURL() + QStringLiteral("/face");
    ASSERT_TRUE(WriteAll(http.Folder() + QStringLiteral("/face/victim.txt"), "the face"));
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    const QString faces = a.Settings().Folders().GetReceivedFacesFolder();
    // Two levels above the faces folder, outside it; "mine" written there must survive.
    const QString victim = QDir::cleanPath(faces + QStringLiteral("../../x/victim.txt"));
    ASSERT_TRUE(WriteAll(victim, "mine"));

    QStringList downloaded;
    a.OnDownloadTeamFace = [&](QObject*, const QString& name) { downloaded << name; };
    // A face name carrying "../" parts; only its last part, victim.txt, may be used, and only
    // inside the faces folder.
    a.Dispatcher().Feed(TPacketWriter(QxCmd::TeamFaceAvailable).WriteTextToEnd(QStringLiteral("../../x/victim.txt"), "name").Frame());
    // A name with nothing usable left is refused without a download.
    a.Dispatcher().Feed(TPacketWriter(QxCmd::TeamFaceAvailable).WriteTextToEnd(QStringLiteral("x/.."), "name").Frame());
    ASSERT_TRUE(qxtest::WaitFor([&] { return !downloaded.isEmpty(); }));
    // Exactly one download, into the faces folder; the "x/.." name gives none.
    EXPECT_EQ(downloaded, QStringList{faces + QStringLiteral("victim.txt")});
    EXPECT_EQ(ReadAll(faces + QStringLiteral("victim.txt")), "the face");
    EXPECT_EQ(ReadAll(victim), "mine");
}

TEST_F(TransferTest, AHeadImageHashNamedAsAPathDeletesNothingOutside)
{
    TQuorvixClient& a = LoggedIn(QStringLiteral("alice"), QStringLiteral("secret"));
    const QString heads = a.Settings().Folders().GetHeadImagesFolder();
    // Head images are saved with a .JPG suffix, so the victim carries that suffix to match what a
    // path-like hash would reach.
    const QString victim = QDir::cleanPath(heads + QStringLiteral("../../x/victim.JPG"));
    ASSERT_TRUE(WriteAll(victim, "mine"));

    a.Dispatcher().Feed(TPacketWriter(QxCmd::HeadImageChanged)
                            .WriteShortText(QStringLiteral("bob"), "login")
                            .WriteShortText(QStringLiteral("../../x/victim"), "hash")
                            .WriteByte(1, "type")
                            .Frame());
    const auto bob = a.GetUser(QStringLiteral("bob"), false);
    // The hash's last part plus .JPG, inside the head-images folder; the file outside keeps its
    // content.
    EXPECT_EQ(bob->GetHeadImageFileName(), heads + QStringLiteral("victim.JPG"));
    EXPECT_EQ(ReadAll(victim), "mine");
}

}  // namespace
