// The record dialog used as a user uses it, with the recorder behind it as
// the room window's record button drives them.
#include "FfmpegTools.h"
#include "chat/recording/RecordCommand.h"
#include "chat/recording/RoomRecorder.h"
#include "chat/recording/VideoRecForm.h"
#include "support/TestSupport.h"
#include "ui/controls/QuorvixButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A fixed day rather than today's date, so the offered name is always "视频文件2026-12-09.mpg", or
// "(2)" once that file exists, on whatever day the test runs.
const QDate kRecordingDay(2026, 12, 9);

struct Room {
    QTemporaryDir Dir;
    QString Folder = Dir.path() + "/GXQM";
    QString Cache = Folder + "/Users/10001/CacheFiles";
    // Members are initialised in declaration order, so this lambda sets the skins folder before
    // Dialog is constructed below; the dialog's skin check at the start of the first test depends
    // on it.
    bool Skinned = [] {
        TQuorvixSkinForm::SetSkinsFolder(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Skins"));
        return true;
    }();
    QWidget Window;  // stands for the room window, the dialog's owner
    // Owned by Window through the Qt parent, so destroying Window deletes the dialog; the raw
    // pointer is never deleted by the test itself.
    TVideoRecForm* Dialog = new TVideoRecForm(&Window);
    TRoomRecorder Recorder;
    // Empty until AskAndStartRecording calls back, so a test can tell "no answer yet" apart from
    // false (cancelled, closed or failed start) and true.
    std::optional<bool> Started;

    Room() { QDir().mkpath(Cache); }
    ~Room() { TQuorvixSkinForm::SetSkinsFolder(QString()); }
    // Started is cleared first so each check sees only this question's answer; a login other than
    // "10001", such as "20002", has no CacheFiles folder made for it.
    void Ask(const QString& login = "10001")
    {
        Started.reset();
        AskAndStartRecording(*Dialog, Recorder, {Folder, login, kRecordingDay}, [this](bool ok) { Started = ok; });
    }
};

// Returns the first visible message box among the top-level widgets, or null; boxes that were
// already answered and hidden are skipped.
QMessageBox* ShownMessageBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Answers the save dialog's question about replacing a file when it comes.
void AnswerReplaceQuestion(QMessageBox::StandardButton answer)
{
    // The answer comes from the event loop by polling every 10 ms, because the question appears
    // while choose is still inside the Save click; once it has clicked a shown box the timer stops
    // and deletes itself.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QMessageBox* box = ShownMessageBox()) {
            timer->stop();
            timer->deleteLater();
            box->button(answer)->click();
        }
    });
    timer->start(10);
}

}  // namespace

TEST(VideoRecForm, RecordsTheChosenSlotIntoTodaysFile)
{
    Room room;
    room.Ask();
    TVideoRecForm& d = *room.Dialog;
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.CustomCaption(), "录制视频");
    EXPECT_TRUE(d.HasSkin()) << qPrintable(d.SkinError());
    // The skinned dialog's client area has a fixed size of 325 x 209.
    EXPECT_EQ(d.contentsRect().size(), QSize(325, 209));
    QStringList items;
    for (int i = 0; i < d.cbVideoRecNumber->count(); ++i)
        items << d.cbVideoRecNumber->itemText(i);
    EXPECT_EQ(items, QStringList({"1号窗口", "2号窗口", "3号窗口", "4号窗口", "5号窗口"}));
    EXPECT_EQ(d.cbVideoRecNumber->currentIndex(), 0);
    const QString expected = room.Cache + "/视频文件2026-12-09.mpg";
    EXPECT_EQ(d.txtFilePath->text(), QDir::toNativeSeparators(expected));
    // Typing into the path box does nothing.
    d.txtFilePath->setFocus();
    QTest::keyClicks(d.txtFilePath, "/tmp/x.mpg");
    EXPECT_EQ(d.txtFilePath->text(), QDir::toNativeSeparators(expected));

    // Index 2 is the third entry, "3号窗口", so the recorder is expected to record slot 3 (index +
    // 1).
    d.cbVideoRecNumber->setCurrentIndex(2);
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    ASSERT_EQ(room.Started, std::optional<bool>(true));
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(room.Recorder.Recording());
    EXPECT_EQ(room.Recorder.RecordSlot(), 3);
    EXPECT_EQ(room.Recorder.FilePath(), expected);
    // Every slot gets ten frames, but only slot 3's ten should reach the file; they are 160 x 120
    // and are decoded at that size.
    for (int n = 0; n < 10; ++n)
        for (int slot = 1; slot <= 5; ++slot)
            room.Recorder.AddFrame(slot, mpegtest::NoisyPattern(n + slot * 100, 160, 120));
    ASSERT_TRUE(room.Recorder.StopRecording());
    EXPECT_EQ(mpegtest::Decode(expected, 160, 120).Luma.size(), 10u);

    // The next recording of the day offers the next free name.
    room.Ask();
    EXPECT_EQ(d.txtFilePath->text(), QDir::toNativeSeparators(room.Cache + "/视频文件2026-12-09(2).mpg"));
    // Cancel closes the second question so the test does not leave the dialog waiting.
    QTest::mouseClick(d.btnCancel, Qt::LeftButton);
}

