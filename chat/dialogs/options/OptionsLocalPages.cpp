// The pages whose values belong to the main window: login start-up and hot
// keys, hints and sounds, file transfer, the local part of security. They are
// read from and written to the main window's settings files; the three pages
// of the login's files stay disabled while logged out.
#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/options/HotKeyEdit.h"
#include "chat/dialogs/options/KeptValue.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "engine/core/QuorvixClient.h"
#include "platform/FolderPath.h"
#include "platform/OpenFolder.h"
#include "suite/config/QXHotKey.h"
#include "suite/config/UserSettings.h"
#include "ui/controls/QuorvixButton.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

TQuorvixButton* SmallButton(QWidget* parent, const QString& text)
{
    // The button is parented to the given widget, which owns and deletes it. The minimum size of
    // 75 by 21 keeps a short caption from shrinking the button below that.
    auto* b = new TQuorvixButton(parent);
    b->setText(text);
    b->setMinimumSize(75, 21);
    return b;
}

QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Path fields are never typed into. They are filled by Load or by a chooser dialog. setText
    // still emits textChanged, so those connections fire as usual.
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

// ---- Basic page: start-up and hot keys ----

void TOptionsForm::BuildHotKeyGroup(QWidget* page, QBoxLayout* layout)
{
    auto* keys = new QGroupBox(QStringLiteral(" 热键 "), page);
    auto* form = new QFormLayout(keys);
    HKViewMsg = new THotKeyEdit(keys);
    HKScreen = new THotKeyEdit(keys);
    form->addRow(QStringLiteral("提取消息："), HKViewMsg);
    form->addRow(QStringLiteral("捕捉屏幕："), HKScreen);
    layout->addWidget(keys);
    // The keys belong to the main window, which holds them while the dialog lives.
    if (TQXHotKey* key = fHost.ViewMsgHotKey())
        HKViewMsg->SetHotKey(key->Key());
    if (TQXHotKey* key = fHost.ScreenHotKey())
        HKScreen->SetHotKey(key->Key());
    // A null key pointer converts to false, so an edit whose key the host does not hold stays
    // disabled and also keeps its default empty value.
    HKViewMsg->setEnabled(fHost.ViewMsgHotKey());
    HKScreen->setEnabled(fHost.ScreenHotKey());
    // Each lambda asks the host for its key at the moment of the change instead of capturing the
    // pointer. HotKeyChanged then returns early if the host has none by then.
    connect(HKViewMsg, &THotKeyEdit::HotKeyChanged, this, [this](int key) { HotKeyChanged(fHost.ViewMsgHotKey(), key); });
    connect(HKScreen, &THotKeyEdit::HotKeyChanged, this, [this](int key) { HotKeyChanged(fHost.ScreenHotKey(), key); });
}

void TOptionsForm::HotKeyChanged(TQXHotKey* hotKey, int key)
{
    if (!hotKey)
        return;
    // The edit to correct is chosen by comparing with the host's view-message key. Any other key
    // object maps to the screen-capture edit.
    THotKeyEdit* edit = hotKey == fHost.ViewMsgHotKey() ? HKViewMsg : HKScreen;
    if (key == 0) {
        // Clearing is not a choice: the field shows the key still in use.
        edit->SetHotKey(hotKey->Key());
        return;
    }
    // The new key is set before the check, so Registered reports on this key. Only when it is
    // registered, or global keys are unavailable, is the dialog marked changed.
    hotKey->SetKey(key);
    // Without global hot keys on this desktop the key is only kept, to be
    // registered where they exist; that is no conflict to report.
    if (hotKey->Registered() || !TQXHotKey::Available())
        SetsChanged();
    else
        ShowHintBox(this, QStringLiteral("热键已经被使用，请重新设置！"));
}

void TOptionsForm::LoadBasicLocal()
{
    cbShowMainFormOnStart->setChecked(fHost.ShowMainFormOnStart());
}

void TOptionsForm::ApplyBasicLocal()
{
    fHost.SetShowMainFormOnStart(cbShowMainFormOnStart->isChecked());
}

