// The options dialog's pages of the main window's own settings: hints and
// sounds, file transfer, the local part of security, start-up and hot keys,
// and the device choice kept in AVSets.XML.
#include "DialogFixture.h"

#include "chat/dialogs/options/HotKeyEdit.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "engine/media/TestMediaDevices.h"
#include "engine/settings/ClientSettings.h"
#include "platform/XmlFile.h"
#include "suite/config/ShortCut.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

namespace {

// A desktop whose hot-key service refuses one shortcut (another program holds it).
class TFakeGrabber : public THotKeyGrabber {
public:
    // The one shortcut value Grab refuses. Every other value is reported as grabbed.
    int Taken = 0;
    bool Available() const override { return true; }
    bool Grab(TQXHotKey*, int shortCut) override { return shortCut != Taken; }
    void Ungrab(TQXHotKey*) override {}
};

// Installs the fake grabber for one test and removes it on destruction. Declared after the
// grabber, it is destroyed first, so the global never points at a destroyed object.
struct GrabberScope {
    explicit GrabberScope(THotKeyGrabber* g) { THotKeyGrabber::SetInstance(g); }
    ~GrabberScope() { THotKeyGrabber::SetInstance(nullptr); }
};

// The settings files as written, read by a second reader.
std::unique_ptr<TUserSettings> ReadBack(TDialogMessenger& m)
{
    // A second reader built from the same folders reloads the files from disk, so checks see what
    // was written rather than the main window's in-memory copy.
    auto s = std::make_unique<TUserSettings>(m.ProgramFolder());
    s->SetUserFolder(m.Client().Settings().Folders().GetUserFolder());
    s->LoadUserSettings(false);
    return s;
}

// Returns "<missing>" when the file cannot be loaded, and an empty string when the node or its
// DeviceID attribute is absent.
QString DeviceId(const QString& file, const QString& node)
{
    QDomDocument doc;
    if (!LoadXmlFile(file, doc))
        return QStringLiteral("<missing>");
    return doc.documentElement().firstChildElement(node).attribute(QStringLiteral("DeviceID"));
}

}  // namespace

TEST_F(DialogTest, LocalPagesLoadFromTheMainWindowsFilesAndApplyKeepsWhatWasNotEdited)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TUserSettings& settings = a.LoadSettings();
    // Stored values the controls cannot show: a cache size below the range, a level no button stands for.
    settings.ReceiveFile.MaxSize = 7;
    settings.ReceiveFile.UseCacheDir = false;
    settings.HintAndSound.PlaySoundOnGetSystemMessage = false;
    settings.Safe.RecvFileSafeLevel = 1;
    settings.Safe.AllowURL = true;
    // The folder in use before any edit; the clear-cache check compares against this value.
    const QString cacheDir = settings.ReceiveFile.CacheDir;

    TOptionsForm* f = a.Dialogs.ShowOptionsForm(TOptionsForm::pgHintAndSound);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lbOptionIndex->text(), QStringLiteral("  提示和声音"));
    EXPECT_TRUE(f->PageControl->currentWidget()->isEnabled());
    EXPECT_FALSE(f->btApply->isEnabled());
    EXPECT_EQ(f->edMessageEventSound->text(), settings.HintAndSound.GetMessageSoundFile);
    // The sound row for system messages starts disabled because its flag was cleared above;
    // ticking the box enables the row's buttons and Apply.
    EXPECT_FALSE(f->sbSelSystemMessageEventSound->isEnabled()) << "a row's buttons follow its check box";
    f->cbPlaySoundOnGetSystemMessage->click();
    EXPECT_TRUE(f->sbSelSystemMessageEventSound->isEnabled());
    EXPECT_TRUE(f->btApply->isEnabled());
    f->edSystemMessageEventSound->setText(QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Sound/SystemMessage.wav"));
    f->sbPlaySystemMessageEventSound->click();
    f->edOnlineEventSound->setText(QStringLiteral("/nowhere/gone.wav"));
    // The file does not exist, so Played keeps only the earlier system-message sound.
    f->PlayWav(f->edOnlineEventSound->text());
    EXPECT_EQ(a.Played, QStringList{f->edSystemMessageEventSound->text()}) << "a missing file plays nothing";

    // File transfer: the cache switch and its dependants.
    EXPECT_FALSE(f->cbUseCacheDir->isChecked());
    // With the cache turned off, every control that depends on it is disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{f->btClearCacheDir, f->cbLimitCacheDirSize, f->seMaxCacheDirSize})
        EXPECT_FALSE(w->isEnabled());
    f->cbUseCacheDir->click();
    EXPECT_TRUE(f->cbLimitCacheDirSize->isEnabled());
    // The size spin box is enabled only while the limit check box is ticked.
    EXPECT_EQ(f->seMaxCacheDirSize->isEnabled(), f->cbLimitCacheDirSize->isChecked());
    EXPECT_EQ(f->seMaxCacheDirSize->value(), 100) << "shown at the range's end";
    f->seAutoDeleteCacheFileDate->setValue(45);
    const QString elsewhere = fTemp.path() + QStringLiteral("/cache elsewhere/");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    f->edCacheDir->setText(elsewhere);
    f->btClearCacheDir->click();
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|已清空Cache目录中的临时文件。"));
    // Clearing uses the stored cache folder, not the path just typed into the edit.
    EXPECT_EQ(a.ClearedFolders, QStringList{cacheDir}) << "the folder in use, not the one typed";

    // Security: the stored level, then another.
    EXPECT_TRUE(f->rbRecvFileSafeMiddle->isChecked());
    EXPECT_TRUE(f->cbAllowURL->isChecked());
    f->rbRecvFileSafeLow->click();
    f->cbAllowURL->click();
    f->cbShowHistoryInNewWindow->setChecked(true);
    // Basic page.
    EXPECT_TRUE(f->cbShowMainFormOnStart->isChecked());
    f->cbShowMainFormOnStart->click();

    // OK applies every page and notifies the main window after each one, so the counter grows by
    // at least 3.
    const int changesBefore = a.SettingsChanges;
    f->btOK->click();
    EXPECT_TRUE(Windows<QMessageBox>().empty());
    // The start-up box was unticked, so the main window is not shown at start.
    EXPECT_FALSE(a.StartShown);
    EXPECT_GE(a.SettingsChanges, changesBefore + 3) << "the main window is told after each page";
    EXPECT_TRUE(settings.HintAndSound.PlaySoundOnGetSystemMessage) << "the main window's own copy changed";

    const auto back = ReadBack(a);
    EXPECT_TRUE(back->HintAndSound.PlaySoundOnGetSystemMessage);
    EXPECT_EQ(back->HintAndSound.GetSystemMessageSoundFile, QStringLiteral(QX_SOURCE_DIR "/data/GXQM/Sound/SystemMessage.wav"));
    EXPECT_TRUE(back->ReceiveFile.UseCacheDir);
    EXPECT_EQ(back->ReceiveFile.MaxSize, 7) << "untouched, it goes back as stored";
    EXPECT_EQ(back->ReceiveFile.DeleteDays, 45);
    // The typed folder is saved, even though clearing used the old one.
    EXPECT_EQ(back->ReceiveFile.CacheDir, elsewhere);
    EXPECT_EQ(back->Safe.RecvFileSafeLevel, 2);
    EXPECT_FALSE(back->Safe.AllowURL);
    EXPECT_TRUE(back->Safe.ShowHistoryInNewWindow);
}

