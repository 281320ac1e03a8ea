// Animated head pictures follow the main menu's options: an open chat window
// (and the main window's own picture) switches between a moving GIF and its
// still first frame without being reopened.
#include "ChatFixture.h"

#include "engine/model/QuorvixUser.h"
#include "engine/crypto/Md5.h"
#include "engine/settings/ClientSettings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMovie>

namespace {

// A 2 x 2 GIF of two frames, red then blue, 100 ms each, looping. Every pixel
// code is preceded by a clear code, so all codes stay three bits wide.
QByteArray TwoFrameGif()
{
    QByteArray gif("GIF89a");
    gif += QByteArray::fromHex("02000200" "f10000");            // 2 x 2, global table of four colours
    gif += QByteArray::fromHex("ff0000" "0000ff" "00ff00" "ffffff");
    gif += QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" + QByteArray::fromHex("03010000" "00");
    for (int colour : {0, 1}) {
        gif += QByteArray::fromHex("21f904000a000000");                 // 100 ms
        gif += QByteArray::fromHex("2c" "00000000" "02000200" "00" "02");  // the frame, LZW minimum size 2
        const int codes[] = {4, colour, 4, colour, 4, colour, 4, colour, 5};
        QByteArray data;
        uint32_t bits = 0;
        int count = 0;
        for (int code : codes) {
            bits |= uint32_t(code) << count;
            count += 3;
            while (count >= 8) {
                data += char(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0)
            data += char(bits & 0xFF);
        gif += char(data.size()) + data + '\0';
    }
    return gif + ';';
}

bool Moving(QLabel* label) { return label->movie() && label->movie()->state() == QMovie::Running; }

// A still picture of the GIF: its first (red) frame, no movie.
bool StillRed(QLabel* label)
{
    if (label->movie())
        return false;
    const QImage still = label->pixmap().toImage();
    return !still.isNull() && still.pixelColor(still.width() / 2, still.height() / 2) == QColor(Qt::red);
}

}  // namespace

TEST_F(ChatTest, HeadPictureOptionsMakeOpenWindowsAnimateOrStandStill)
{
    TMainForm& alice = Alice();
    Engine(QStringLiteral("10002"));
    ASSERT_TRUE(AliceSeesOnline(QStringLiteral("10002")));
    TQuorvixClient& c = *alice.QuorvixClient;

    // Bob and alice get the same GIF head picture; the file is already in
    // alice's picture cache, as a finished download leaves it.
    const QByteArray gif = TwoFrameGif();
    const QString folder = c.Settings().Folders().GetHeadImagesFolder();
    QDir().mkpath(folder);
    QFile file(folder + Md5Hex(gif) + QStringLiteral(".JPG"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    file.close();
    for (const char* login : {"10002", "10001"})
        fContactService->SetHeadImage(QLatin1String(login), gif, 1);
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto bob = c.FindUser(QStringLiteral("10002"));
        return bob && bob->HeadImageFileType == 1 && c.Myself()->HeadImageFileType == 1;
    }));

    // Both options off: the open window shows both heads still.
    for (QAction* option : {alice.actShowGIFInTalkingForm, alice.actShowGIFInMailForm})
        if (option->isChecked())
            option->trigger();
    Host().OpenTalkingForm(QStringLiteral("10002"));
    TTalkingForm* window = WindowOf(QStringLiteral("10002"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(StillRed(window->PeerPicture()));
    EXPECT_TRUE(StillRed(window->OwnPicture()));

    // On: the heads of the open window move, through both frames.
    alice.actShowGIFInTalkingForm->trigger();
    EXPECT_TRUE(alice.actShowGIFInTalkingForm->isChecked());
    ASSERT_TRUE(Moving(window->PeerPicture()));
    EXPECT_TRUE(Moving(window->OwnPicture()));
    QMovie* movie = window->PeerPicture()->movie();
    const int first = movie->currentFrameNumber();
    EXPECT_TRUE(qxtest::WaitFor([&] { return movie->currentFrameNumber() != first; }));
    EXPECT_EQ(movie->scaledSize(), QSize(96, 96));
    // A window opened now moves from the start.
    Host().OpenTalkingForm(QStringLiteral("10003"));
    ASSERT_NE(WindowOf(QStringLiteral("10003")), nullptr);
    EXPECT_TRUE(Moving(WindowOf(QStringLiteral("10003"))->OwnPicture()));

    // Off again: still pictures, the movies gone.
    alice.actShowGIFInTalkingForm->trigger();
    EXPECT_TRUE(StillRed(window->PeerPicture()));
    EXPECT_TRUE(StillRed(window->OwnPicture()));
    EXPECT_TRUE(window->PeerPicture()->findChildren<QMovie*>().isEmpty());

    // The main window's own picture has its own option and leaves the chat windows alone.
    EXPECT_FALSE(Moving(alice.imgHead));
    alice.actShowGIFInMailForm->trigger();
    EXPECT_TRUE(Moving(alice.imgHead));
    EXPECT_TRUE(StillRed(window->OwnPicture()));
    alice.actShowGIFInMailForm->trigger();
    EXPECT_FALSE(alice.imgHead->movie());
}