void TOptionsForm::ApplyHotKeys()
{
    TUserSettings* settings = fHost.UserSettings();
    // Without the login's settings there is nowhere to store anything. In that case neither the
    // keys nor the share-comment flag are written.
    if (!settings)
        return;
    TStyleConfig& style = settings->Style;
    // The values come from the host's live key objects, which HotKeyChanged has already updated,
    // not from the edit widgets.
    if (TQXHotKey* key = fHost.ViewMsgHotKey())
        style.ViewMsgHotKey = key->Key();
    if (TQXHotKey* key = fHost.ScreenHotKey())
        style.ScreenHotKey = key->Key();
    // The share-comment check sits on the security page but is kept in the style settings, so it
    // is saved in the same write as the hot keys.
    style.ShowShareComment = cbReceiveShareComment->isChecked();
    style.SaveHotKeyConfig();
}

// ---- Hints and sounds ----

QWidget* TOptionsForm::BuildHintAndSoundPage()
{
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* hints = new QGroupBox(QStringLiteral(" 提示 "), page);
    auto* hl = new QVBoxLayout(hints);
    cbShowHintOnOnline = new QCheckBox(QStringLiteral("好友上线时显示提示窗口(&U)"), hints);
    cbShowHintOnOffline = new QCheckBox(QStringLiteral("好友离线时显示提示窗口(&D)"), hints);
    cbDontShowHintOnBusy = new QCheckBox(QStringLiteral("我的状态为“忙碌”时不显示上下线提示窗口(&B)"), hints);
    for (QCheckBox* box : {cbShowHintOnOnline, cbShowHintOnOffline, cbDontShowHintOnBusy})
        hl->addWidget(box);
    l->addWidget(hints);

    auto* sounds = new QGroupBox(QStringLiteral(" 声音 "), page);
    auto* sl = new QVBoxLayout(sounds);
    // The members are references to the form's own pointer members. Assigning through a row
    // therefore sets those members directly.
    struct TRow {
        QCheckBox*& check;
        QLineEdit*& path;
        TQuorvixButton*& choose;
        TQuorvixButton*& play;
        const char* caption;
    };
    const TRow rows[] = {
        {cbPlaySoundOnOnline, edOnlineEventSound, sbSelOnlineEventSound, sbPlayOnlineEventSound, "好友上线时发出声音(&P)"},
        {cbPlaySoundOnOffline, edOfflineEventSound, sbSelOfflineEventSound, sbPlayOfflineEventSound,
         "好友离线时发出声音(&Q)"},
        {cbPlaySoundOnGetMessage, edMessageEventSound, sbSelMessageEventSound, sbPlayMessageEventSound,
         "收到消息时发出声音(&M)"},
        {cbPlaySoundOnGetSystemMessage, edSystemMessageEventSound, sbSelSystemMessageEventSound,
         sbPlaySystemMessageEventSound, "收到系统消息时发出声音(&S)"},
    };
    // Each row yields a check, a read-only path, a choose button and a play button under it. The
    // path line is indented by 18 pixels.
    for (const TRow& row : rows) {
        row.check = new QCheckBox(QString::fromUtf8(row.caption), sounds);
        sl->addWidget(row.check);
        auto* line = new QHBoxLayout();
        line->addSpacing(18);
        row.path = ReadOnlyEdit(sounds);
        row.choose = SmallButton(sounds, QStringLiteral("选择..."));
        row.play = SmallButton(sounds, QStringLiteral("播放"));
        line->addWidget(row.path, 1);
        line->addWidget(row.choose);
        line->addWidget(row.play);
        sl->addLayout(line);
        // A plain copy of the new edit pointer for the lambdas. Capturing row would keep a
        // reference into the rows array, which ends with this function.
        QLineEdit* path = row.path;
        // Toggling a sound check enables or disables that row's buttons through UpdateSoundButtons
        // before marking the change.
        connect(row.check, &QCheckBox::toggled, this, [this] {
            UpdateSoundButtons();
            SetsChanged();
        });
        connect(row.path, &QLineEdit::textChanged, this, [this] { SetsChanged(); });
        connect(row.choose, &QPushButton::clicked, this, [this, path] { ChooseSoundFile(path); });
        connect(row.play, &QPushButton::clicked, this, [this, path] { PlayWav(path->text()); });
    }
    l->addWidget(sounds);

    auto* flashes = new QGroupBox(QStringLiteral(" 高亮 "), page);
    auto* fl = new QVBoxLayout(flashes);
    cbFlashCaptionOnOnline = new QCheckBox(QStringLiteral("好友转为在线状态时高亮显示联系人名称(&H)"), flashes);
    cbFlashImageOnGetMessage = new QCheckBox(QStringLiteral("当收到消息时闪烁联系人图标(&F)"), flashes);
    fl->addWidget(cbFlashCaptionOnOnline);
    fl->addWidget(cbFlashImageOnGetMessage);
    l->addWidget(flashes);
    l->addStretch();
    // The hint and flash checks only mark the dialog changed. Nothing else depends on them here.
    for (QCheckBox* box : {cbShowHintOnOnline, cbShowHintOnOffline, cbDontShowHintOnBusy, cbFlashCaptionOnOnline,
                           cbFlashImageOnGetMessage})
        connect(box, &QCheckBox::toggled, this, [this] { SetsChanged(); });
    return page;
}