TEST_F(DialogTest, LoggedOutTheLoginsPagesAreDisabledAndNotWritten)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    a.LoadSettings();
    // The file's bytes before logout; after Apply they must be identical.
    const QString hintFile = a.Settings->Folders().UserFile(THintAndSoundConfig::FileName);
    const QByteArray before = qxtest::ReadFileBytes(hintFile);
    a.Client().Logout();
    // Logging out happens asynchronously, so the test waits before opening the dialog.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !a.Client().IsLoggedIn(); }));

    TOptionsForm* f = a.Dialogs.ShowOptionsForm(TOptionsForm::pgBasic);
    ASSERT_NE(f, nullptr);
    // The hint, file-transfer and security pages depend on a logged-in account, so they are
    // disabled while logged out.
    for (int page : {TOptionsForm::pgHintAndSound, TOptionsForm::pgReceiveFile, TOptionsForm::pgSafe})
        EXPECT_FALSE(f->PageControl->widget(page)->isEnabled()) << page;
    EXPECT_TRUE(f->PageControl->widget(TOptionsForm::pgBasic)->isEnabled());
    // This toggle is on a disabled page, so Apply must not write it to the file.
    f->cbPlaySoundOnOnline->setChecked(!f->cbPlaySoundOnOnline->isChecked());
    f->cbShowMainFormOnStart->setChecked(false);
    ASSERT_TRUE(f->btApplyClick());
    EXPECT_FALSE(a.StartShown) << "the basic page still works";
    EXPECT_EQ(qxtest::ReadFileBytes(hintFile), before);
}

