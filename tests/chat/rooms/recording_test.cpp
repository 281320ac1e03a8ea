// Room video recording from the room window: B holds slot 3, A records
// "3号窗口"; the frames the engine raises for every slot reach the window's
// handlers, only slot 3's reach the file, and closing the window finishes it.
#include "RoomFixture.h"

#include "chat/recording/VideoRecForm.h"
#include "ui/controls/QuorvixButton.h"

#include <QComboBox>
#include <QProcess>
#include <QTest>
#include <QToolButton>

namespace {

// Runs ffprobe, forcing the raw MPEG video stream format, to decode the first video stream and
// print only its frame count. It returns -1 if the process does not finish within 30 seconds or
// exits with a non-zero code, which includes ffprobe not starting at all.
int DecodedFrames(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                        QStringLiteral("mpegvideo"), QStringLiteral("-count_frames"),
                                        QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                        QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toInt();
}

// Builds a solid 160x120 frame whose hue moves 37 degrees for each step of n, wrapping at 360.
// Neighbouring frames differ, so the test can tell Frame(5) (hue 185) from Frame(6) (hue 222) when
// it checks what slot 3 shows.
QImage Frame(int n)
{
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((n * 37) % 360, 200, 200));
    return img;
}

}  // namespace

TEST_F(RoomTest, RecordingTakesOnlyTheChosenSlotAndClosingFinishesIt)
{
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    TRoomMessenger& B = Messenger(QStringLiteral("bob"));
    // The recorder's file is expected under this user's CacheFiles folder, as the check after
    // recording starts shows.
    ASSERT_TRUE(QDir().mkpath(A.fProgramFolder + QStringLiteral("Users/alice/CacheFiles")));
    ASSERT_TRUE(OpenOwnRoom(A));
    ASSERT_TRUE(Enter(B, QStringLiteral("alice")));
    TMeetingRoomsForm* w = A.Window();
    // bob takes slot 3, the slot that will be recorded, and alice takes slot 1, so the queue holds
    // two entries.
    ASSERT_TRUE(fRooms->GrantSlot(QStringLiteral("alice"), QStringLiteral("bob"), 3));
    ASSERT_TRUE(fRooms->GrantSlot(QStringLiteral("alice"), QStringLiteral("alice"), 1));
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->Queue().Count() == 2; }));
    EXPECT_EQ(w->Queue().Find(QStringLiteral("bob"))->Slot, 3);

    // Cancel records nothing.
    ASSERT_TRUE(w->btnRec()->isVisible());
    // The first dialog is cancelled, and the recorder must stay idle with the button still reading
    // 录制.
    QTest::mouseClick(w->btnRec(), Qt::LeftButton);
    ASSERT_NE(w->VideoRecWindow(), nullptr);
    QTest::mouseClick(w->VideoRecWindow()->btnCancel, Qt::LeftButton);
    EXPECT_FALSE(A.Rooms().Recorder().Recording());
    EXPECT_EQ(w->btnRec()->text(), QStringLiteral("录制"));

    QTest::mouseClick(w->btnRec(), Qt::LeftButton);
    // Index 2 is the third entry, which the next line checks reads 3号窗口.
    w->VideoRecWindow()->cbVideoRecNumber->setCurrentIndex(2);
    EXPECT_EQ(w->VideoRecWindow()->cbVideoRecNumber->currentText(), QStringLiteral("3号窗口"));
    QTest::mouseClick(w->VideoRecWindow()->btnOK, Qt::LeftButton);
    ASSERT_TRUE(A.Rooms().Recorder().Recording());
    EXPECT_EQ(A.Rooms().Recorder().RecordSlot(), 3);
    EXPECT_EQ(w->btnRec()->text(), QStringLiteral("停止"));
    const QString file = A.Rooms().Recorder().FilePath();
    EXPECT_TRUE(file.startsWith(A.fProgramFolder + QStringLiteral("Users/alice/CacheFiles/视频文件")));

    // Frames of every slot through the handlers the window assigned.
    for (int n = 0; n < 6; ++n) {
        // Each round raises a frame for bob in slot 3, one for alice's own capture in slot 1, and
        // one for a login that holds no slot. Only bob's frames count, so six rounds give six
        // recorded frames.
        A.fClient.OnRoomReceivedVideoImage(nullptr, QStringLiteral("bob"), Frame(n));
        A.fClient.OnRoomCapturedVideoImage(nullptr, QStringLiteral("alice"), Frame(100 + n));
        A.fClient.OnRoomReceivedVideoImage(nullptr, QStringLiteral("nobody"), Frame(200 + n));
    }
    EXPECT_EQ(A.Rooms().Recorder().FramesRecorded(), 6);
    // The slot shows the last frame bob sent.
    EXPECT_EQ(w->SlotPicture(3).convertToFormat(QImage::Format_RGB32), Frame(5));
    // A slot whose video is hidden is not drawn but still recorded.
    QTest::mouseClick(w->VideoButton(3), Qt::LeftButton);
    EXPECT_FALSE(w->VideoShown(3));
    A.fClient.OnRoomReceivedVideoImage(nullptr, QStringLiteral("bob"), Frame(6));
    EXPECT_EQ(A.Rooms().Recorder().FramesRecorded(), 7);
    // The hidden slot keeps showing Frame(5) even though Frame(6) was recorded.
    EXPECT_NE(w->SlotPicture(3).convertToFormat(QImage::Format_RGB32), Frame(6));

    // Closing the window finishes the file.
    w->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return A.Window() == nullptr; }));
    EXPECT_FALSE(A.Rooms().Recorder().Recording());
    const QByteArray bytes = qxtest::ReadFileBytes(file);
    ASSERT_GT(bytes.size(), 100);
    // The finished file must end with the MPEG sequence end code, which shows that closing the
    // window completed the recording.
    EXPECT_EQ(bytes.right(4), QByteArray::fromHex("000001B7"));
    // Six frames from the loop plus the one recorded while hidden give seven.
    EXPECT_EQ(DecodedFrames(file), 7);
}