void TOptionsForm::UpdateSoundButtons()
{
    // The path edits are not listed, so a stored file stays visible and enabled while its sound is
    // switched off. Only choose and play follow each check.
    const std::pair<QCheckBox*, std::pair<TQuorvixButton*, TQuorvixButton*>> rows[] = {
        {cbPlaySoundOnOnline, {sbSelOnlineEventSound, sbPlayOnlineEventSound}},
        {cbPlaySoundOnOffline, {sbSelOfflineEventSound, sbPlayOfflineEventSound}},
        {cbPlaySoundOnGetMessage, {sbSelMessageEventSound, sbPlayMessageEventSound}},
        {cbPlaySoundOnGetSystemMessage, {sbSelSystemMessageEventSound, sbPlaySystemMessageEventSound}},
    };
    for (const auto& [check, buttons] : rows) {
        buttons.first->setEnabled(check->isChecked());
        buttons.second->setEnabled(check->isChecked());
    }
}

void TOptionsForm::ChooseSoundFile(QLineEdit* edit)
{
    auto* dialog = new QFileDialog(this, QString(), QFileInfo(edit->text()).absolutePath(),
                                   QStringLiteral("声音文件(*.wav)"));
    // The dialog is shown with open() and deletes itself on close, so this method returns at once.
    // The edit changes only if a file is actually picked.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!edit->text().isEmpty())
        dialog->selectFile(edit->text());
    // The edit is the connection's context, so the connection ends if the edit is destroyed before
    // the dialog.
    connect(dialog, &QFileDialog::fileSelected, edit, [edit](const QString& file) { edit->setText(file); });
    dialog->open();
}

void TOptionsForm::PlayWav(const QString& fileName)
{
    // An empty path, or one whose file no longer exists, is ignored silently rather than handed to
    // the host.
    if (!fileName.isEmpty() && QFileInfo::exists(fileName))
        fHost.PlaySoundFile(fileName);
}

