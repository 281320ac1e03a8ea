/*
 * The options dialog stacks seven listed pages plus an unlisted device page, and the list row
 * chooses the page. There is one form per host in OpenWindows, and ShowOptionsForm refuses a
 * second. When the application itself shows the form, it picks the start page and reloads every
 * page with fLoading set, so the change signals leave Apply off. Apply writes the pages back in a
 * fixed order and stops at the first exception. OK applies and then closes.
 */
#include "chat/dialogs/options/OptionsForm.h"
#include "chat/dialogs/common/FormRegistry.h"

#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixUserCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QHash>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

// Returns nullptr when no form is registered for this host.
TOptionsForm* OptionsWindow(IDialogHost& host) { return OpenWindows<TOptionsForm>().value(&host).data(); }

// Returns nullptr if a form is already open, and does not raise the open one.
TOptionsForm* ShowOptionsForm(IDialogHost& host, int startPage)
{
    if (OptionsWindow(host))
        return nullptr;
    auto* form = new TOptionsForm(host);
    OpenWindows<TOptionsForm>().insert(&host, form);
    // The start page must be set before show(), because showEvent reads it.
    form->SetStartPage(startPage);
    PlaceCascaded(nullptr, form);
    form->show();
    return form;
}

// The caption order matches the pages added below and the TPage enum, so a list row is also a page
// index.
static const char* const kPageCaptions[] = {" 个人信息", " 基本设置", " 提示和声音", " 文件传输",
                                            " 安全    ", " 网络连接", " 更多资料"};

TOptionsForm::TOptionsForm(IDialogHost& host) : TQuorvixSkinForm(host.HostWindow()), fHost(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Dialog, true);
    // Modal without a nested event loop: the opener returns at once.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("翠鸣聊天选项"));
    SetCustomCaption(QStringLiteral("翠鸣聊天选项"));

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout();
    LVOptions = new QListWidget(this);
    LVOptions->setFixedWidth(110);
    for (const char* caption : kPageCaptions)
        LVOptions->addItem(QString::fromUtf8(caption));
    body->addWidget(LVOptions);

    auto* right = new QVBoxLayout();
    lbOptionIndex = new QLabel(this);
    QFont bold = lbOptionIndex->font();
    bold.setBold(true);
    lbOptionIndex->setFont(bold);
    lbOptionIndex->setAutoFillBackground(true);
    lbOptionIndex->setStyleSheet(QStringLiteral("QLabel { background: #808080; color: white; padding: 2px; }"));
    right->addWidget(lbOptionIndex);
    PageControl = new QStackedWidget(this);
    PageControl->addWidget(BuildPersonalPage());
    PageControl->addWidget(BuildBasicPage());
    PageControl->addWidget(BuildHintAndSoundPage());
    PageControl->addWidget(BuildReceiveFilePage());
    PageControl->addWidget(BuildSafePage());
    PageControl->addWidget(BuildConnectPage());
    PageControl->addWidget(BuildPersonalExPage());
    // The device page has no list entry; its choice is still kept.
    PageControl->addWidget(BuildDevicePage());
    right->addWidget(PageControl, 1);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    const auto button = [&](const QString& text) { return AddDialogButton(this, buttons, text); };
    btOK = button(QStringLiteral("确定"));
    btCancel = button(QStringLiteral("取消"));
    btApply = button(QStringLiteral("应用(&A)"));
    layout->addLayout(buttons);

    connect(LVOptions, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row of -1 (no current row) leaves the caption and page as they are.
        if (row < 0)
            return;
        lbOptionIndex->setText(QStringLiteral(" ") + LVOptions->item(row)->text());
        PageControl->setCurrentIndex(row);
    });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btApply, &QPushButton::clicked, this, [this] { btApplyClick(); });

    LoadSystemHeadImages();
    ApplyHostLook(this, host);
    // Apply stays off until an edit calls SetsChanged outside loading.
    btApply->setEnabled(false);
    resize(560, 470);
}

