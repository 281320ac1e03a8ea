// The room window as the user sees it: a tool bar of picture buttons, slot
// buttons drawn from the installation's video and voice pictures that follow
// their slot's state, the fold picture that folds the right-hand panel, and
// push buttons with the skin's faces.
#include "RoomFixture.h"
#include "support/WindowCheck.h"

#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// The installation's pictures in the messenger's program folder.
void LayPictures(const QString& programFolder)
{
    const QString from = QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Images");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString to = programFolder + QStringLiteral("Images/") + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(file, to);
    }
}

bool SameImage(const QPixmap& shown, const QString& file)
{
    const QImage expected(file);
    return !expected.isNull() && !shown.isNull() &&
           shown.toImage().convertToFormat(QImage::Format_RGB32) == expected.convertToFormat(QImage::Format_RGB32);
}

// The picture a slot button shows at rest and while hovered.
QPixmap Resting(QToolButton* b) { return b->icon().pixmap(b->iconSize(), QIcon::Normal); }
QPixmap Hovered(QToolButton* b) { return b->icon().pixmap(b->iconSize(), QIcon::Active); }

}  // namespace

TEST_F(RoomTest, TheWindowShowsPicturesWhereItHasButtons)
{
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    LayPictures(A.fProgramFolder);
    ASSERT_TRUE(OpenOwnRoom(A));
    TMeetingRoomsForm* room = A.Window();
    room->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(room));
    const QString images = A.fProgramFolder + QStringLiteral("Images/");

    // The tool bar: picture buttons with their captions under them.
    EXPECT_EQ(room->btnRoom()->parentWidget()->height(), 73);
    for (QToolButton* b : {room->btnRoom(), room->btnWBorad(), room->btnInvite(), room->btnExit()}) {
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << b->objectName().toStdString();
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(SameImage(room->btnExit()->icon().pixmap(room->btnExit()->iconSize()), images + QStringLiteral("RoomTools/Exit.png")));

    // The speaker page's slot buttons: hidden video, voice on.
    room->ShowMemberPage(false);
    for (int slot = 1; slot <= 6; ++slot) {
        QToolButton* video = room->VideoButton(slot);
        QToolButton* voice = room->AudioButton(slot);
        EXPECT_EQ(video->objectName(), slot < 6 ? QStringLiteral("btnVideoDisplay%1").arg(slot)
                                                : QStringLiteral("QuorvixSingleImageButton1"));
        EXPECT_EQ(voice->objectName(), QStringLiteral("btnAudioDisplay%1").arg(slot));
        EXPECT_TRUE(video->text().isEmpty() || video->toolButtonStyle() == Qt::ToolButtonIconOnly);
        EXPECT_TRUE(SameImage(Resting(video), images + QStringLiteral("video_display.bmp"))) << slot;
        EXPECT_TRUE(SameImage(Hovered(video), images + QStringLiteral("video_display_h.bmp"))) << slot;
        EXPECT_TRUE(SameImage(Resting(voice), images + QStringLiteral("audio_display.bmp"))) << slot;
        EXPECT_TRUE(SameImage(Hovered(voice), images + QStringLiteral("audio_display_h.bmp"))) << slot;
    }
    // At the size the window opens with, each slot's picture, meter and
    // buttons stand one below the other: none covers another.
    for (int slot = 1; slot <= 6; ++slot) {
        QWidget* meter = room->SlotMeter(slot);
        QRect picture;
        for (QLabel* label : meter->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (!label->pixmap().isNull())
                picture = label->geometry();
        EXPECT_EQ(picture.size(), QSize(95, 71)) << slot;
        EXPECT_GT(meter->geometry().top(), picture.bottom()) << slot;
        EXPECT_GT(room->VideoButton(slot)->geometry().top(), meter->geometry().bottom()) << slot;
    }
    // A click turns the slot's state and its picture with it.
    QTest::mouseClick(room->VideoButton(2), Qt::LeftButton);
    QTest::mouseClick(room->AudioButton(2), Qt::LeftButton);
    EXPECT_TRUE(room->VideoShown(2));
    EXPECT_FALSE(room->AudioOn(2));
    EXPECT_TRUE(SameImage(Resting(room->VideoButton(2)), images + QStringLiteral("video_hide.bmp")));
    EXPECT_TRUE(SameImage(Hovered(room->VideoButton(2)), images + QStringLiteral("video_hide_h.bmp")));
    EXPECT_TRUE(SameImage(Resting(room->AudioButton(2)), images + QStringLiteral("audio_hide.bmp")));
    EXPECT_TRUE(SameImage(Resting(room->VideoButton(3)), images + QStringLiteral("video_display.bmp")));

    // Every control placed, every push button with its faces.
    const QStringList unseen = qxtest::UnseenControls(room);
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(room->btSend()->HasFaces());

    // The fold picture folds the right-hand panel away and brings it back.
    QLabel* fold = room->imgSplit();
    ASSERT_NE(fold, nullptr);
    EXPECT_TRUE(fold->isVisible());
    EXPECT_TRUE(SameImage(fold->pixmap(), images + QStringLiteral("split.gif")));
    const int talkingWidth = room->RichEdInputer()->width();
    QTest::mouseClick(fold, Qt::LeftButton);
    EXPECT_TRUE(room->pnlAudioPanel()->isHidden());
    EXPECT_TRUE(SameImage(fold->pixmap(), images + QStringLiteral("split2.gif")));
    EXPECT_TRUE(qxtest::WaitFor([&] { return room->RichEdInputer()->width() > talkingWidth; }));
    QTest::mouseClick(fold, Qt::LeftButton);
    EXPECT_FALSE(room->pnlAudioPanel()->isHidden());
    EXPECT_TRUE(SameImage(fold->pixmap(), images + QStringLiteral("split.gif")));
}