void TOptionsForm::LoadHintAndSound(bool loggedIn)
{
    // The login's files: nothing to show while logged out or before they are read.
    const bool available = loggedIn && fHost.UserSettings();
    // The whole page is disabled when the settings cannot be read. In that state the widgets keep
    // whatever they last showed.
    PageControl->widget(pgHintAndSound)->setEnabled(available);
    if (!available)
        return;
    const THintAndSoundConfig& h = fHost.UserSettings()->HintAndSound;
    cbShowHintOnOnline->setChecked(h.ShowHintOnOnline);
    cbShowHintOnOffline->setChecked(h.ShowHintOnOffline);
    cbDontShowHintOnBusy->setChecked(h.DontShowHintOnBusy);
    cbPlaySoundOnOnline->setChecked(h.PlaySoundOnOnline);
    cbPlaySoundOnOffline->setChecked(h.PlaySoundOnOffline);
    cbPlaySoundOnGetMessage->setChecked(h.PlaySoundOnGetMessage);
    cbPlaySoundOnGetSystemMessage->setChecked(h.PlaySoundOnGetSystemMessage);
    edOnlineEventSound->setText(h.OnlineSoundFile);
    edOfflineEventSound->setText(h.OfflineSoundFile);
    edMessageEventSound->setText(h.GetMessageSoundFile);
    edSystemMessageEventSound->setText(h.GetSystemMessageSoundFile);
    cbFlashCaptionOnOnline->setChecked(h.FlashCaptionOnOnline);
    cbFlashImageOnGetMessage->setChecked(h.FlashImageOnGetMessage);
    // Refreshed explicitly because setChecked emits toggled only when the state actually changes.
    // A check that kept its state would otherwise leave its buttons stale.
    UpdateSoundButtons();
}

void TOptionsForm::ApplyHintAndSound()
{
    // Precondition: UserSettings() must be non-null. Unlike the Load method, this one does not
    // test it, so it must only run while the page was available.
    THintAndSoundConfig& h = fHost.UserSettings()->HintAndSound;
    h.ShowHintOnOnline = cbShowHintOnOnline->isChecked();
    h.ShowHintOnOffline = cbShowHintOnOffline->isChecked();
    h.DontShowHintOnBusy = cbDontShowHintOnBusy->isChecked();
    h.PlaySoundOnOnline = cbPlaySoundOnOnline->isChecked();
    h.PlaySoundOnOffline = cbPlaySoundOnOffline->isChecked();
    h.PlaySoundOnGetMessage = cbPlaySoundOnGetMessage->isChecked();
    h.PlaySoundOnGetSystemMessage = cbPlaySoundOnGetSystemMessage->isChecked();
    h.FlashCaptionOnOnline = cbFlashCaptionOnOnline->isChecked();
    h.FlashImageOnGetMessage = cbFlashImageOnGetMessage->isChecked();
    h.OnlineSoundFile = edOnlineEventSound->text();
    h.OfflineSoundFile = edOfflineEventSound->text();
    h.GetMessageSoundFile = edMessageEventSound->text();
    h.GetSystemMessageSoundFile = edSystemMessageEventSound->text();
    // The host is notified of the new values before this section is written to its file.
    fHost.UserSettingsChanged();
    h.SaveHintAndSoundConfig();
}

// ---- File transfer ----