TOptionsForm::~TOptionsForm()
{
    // Removes the entry only if it is still this form or is empty. If closeEvent already removed
    // it and a new form was registered, that form's entry is kept.
    if (OpenWindows<TOptionsForm>().value(&fHost) == this || !OpenWindows<TOptionsForm>().value(&fHost))
        OpenWindows<TOptionsForm>().remove(&fHost);
}

// Unregisters at close, so ShowOptionsForm can open a new form before this one is freed.
void TOptionsForm::closeEvent(QCloseEvent* event)
{
    // Closed is gone for the openers, though the window is freed a moment later.
    if (OpenWindows<TOptionsForm>().value(&fHost) == this)
        OpenWindows<TOptionsForm>().remove(&fHost);
    TQuorvixSkinForm::closeEvent(event);
}

QWidget* TOptionsForm::BuildBasicPage()
{
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* login = new QGroupBox(QStringLiteral(" 登录 "), page);
    auto* ll = new QVBoxLayout(login);
    cbAutoStart = new QCheckBox(QStringLiteral("操作系统启动时自动运行翠鸣(&R)"), login);
    ll->addWidget(cbAutoStart);
    cbShowMainFormOnStart = new QCheckBox(QStringLiteral("翠鸣启动时打开主窗口(&O)"), login);
    ll->addWidget(cbShowMainFormOnStart);
    l->addWidget(login);
    BuildHotKeyGroup(page, l);

    auto* state = new QGroupBox(QStringLiteral(" 我的状态 "), page);
    auto* sl = new QVBoxLayout(state);
    auto* leave = new QHBoxLayout();
    cbAutoLeave = new QCheckBox(QStringLiteral("如果我在"), state);
    edAutoLeaveInterval = new QSpinBox(state);
    // The idle interval runs from 1 to 60 minutes, with 5 before loading.
    edAutoLeaveInterval->setRange(1, 60);
    edAutoLeaveInterval->setValue(5);
    leave->addWidget(cbAutoLeave);
    leave->addWidget(edAutoLeaveInterval);
    leave->addWidget(new QLabel(QStringLiteral("分钟内没有操作计算机，则将状态更改为“离开”。"), state));
    leave->addStretch();
    sl->addLayout(leave);
    cbAutoBusy = new QCheckBox(QStringLiteral("如果正在运行全屏程序，自动将状态更改为“忙碌”。"), state);
    sl->addWidget(cbAutoBusy);
    l->addWidget(state);

    // The camera group is kept but not shown, as its setting still loads and applies.
    auto* camera = new QGroupBox(QStringLiteral(" 摄像头 "), page);
    auto* cl = new QVBoxLayout(camera);
    cbShareCamera = new QCheckBox(QStringLiteral("允许其他人看到我有摄像头。"), camera);
    cl->addWidget(cbShareCamera);
    camera->hide();
    l->addWidget(camera);
    l->addStretch();

    // SetsChanged ignores these toggles while fLoading is set.
    for (QCheckBox* box : {cbAutoStart, cbShowMainFormOnStart, cbAutoBusy, cbShareCamera})
        connect(box, &QCheckBox::toggled, this, [this] { SetsChanged(); });
    // Also enables the minute box only while auto-leave is checked.
    connect(cbAutoLeave, &QCheckBox::toggled, this, [this](bool on) {
        edAutoLeaveInterval->setEnabled(on);
        SetsChanged();
    });
    connect(edAutoLeaveInterval, &QSpinBox::valueChanged, this, [this] { SetsChanged(); });
    return page;
}