TEST_F(DialogTest, HotKeysChangeAtOnceRefusedOnesAreReportedAndApplyStoresThem)
{
    TFakeGrabber grabber;
    GrabberScope scope(&grabber);
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    a.LoadSettings();
    // A stored key that the dialog has to show when it opens.
    a.ViewKey.SetKey(scCtrl | scAlt | 'Z');
    grabber.Taken = scCtrl | scAlt | 'A';

    TOptionsForm* f = a.Dialogs.ShowOptionsForm(TOptionsForm::pgBasic);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->HKViewMsg->HotKey(), scCtrl | scAlt | 'Z');

    // A key press in the editor changes the main window's hot key immediately and registers it,
    // without waiting for Apply.
    QTest::keyClick(f->HKViewMsg, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(a.ViewKey.Key(), scCtrl | scAlt | 'X') << "set on the main window at once";
    EXPECT_TRUE(a.ViewKey.Registered());
    EXPECT_TRUE(f->btApply->isEnabled());
    EXPECT_TRUE(Windows<QMessageBox>().empty());

    QTest::keyClick(f->HKScreen, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    // The fake grabber refuses Ctrl+Alt+A, so the user is told, but the key is still assigned.
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|热键已经被使用，请重新设置！"));
    EXPECT_EQ(a.ScreenKey.Key(), scCtrl | scAlt | 'A') << "kept, though not registered";
    EXPECT_FALSE(a.ScreenKey.Registered());

    // Backspace does not clear the key: both the main window and the editor keep Ctrl+Alt+X.
    QTest::keyClick(f->HKViewMsg, Qt::Key_Backspace);
    EXPECT_EQ(a.ViewKey.Key(), scCtrl | scAlt | 'X') << "clearing changes nothing";
    EXPECT_EQ(f->HKViewMsg->HotKey(), scCtrl | scAlt | 'X');

    // The share-comment switch acts at once too; Apply writes it with the keys.
    const bool share = a.Settings->Style.ShowShareComment;
    const int changes = a.SettingsChanges;
    // This switch also changes the live setting immediately and counts exactly one change
    // notification.
    f->cbReceiveShareComment->click();
    EXPECT_EQ(a.Settings->Style.ShowShareComment, !share);
    EXPECT_EQ(a.SettingsChanges, changes + 1);

    ASSERT_TRUE(f->btApplyClick());
    // The read-back shows Apply wrote both keys, including the one that was refused, together with
    // the share-comment switch.
    const auto back = ReadBack(a);
    EXPECT_EQ(back->Style.ViewMsgHotKey, scCtrl | scAlt | 'X');
    EXPECT_EQ(back->Style.ScreenHotKey, scCtrl | scAlt | 'A');
    EXPECT_EQ(back->Style.ShowShareComment, !share);
}

TEST_F(DialogTest, DeviceChoiceIsKeptInAVSetsWhichIsMadeWhenMissing)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    auto devices = std::make_shared<TTestMediaDevices>();
    // The second name has 9 characters plus 40, so the dialog has to shorten it.
    devices->InputNames = {QStringLiteral("板载麦克风"), QStringLiteral("USB 耳机麦克风") + QString(40, QChar(u'长'))};
    devices->OutputNames = {QStringLiteral("扬声器")};
    a.Client().MediaDevices = devices;
    TClientSettings& settings = a.Client().Settings();
    const QString file = settings.AVSetsFile();
    // The file is removed so the dialog itself has to create it.
    ASSERT_TRUE(QFile::remove(file));

    TOptionsForm* f = a.Dialogs.ShowOptionsForm(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->RecordComboBox->count(), 2);
    EXPECT_EQ(f->RecordComboBox->itemText(1).size(), 32) << "names are cut to 32 characters";
    EXPECT_EQ(f->cmbCap->currentText(), QStringLiteral("测试摄像头"));
    // A timer writes the file, so the test allows up to 5 seconds for it to appear.
    ASSERT_TRUE(qxtest::WaitFor([&] { return QFile::exists(file); }, 5000)) << "the timer makes the file";
    EXPECT_EQ(DeviceId(file, QStringLiteral("MicDevice")), QStringLiteral("0"));
    EXPECT_EQ(DeviceId(file, QStringLiteral("VideoDevice")), QStringLiteral("0"));

    // Picking the second microphone rewrites MicDevice as "1" on the next timer tick, without a
    // message box.
    f->RecordComboBox->setCurrentIndex(1);
    EXPECT_TRUE(qxtest::WaitFor([&] { return DeviceId(file, QStringLiteral("MicDevice")) == QStringLiteral("1"); }, 5000));
    EXPECT_TRUE(Windows<QMessageBox>().empty());
    f->close();

    // The engine's writer: nothing written while the file holds the choice; an
    // empty list is kept as -1 and read back as device 0.
    settings.LoadAVSets();
    EXPECT_EQ(settings.MicDeviceIndex, 1);
    // false means nothing was written, because the file already holds the current choice.
    EXPECT_FALSE(settings.SaveAVSets());
    settings.SpeakerDeviceIndex = -1;
    EXPECT_TRUE(settings.SaveAVSets());
    // -1 is written as it is, and reading it back gives device 0.
    EXPECT_EQ(DeviceId(file, QStringLiteral("SpeakerDevice")), QStringLiteral("-1"));
    settings.LoadAVSets();
    EXPECT_EQ(settings.SpeakerDeviceIndex, 0);

    // Reopened, the dialog selects what was stored.
    devices->OutputNames.clear();
    TOptionsForm* g = a.Dialogs.ShowOptionsForm(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->RecordComboBox->currentIndex(), 1);
    EXPECT_EQ(g->PlayComboBox->count(), 0);
}