QWidget* TOptionsForm::BuildReceiveFilePage()
{
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* receive = new QGroupBox(QStringLiteral(" 接收文件 "), page);
    auto* rl = new QVBoxLayout(receive);
    rl->addWidget(new QLabel(QStringLiteral("默认将接收到的文件保存至以下文件夹中:"), receive));
    auto* recvLine = new QHBoxLayout();
    edRecvFileDir = ReadOnlyEdit(receive);
    btChangeRecvDir = SmallButton(receive, QStringLiteral("更改目录..."));
    recvLine->addWidget(edRecvFileDir, 1);
    recvLine->addWidget(btChangeRecvDir);
    rl->addLayout(recvLine);
    l->addWidget(receive);

    auto* cache = new QGroupBox(QStringLiteral(" 断点续传 "), page);
    auto* cl = new QVBoxLayout(cache);
    cbUseCacheDir = new QCheckBox(QStringLiteral("使用断点续传机制接收文件(推荐)(&F)"), cache);
    cl->addWidget(cbUseCacheDir);
    cl->addWidget(new QLabel(QStringLiteral("Cache目录位置:"), cache));
    auto* cacheLine = new QHBoxLayout();
    edCacheDir = ReadOnlyEdit(cache);
    cacheLine->addWidget(edCacheDir, 1);
    cl->addLayout(cacheLine);
    auto* cacheButtons = new QHBoxLayout();
    btChangeCacheDir = SmallButton(cache, QStringLiteral("更改目录..."));
    btClearCacheDir = SmallButton(cache, QStringLiteral("清空目录"));
    btOpenCacheDir = SmallButton(cache, QStringLiteral("打开目录"));
    cacheButtons->addStretch();
    for (TQuorvixButton* b : {btChangeCacheDir, btClearCacheDir, btOpenCacheDir})
        cacheButtons->addWidget(b);
    cl->addLayout(cacheButtons);
    // Builds one check, spin and label line in the cache group. low and high bound the spin, step
    // is its increment, and initial is what shows before Load replaces it.
    auto spinRow = [&](QCheckBox*& check, QSpinBox*& spin, const QString& before, const QString& after, int low,
                       int high, int step, int initial) {
        auto* line = new QHBoxLayout();
        check = new QCheckBox(before, cache);
        spin = new QSpinBox(cache);
        spin->setRange(low, high);
        spin->setSingleStep(step);
        spin->setValue(initial);
        // The spin is registered with the dialog's loading flag. Load fills it through
        // LoadKeptValue and Apply reads it back through KeptValue rather than value().
        KeepStoredUnlessEdited(spin, &fLoading);
        line->addWidget(check);
        line->addWidget(spin);
        line->addWidget(new QLabel(after, cache));
        line->addStretch();
        cl->addLayout(line);
        // Each row's check goes through UpdateCacheControls, which enables the spin only when both
        // this check and the cache switch are on.
        connect(check, &QCheckBox::toggled, this, [this] {
            UpdateCacheControls();
            SetsChanged();
        });
        connect(spin, &QSpinBox::valueChanged, this, [this] { SetsChanged(); });
    };
    // Example: the size limit runs from 100 to 10000 MB in steps of 100 and shows 1000 until a
    // stored value is loaded.
    spinRow(cbLimitCacheDirSize, seMaxCacheDirSize, QStringLiteral("当Cache目录空间大小超过"),
            QStringLiteral("MB时提醒我清理空间。"), 100, 10000, 100, 1000);
    // The day count runs from 1 to 365 in steps of 1, starting at 30.
    spinRow(cbAutoDeleteCacheFile, seAutoDeleteCacheFileDate, QStringLiteral("自动删除Cache目录中"),
            QStringLiteral("天内未使用过的临时文件。"), 1, 365, 1, 30);
    // The big-file threshold runs from 10 to 500 MB in steps of 1, starting at 30.
    spinRow(cbDontUseCacheFileOnBigFile, seDontUseCacheFileOnBigFileSize, QStringLiteral("因移动文件需要时间,故不将超过"),
            QStringLiteral("MB的文件保存至Cache目录。"), 10, 500, 1, 30);
    l->addWidget(cache);

    auto* scan = new QGroupBox(QStringLiteral(" 病毒扫描 "), page);
    auto* vl = new QVBoxLayout(scan);
    cbScanVirus = new QCheckBox(QStringLiteral("使用下列程序扫描文件中的病毒(&V)"), scan);
    vl->addWidget(cbScanVirus);
    auto* scanLine = new QHBoxLayout();
    edScanVirusProgram = ReadOnlyEdit(scan);
    btSelScanVirusProgram = SmallButton(scan, QStringLiteral("选择文件..."));
    scanLine->addWidget(edScanVirusProgram, 1);
    scanLine->addWidget(btSelScanVirusProgram);
    vl->addLayout(scanLine);
    l->addWidget(scan);
    l->addStretch();

    // All three edits are read-only. Their text changes come only from Load or from the folder and
    // program choosers.
    for (QLineEdit* e : {edRecvFileDir, edCacheDir, edScanVirusProgram})
        connect(e, &QLineEdit::textChanged, this, [this] { SetsChanged(); });
    // Both checks run UpdateCacheControls, which sets the cache controls from cbUseCacheDir and
    // the scan button from cbScanVirus.
    for (QCheckBox* box : {cbUseCacheDir, cbScanVirus})
        connect(box, &QCheckBox::toggled, this, [this] {
            UpdateCacheControls();
            SetsChanged();
        });
    connect(btChangeRecvDir, &QPushButton::clicked, this,
            [this] { ChooseFolder(edRecvFileDir, QStringLiteral("请选择默认的接收文件目录")); });
    connect(btChangeCacheDir, &QPushButton::clicked, this,
            [this] { ChooseFolder(edCacheDir, QStringLiteral("请选择Cache目录的位置")); });
    // Both act on the folder in use, not on one chosen but not yet applied.
    connect(btClearCacheDir, &QPushButton::clicked, this, [this] {
        if (TUserSettings* settings = fHost.UserSettings()) {
            // The folder is read from the stored settings, so a folder picked in edCacheDir but
            // not yet applied is not the one cleared. Nothing happens while the settings are
            // absent.
            fHost.ClearCacheFolder(settings->ReceiveFile.CacheDir);
            ShowHintBox(this, QStringLiteral("已清空Cache目录中的临时文件。"));
        }
    });
    connect(btOpenCacheDir, &QPushButton::clicked, this, [this] {
        if (TUserSettings* settings = fHost.UserSettings())
            OpenFolderInFileManager(settings->ReceiveFile.CacheDir);
    });
    connect(btSelScanVirusProgram, &QPushButton::clicked, this, [this] {
        auto* dialog = new QFileDialog(this, QString(), QFileInfo(edScanVirusProgram->text()).absolutePath(),
                                       QStringLiteral("可执行文件(*)"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        // The filter lists directories for navigation and only executable files, without the . and
        // .. entries.
        dialog->setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
        connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) {
            // Any program may scan, but it must be one that can be started.
            if (!QFileInfo(file).isExecutable()) {
                // A chosen file that is not executable is refused with a hint, and the edit keeps
                // its previous program.
                ShowHintBox(this, QStringLiteral("“%1”不是可执行程序，请选择杀毒软件的程序文件。").arg(file));
                return;
            }
            edScanVirusProgram->setText(file);
        });
        dialog->open();
    });
    return page;
}