QWidget* TOptionsForm::BuildSafePage()
{
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    BuildSafeLocalPart(page, l);
    auto* validate = new QGroupBox(QStringLiteral("身份验证"), page);
    auto* vl = new QVBoxLayout(validate);
    ValidateType1 = new QRadioButton(QStringLiteral("允许任何人把我加为好友"), validate);
    ValidateType2 = new QRadioButton(QStringLiteral("需要身份认证才能把我加为好友"), validate);
    ValidateType3 = new QRadioButton(QStringLiteral("不允许任何人把我加为好友"), validate);
    for (QRadioButton* b : {ValidateType1, ValidateType2, ValidateType3})
        vl->addWidget(b);
    l->addWidget(validate);
    auto* other = new QGroupBox(QStringLiteral("使用其它即时通讯软件"), page);
    auto* ol = new QVBoxLayout(other);
    ckUseOtherIM = new QCheckBox(
        QStringLiteral("允许在评论和“与我同在”中显示我的联系方式（QQ、MSN和阿里旺旺）"), other);
    ol->addWidget(ckUseOtherIM);
    l->addWidget(other);
    l->addStretch();
    return page;
}

int TOptionsForm::CurrentPage() const { return LVOptions->currentRow(); }

void TOptionsForm::showEvent(QShowEvent* event)
{
    TQuorvixSkinForm::showEvent(event);
    if (event->spontaneous())
        return;
    // An out-of-range start page falls back to 0; for example, 9 opens the personal page.
    // Spontaneous shows, such as restoring a minimized window, return early above and keep pending
    // edits.
    const int page = (StartPage >= 0 && StartPage < pgPageCount) ? StartPage : 0;
    LVOptions->setCurrentRow(page);
    LoadAllSettings();
}

void TOptionsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}

void TOptionsForm::SetsChanged()
{
    if (!fLoading)
        btApply->setEnabled(true);
}

void TOptionsForm::LoadAllSettings()
{
    // Held true through every load so that change signals cannot enable Apply.
    fLoading = true;
    LoadPersonal();
    LoadConnect();
    LoadPersonalEx();
    TQuorvixClient& client = fHost.Client();
    cbAutoStart->setChecked(client.AutoStart());
    LoadBasicLocal();
    // The per-user pages load according to the login state, read once here.
    const bool loggedIn = client.IsLoggedIn();
    LoadHintAndSound(loggedIn);
    LoadReceiveFile(loggedIn);
    LoadSafe(loggedIn);
    // Fills the device lists and starts the device timer.
    LoadDevices();
    fLoading = false;
    // Also clears an enabled state left from edits before the reload.
    btApply->setEnabled(false);
}

bool TOptionsForm::btApplyClick()
{
    // A throw skips the steps after it; the steps before it stay written.
    try {
        ApplyConnect();
        ApplyPersonal();
        ApplyPersonalEx();
        fHost.Client().SetAutoStart(cbAutoStart->isChecked());
        ApplyBasicLocal();
        // These pages are written only with a logged-in client and non-null user settings.
        if (fHost.Client().IsLoggedIn() && fHost.UserSettings()) {
            ApplyHintAndSound();
            ApplyReceiveFile();
            ApplySafe();
        }
        ApplyHotKeys();
    } catch (const std::exception& e) {
        // No owner: the box must stay readable even when OK closes the dialog.
        auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("错误"), QString::fromUtf8(e.what()));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() does not block, so the caller returns before the box is dismissed.
        box->open();
        return false;
    }
    // Apply turns off only after every step succeeded. On failure it stays on for another try.
    btApply->setEnabled(false);
    return true;
}

void TOptionsForm::btOKClick()
{
    // The result is not checked, so the dialog closes after a failed apply as well.
    btApplyClick();
    close();
}

void TOptionsForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    // Skips any button pointer still nullptr.
    for (TQuorvixButton* b : {btOK, btCancel, btApply, btSelectHeadImage, btDelHeadImage, sbSelOnlineEventSound,
                              sbSelOfflineEventSound, sbSelMessageEventSound, sbSelSystemMessageEventSound,
                              sbPlayOnlineEventSound, sbPlayOfflineEventSound, sbPlayMessageEventSound,
                              sbPlaySystemMessageEventSound, btChangeRecvDir, btChangeCacheDir, btClearCacheDir,
                              btOpenCacheDir, btSelScanVirusProgram})
        if (b)
            b->ChangeColor(color);
    if (cardPreview)
        cardPreview->ChangeColor(color);
}