TEST(VideoRecForm, CancelAndCloseRecordNothing)
{
    Room room;
    // Both ways out are tried on the same Room; the cache folder staying empty after each pass
    // shows that no file was created.
    for (const bool byClose : {false, true}) {
        room.Ask();
        if (byClose)
            room.Dialog->close();
        else
            QTest::mouseClick(room.Dialog->btnCancel, Qt::LeftButton);
        EXPECT_EQ(room.Started, std::optional<bool>(false));
        EXPECT_FALSE(room.Dialog->isVisible());
        EXPECT_FALSE(room.Recorder.Recording());
        EXPECT_TRUE(QDir(room.Cache).isEmpty());
    }
}

TEST(VideoRecForm, ChoosingAPathAsksBeforeReplacingAFile)
{
    Room room;
    // A file with content that must stay untouched when the user answers "No".
    const QString existing = room.Cache + "/old.mpg";
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    room.Ask();
    TVideoRecForm& d = *room.Dialog;
    // Kept to show that answering "No" leaves the offered path as it was.
    const QString offered = d.FilePath;

    // Save dialog answered with an existing file: "No" keeps the offered path.
    auto choose = [&](const QString& name) {
        QTest::mouseClick(d.btnSelectPath, Qt::LeftButton);
        QFileDialog* save = d.SaveDialog();
        EXPECT_TRUE(save && save->isVisible());
        if (!save)
            return;
        // The save dialog opens in the cache folder with the offered default name already filled
        // in.
        EXPECT_EQ(QDir(save->directory()).absolutePath(), QDir(room.Cache).absolutePath());
        auto* nameEdit = save->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(nameEdit);
        EXPECT_EQ(nameEdit->text(), "视频文件2026-12-09.mpg");
        nameEdit->setText(name);
        auto* buttons = save->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Save));
        buttons->button(QDialogButtonBox::Save)->click();
    };
    AnswerReplaceQuestion(QMessageBox::No);
    choose("old.mpg");
    EXPECT_EQ(d.FilePath, offered);
    // After "No" the save dialog stays open for another name; rejecting it clears SaveDialog.
    ASSERT_TRUE(d.SaveDialog() && d.SaveDialog()->isVisible());  // still open for another name
    d.SaveDialog()->reject();
    EXPECT_EQ(d.SaveDialog(), nullptr);

    AnswerReplaceQuestion(QMessageBox::Yes);
    choose("old.mpg");
    EXPECT_EQ(QFileInfo(d.FilePath).absoluteFilePath(), QFileInfo(existing).absoluteFilePath());
    EXPECT_EQ(d.txtFilePath->text(), QDir::toNativeSeparators(d.FilePath));

    // new.mpg does not exist, so no replace question comes and no answer is queued.
    choose("new.mpg");
    EXPECT_EQ(QFileInfo(d.FilePath).absoluteFilePath(), QFileInfo(room.Cache + "/new.mpg").absoluteFilePath());

    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    ASSERT_EQ(room.Started, std::optional<bool>(true));
    // OK starts recording into the chosen file, not into the default one.
    EXPECT_EQ(QFileInfo(room.Recorder.FilePath()).fileName(), "new.mpg");
    ASSERT_TRUE(room.Recorder.StopRecording());
}

TEST(VideoRecForm, FileThatCannotBeCreatedIsReportedWithItsPath)
{
    Room room;
    // The login has no user folder, so the offered path cannot be created and the start fails.
    room.Ask("20002");  // no user folder for this login
    const QString path = room.Dialog->FilePath;
    QTest::mouseClick(room.Dialog->btnOK, Qt::LeftButton);
    EXPECT_EQ(room.Started, std::optional<bool>(false));
    EXPECT_FALSE(room.Recorder.Recording());
    // The error box may appear only after the click returns, so the test polls for it.
    ASSERT_TRUE(qxtest::WaitFor([] { return ShownMessageBox() != nullptr; }));
    QMessageBox* box = ShownMessageBox();
    EXPECT_EQ(box->windowTitle(), "错误");
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(path))) << qPrintable(box->text());
    box->button(QMessageBox::Ok)->click();
}