void TOptionsForm::ChooseFolder(QLineEdit* edit, const QString& prompt)
{
    // The dialog starts in the folder currently shown in the edit.
    auto* dialog = new QFileDialog(this, prompt, edit->text());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    // An empty choice leaves the edit as it was. Otherwise the folder is stored as WithSlash
    // returns it.
    connect(dialog, &QFileDialog::fileSelected, edit, [edit](const QString& folder) {
        if (!folder.isEmpty())
            edit->setText(WithSlash(folder));
    });
    dialog->open();
}

void TOptionsForm::UpdateCacheControls()
{
    // The cache folder edit is not in this list and stays enabled, but it is read-only anyway.
    const bool cache = cbUseCacheDir->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{btChangeCacheDir, btClearCacheDir, btOpenCacheDir,
                                                      cbLimitCacheDirSize, cbAutoDeleteCacheFile,
                                                      cbDontUseCacheFileOnBigFile})
        w->setEnabled(cache);
    // Each spin needs both switches. For example, with the cache on and the size check off, the
    // size check stays enabled while its spin is disabled.
    seMaxCacheDirSize->setEnabled(cache && cbLimitCacheDirSize->isChecked());
    seAutoDeleteCacheFileDate->setEnabled(cache && cbAutoDeleteCacheFile->isChecked());
    seDontUseCacheFileOnBigFileSize->setEnabled(cache && cbDontUseCacheFileOnBigFile->isChecked());
    // The scan-program button follows cbScanVirus alone, independent of the cache switch. The
    // program path edit is never disabled here.
    btSelScanVirusProgram->setEnabled(cbScanVirus->isChecked());
}

