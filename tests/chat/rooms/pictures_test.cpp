// A picture in a room message that a member lacks: a progress placeholder,
// one request to the server's face relay, the picture once it comes.
#include "RoomFixture.h"

#include "chat/display/ChatDisplay.h"
#include "chat/transfer/Pictures.h"
#include "engine/crypto/Md5.h"
#include "engine/settings/ClientSettings.h"
#include "standin/handlers/ChunkService.h"

#include <QBuffer>
#include <QUrl>

TEST_F(RoomTest, MissingPictureComesThroughTheFaceRelay)
{
    TChunkService relay(*fServer, *fLogin, *fStore);
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    TRoomMessenger& B = Messenger(QStringLiteral("bob"));
    ASSERT_TRUE(OpenOwnRoom(A));
    ASSERT_TRUE(Enter(B, A.Window()->Room()->RoomCode));

    // Each side's chat host as the main window installs it: it hands the
    // server the pictures it asks for and takes in the ones it pushes.
    TalkingHost(A);
    TalkingHost(B);

    // A picture A holds among its received ones, stored under its MD5.
    QImage img(12, 12, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    const QString code = Md5Hex(data);
    const QString file = A.fClient.Settings().Folders().GetReceivedFacesFolder() + code + QStringLiteral(".JPG");
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    // Counts the server's asks, each still answered by the program's handler.
    int uploads = 0;
    const auto answer = A.fClient.OnPleaseUploadTeamFace;
    A.fClient.OnPleaseUploadTeamFace = [&, answer](QObject* sender, const QString& md5, QString& fileName) {
        ++uploads;
        answer(sender, md5, fileName);
    };

    const QString tag = QStringLiteral("[IMG:") + code + QLatin1Char(']');
    A.fClient.SendRoomMessage(A.Window()->Room()->RoomCode, A.MessageFont(), tag + tag, QString());
    const QString stored = B.fClient.Settings().Folders().GetReceivedFacesFolder() + code + QStringLiteral(".JPG");
    const QString url = QUrl::fromLocalFile(stored).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(qxtest::WaitFor([&] { return BodyHtml(B.Window()).count(url) == 2; }, 20000))
        << BodyHtml(B.Window()).toStdString();
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(Md5HexOfFile(stored), code);
    EXPECT_FALSE(BodyHtml(B.Window()).contains(QStringLiteral("progress.gif")));
}