void TOptionsForm::LoadReceiveFile(bool loggedIn)
{
    // The login's files: nothing to show while logged out or before they are read.
    const bool available = loggedIn && fHost.UserSettings();
    PageControl->widget(pgReceiveFile)->setEnabled(available);
    if (!available)
        return;
    const TReceiveFileConfig& r = fHost.UserSettings()->ReceiveFile;
    edRecvFileDir->setText(r.RecvFileDir);
    cbUseCacheDir->setChecked(r.UseCacheDir);
    edCacheDir->setText(r.CacheDir);
    cbLimitCacheDirSize->setChecked(r.LimitCacheDirSize);
    // The stored numbers go through LoadKeptValue instead of setValue. This pairs with KeptValue
    // in ApplyReceiveFile and with the registration in spinRow.
    LoadKeptValue(seMaxCacheDirSize, r.MaxSize);
    cbAutoDeleteCacheFile->setChecked(r.AudoDeleteCacheFile);
    LoadKeptValue(seAutoDeleteCacheFileDate, r.DeleteDays);
    cbDontUseCacheFileOnBigFile->setChecked(r.DontUseCacheFileOnBigFile);
    LoadKeptValue(seDontUseCacheFileOnBigFileSize, r.BigFileSize);
    cbScanVirus->setChecked(r.ScanVirus);
    edScanVirusProgram->setText(r.ScanVirusProgram);
    // Called last so the enable states match the loaded checks, including checks whose state did
    // not change and so emitted no toggled.
    UpdateCacheControls();
}

void TOptionsForm::ApplyReceiveFile()
{
    // Precondition: as with ApplyHintAndSound, UserSettings() must be non-null because it is
    // dereferenced without a test.
    TReceiveFileConfig& r = fHost.UserSettings()->ReceiveFile;
    r.RecvFileDir = edRecvFileDir->text();
    r.UseCacheDir = cbUseCacheDir->isChecked();
    r.CacheDir = edCacheDir->text();
    r.LimitCacheDirSize = cbLimitCacheDirSize->isChecked();
    r.MaxSize = KeptValue(seMaxCacheDirSize);
    r.AudoDeleteCacheFile = cbAutoDeleteCacheFile->isChecked();
    r.DeleteDays = KeptValue(seAutoDeleteCacheFileDate);
    r.DontUseCacheFileOnBigFile = cbDontUseCacheFileOnBigFile->isChecked();
    r.BigFileSize = KeptValue(seDontUseCacheFileOnBigFileSize);
    r.ScanVirus = cbScanVirus->isChecked();
    r.ScanVirusProgram = edScanVirusProgram->text();
    fHost.UserSettingsChanged();
    r.SaveReceiveFileConfig();
}

// ---- Security, local part ----

void TOptionsForm::BuildSafeLocalPart(QWidget* page, QBoxLayout* layout)
{
    auto* level = new QGroupBox(QStringLiteral(" 文件接收 "), page);
    // The two groups are kept so LoadSafe can disable them apart from the page, which follows the
    // login state alone.
    fSafeLevelGroup = level;
    auto* ll = new QGridLayout(level);
    // The row order gives the stored level: high is 0, middle 1, low 2. This is the same order as
    // the array in LoadSafe and the chain in ApplySafe.
    const std::pair<QRadioButton**, std::pair<const char*, const char*>> levels[] = {
        {&rbRecvFileSafeHigh, {"安全级别 - 高", "阻止接收任何文件"}},
        {&rbRecvFileSafeMiddle, {"安全级别 - 中(推荐)", "阻止接收任何可执行文件"}},
        {&rbRecvFileSafeLow, {"安全级别 - 低", "允许接收任何文件"}},
    };
    int row = 0;
    for (const auto& [button, texts] : levels) {
        *button = new QRadioButton(QString::fromUtf8(texts.first), level);
        ll->addWidget(*button, row, 0);
        ll->addWidget(new QLabel(QString::fromUtf8(texts.second), level), row, 1);
        // In an exclusive group, toggled fires for both the button turned off and the one turned
        // on, so one click calls SetsChanged twice.
        connect(*button, &QRadioButton::toggled, this, [this] { SetsChanged(); });
        ++row;
    }
    layout->addWidget(level);

    auto* messages = new QGroupBox(QStringLiteral(" 消息 "), page);
    fSafeMessageGroup = messages;
    auto* ml = new QVBoxLayout(messages);
    cbAllowURL = new QCheckBox(QStringLiteral("允许在聊天窗口中显示链接"), messages);
    cbAutoSaveMessage = new QCheckBox(QStringLiteral("自动保存聊天历史记录"), messages);
    cbShowHistoryInNewWindow = new QCheckBox(QStringLiteral("允许在新聊天窗口中查看最近的聊天记录"), messages);
    cbReceiveShareComment = new QCheckBox(QStringLiteral("接收好友分享网页评论的提示信息"), messages);
    for (QCheckBox* box : {cbAllowURL, cbAutoSaveMessage, cbShowHistoryInNewWindow, cbReceiveShareComment})
        ml->addWidget(box);
    layout->addWidget(messages);
    // The share-comment check is left out of this loop because it has its own handler below.
    for (QCheckBox* box : {cbAllowURL, cbAutoSaveMessage, cbShowHistoryInNewWindow})
        connect(box, &QCheckBox::toggled, this, [this] { SetsChanged(); });

    // Loaded before the handler is connected. Since clicked is emitted only by user action and not
    // by setChecked, loading the value does not write it back.
    if (TUserSettings* settings = fHost.UserSettings())
        cbReceiveShareComment->setChecked(settings->Style.ShowShareComment);
    // Takes effect at once; Apply writes it with the hot keys.
    connect(cbReceiveShareComment, &QCheckBox::clicked, this, [this](bool on) {
        // The flag is written to the settings and announced at once, not on Apply. It is saved to
        // its file later by ApplyHotKeys.
        if (TUserSettings* settings = fHost.UserSettings()) {
            settings->Style.ShowShareComment = on;
            fHost.UserSettingsChanged();
        }
        SetsChanged();
    });
}

void TOptionsForm::LoadSafe(bool loggedIn)
{
    // Only the page itself follows the login state. The two local groups also need the settings,
    // so anything else on the page can be enabled while they are disabled.
    PageControl->widget(pgSafe)->setEnabled(loggedIn);
    const bool available = loggedIn && fHost.UserSettings();
    fSafeLevelGroup->setEnabled(available);
    fSafeMessageGroup->setEnabled(available);
    if (!available)
        return;
    const TSafeConfig& s = fHost.UserSettings()->Safe;
    QRadioButton* levels[] = {rbRecvFileSafeHigh, rbRecvFileSafeMiddle, rbRecvFileSafeLow};
    // A stored level of 3 or more checks no button, and the buttons keep their previous state. For
    // example, a level of 1 checks the middle button.
    if (s.RecvFileSafeLevel < 3)
        levels[s.RecvFileSafeLevel]->setChecked(true);
    cbAllowURL->setChecked(s.AllowURL);
    cbAutoSaveMessage->setChecked(s.AutoSaveMessage);
    cbShowHistoryInNewWindow->setChecked(s.ShowHistoryInNewWindow);
}

void TOptionsForm::ApplySafe()
{
    TSafeConfig& s = fHost.UserSettings()->Safe;
    s.AllowURL = cbAllowURL->isChecked();
    s.AutoSaveMessage = cbAutoSaveMessage->isChecked();
    s.ShowHistoryInNewWindow = cbShowHistoryInNewWindow->isChecked();
    // A stored level no button stands for stays as it was until one is chosen.
    if (rbRecvFileSafeHigh->isChecked())
        s.RecvFileSafeLevel = 0;
    else if (rbRecvFileSafeMiddle->isChecked())
        s.RecvFileSafeLevel = 1;
    else if (rbRecvFileSafeLow->isChecked())
        s.RecvFileSafeLevel = 2;
    // The host is notified before the safety section is saved, the same order as the other Apply
    // methods here.
    fHost.UserSettingsChanged();
    s.SaveSafeConfig();
}
