// The login panel and the work area: the panel's controls, its options, the
// login button with its checks and the saved-password login.
#include "MainForm.h"

#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "suite/links/GXProcessMessages.h"
#include "ui/controls/Panel.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/skin/ButtonFaces.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "engine/model/ContactNames.h"
#include "engine/settings/ClientSettings.h"
#include "shell/config/LoginRecord.h"
#include "suite/links/GXUtils.h"
#include "shell/util/ShellUtils.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One slice picture of the installation, e.g. Images/NavBarLeftNormal.bmp.
QImage SlicePicture(const QString& programFolder, const char* control, int slice, int state)
{
    // A missing or unreadable file gives a null QImage here, with no error raised, so the caller
    // gets an empty picture for that slice.
    return QImage(programFolder + QStringLiteral("Images/") + ButtonFaces::SlicePictureName(control, slice, state));
}

// A push button of the toolkit with the skin's faces; the window's colour
// changes tint them.
TQuorvixButton* NewButton(const QString& caption, QWidget* parent)
{
    // The button belongs to the parent widget; the caller sets its object name, and the 24-pixel
    // minimum keeps a short caption at a usable height.
    auto* button = new TQuorvixButton(parent);
    button->setText(caption);
    button->setMinimumHeight(24);
    ButtonFaces::GiveSkinFaces(*button, clNone);
    return button;
}

// A link label ("<a>" so it takes clicks and keys), underlined while hovered.
QLabel* NewLink(const QString& caption, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    // The caption's '&' mnemonic mark is removed and the rest HTML-escaped before it goes into the
    // anchor, so "立即连接(&W)" shows as "立即连接(W)". The accessible name on the next line keeps the raw
    // caption, '&' included.
    label->setText(QStringLiteral("<a href=\"#\" style=\"text-decoration:none\">%1</a>")
                       .arg(QString(caption).remove(QLatin1Char('&')).toHtmlEscaped()));
    label->setAccessibleName(caption);
    // With both flags set, linkActivated fires for a mouse click and for the keyboard. The "#"
    // href is what the signal carries, and the slots connected to it ignore the argument.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace

// pnlAll is the form's single stacked page area: this adds the logout panel as its first page, and
// BuildWorkArea adds the work area to the same stack. It must therefore run first, and
// UpdateLoginPanel flips between the two pages.
void TMainForm::BuildLoginPanel()
{
    pnlAll = new QStackedWidget(this);
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
    // The layout is installed on the form itself with no spacing, so the stack fills the window.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(pnlAll);

    pnlLogout = new TPanel(pnlAll);
    pnlLogout->setObjectName(QStringLiteral("pnlLogout"));
    auto* column = new QVBoxLayout(pnlLogout);
    column->setContentsMargins(24, 40, 24, 24);
    column->setSpacing(10);
    auto* logo = new QLabel(QStringLiteral("翠鸣聊聊"), pnlLogout);
    // Unnamed, so the language file's font leaves its size alone.
    logo->setAlignment(Qt::AlignCenter);
    // The logo's font is a copy of its default font, made 26 pixels and bold; it does not touch
    // the other labels.
    QFont big = logo->font();
    big.setPixelSize(26);
    big.setBold(true);
    logo->setFont(big);
    column->addWidget(logo);
    column->addSpacing(30);

    auto* form = new QFormLayout;
    edLoginName = new QLineEdit(pnlLogout);
    edLoginName->setObjectName(QStringLiteral("edLoginName"));
    // The arrow button opens the history menu of earlier login names under the name box (see the
    // clicked connection below).
    spbChangeLoginName = new QToolButton(pnlLogout);
    spbChangeLoginName->setObjectName(QStringLiteral("spbChangeLoginName"));
    spbChangeLoginName->setArrowType(Qt::DownArrow);
    spbChangeLoginName->setAutoRaise(true);
    spbChangeLoginName->setFocusPolicy(Qt::NoFocus);  // Tab goes from the name to the password
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->addWidget(edLoginName, 1);
    nameRow->addWidget(spbChangeLoginName);
    edPassword = new QLineEdit(pnlLogout);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    // Password echo only masks the typed text. UpdateLoginPanel later puts a fixed placeholder
    // here for a saved password, which then also shows as dots.
    edPassword->setEchoMode(QLineEdit::Password);
    lblLoginNameTitle = new QLabel(QStringLiteral("账号:"), pnlLogout);
    lblLoginNameTitle->setObjectName(QStringLiteral("lblLoginNameTitle"));
    lblPasswordTitle = new QLabel(QStringLiteral("密码:"), pnlLogout);
    lblPasswordTitle->setObjectName(QStringLiteral("lblPasswordTitle"));
    form->addRow(lblLoginNameTitle, nameRow);
    form->addRow(lblPasswordTitle, edPassword);
    column->addLayout(form);

    auto* options = new QHBoxLayout;
    spbSavePassword = new QCheckBox(QStringLiteral("保存密码"), pnlLogout);
    spbSavePassword->setObjectName(QStringLiteral("spbSavePassword"));
    spbAutoLogin = new QCheckBox(QStringLiteral("自动登录"), pnlLogout);
    spbAutoLogin->setObjectName(QStringLiteral("spbAutoLogin"));
    // Auto-login starts disabled; RefreshLoginOptions enables it only while the save-password
    // option is on.
    spbAutoLogin->setEnabled(false);
    options->addWidget(spbSavePassword);
    options->addWidget(spbAutoLogin);
    column->addLayout(options);

    btLogin = NewButton(QStringLiteral("登录"), pnlLogout);
    btLogin->setObjectName(QStringLiteral("btLogin"));
    // As the default button, btLogin also takes Enter pressed elsewhere on the panel. The two
    // returnPressed connections below cover the line edits explicitly.
    btLogin->setDefault(true);
    btnCancleLogin = NewButton(QStringLiteral("取消"), pnlLogout);
    btnCancleLogin->setObjectName(QStringLiteral("btnCancleLogin"));
    // Cancel stays hidden until a login is under way: SetLoginControlsVisible shows it exactly
    // when it hides the login controls.
    btnCancleLogin->hide();
    column->addWidget(btLogin);
    column->addWidget(btnCancleLogin);
    lblLoginState = new QLabel(pnlLogout);
    lblLoginState->setObjectName(QStringLiteral("lblLoginState"));
    // Plain text keeps engine-made state texts from being read as HTML. Word wrap lets the
    // two-line reconnect text ("连接已中断\r\n…") fit the panel's width.
    lblLoginState->setTextFormat(Qt::PlainText);
    lblLoginState->setWordWrap(true);
    lblLoginState->setAlignment(Qt::AlignCenter);
    column->addWidget(lblLoginState);
    lblReConnect = NewLink(QStringLiteral("立即连接(&W)"), QStringLiteral("lblReConnect"), pnlLogout);
    // The reconnect link stays hidden until QuorvixClientReConnectExecute shows it;
    // UpdateLoginPanel hides it again.
    lblReConnect->hide();
    column->addWidget(lblReConnect, 0, Qt::AlignHCenter);
    lblGetServerHostState = new QLabel(QStringLiteral("正在获取服务器信息，请稍候..."), pnlLogout);
    lblGetServerHostState->setObjectName(QStringLiteral("lblGetServerHostState"));
    lblGetServerHostState->setAlignment(Qt::AlignCenter);
    lblGetServerHostState->hide();
    column->addWidget(lblGetServerHostState);
    column->addStretch(1);
    auto* links = new QHBoxLayout;
    lblRegister = NewLink(QStringLiteral("注册会员"), QStringLiteral("lblRegister"), pnlLogout);
    lblFindPWS = NewLink(QStringLiteral("忘记密码？"), QStringLiteral("lblFindPWS"), pnlLogout);
    links->addWidget(lblRegister);
    links->addStretch(1);
    links->addWidget(lblFindPWS);
    column->addLayout(links);
    pnlAll->addWidget(pnlLogout);

    // The menu starts with only the separator and the clear-history item. ppLoginedUsersPopup
    // treats the last two actions as fixed and inserts the names above them.
    ppLoginedUsers = new QMenu(this);
    ppLoginedUsers->setObjectName(QStringLiteral("ppLoginedUsers"));
    ppLoginedUsers->addSeparator();
    miClearLoginHistory = ppLoginedUsers->addAction(QStringLiteral("清除登录历史记录(&C)..."));
    miClearLoginHistory->setObjectName(QStringLiteral("miClearLoginHistory"));
    // actLogout and ppTrayIcon are dereferenced here without being made, so both must exist before
    // this method runs.
    actLogout->setText(QStringLiteral("更改用户(&U)"));
    // Login-as stays disabled until UpdateLoginPanel finds a saved password for a logged-out user;
    // the "%s" form of its caption comes from the language file (LoginAsStr).
    actLoginAs = new QAction(QStringLiteral("作为 ...... 登录(&S)"), this);
    actLoginAs->setObjectName(QStringLiteral("actLoginAs"));
    actLoginAs->setEnabled(false);
    actReg = new QAction(QStringLiteral("新用户注册(&R)..."), this);
    actReg->setObjectName(QStringLiteral("actReg"));
    actReg->setEnabled(false);
    // value(0) yields nullptr on an empty tray menu, and insertAction then appends; otherwise the
    // action goes to the top of the menu.
    ppTrayIcon->insertAction(ppTrayIcon->actions().value(0), actLoginAs);
    TimerForLogining = new QTimer(this);
    // Each 350 ms tick advances the tray animation. TimerForLoginingTimer gives up after 20 ticks,
    // so a login waits about 7 seconds (20 × 350 ms) from the last UpdateLoginPanel call, which
    // resets the count.
    TimerForLogining->setInterval(350);
    // Each frame of the strip becomes one tray icon. With no frames the log notes it, and the
    // timer still runs and still times out.
    for (const QImage& frame : LoadImageStrip(fProgramFolder + QStringLiteral("Images/Logining.bmp")))
        ImgLstForLogining << QIcon(QPixmap::fromImage(frame));
    if (ImgLstForLogining.isEmpty())
        AppendLog(QStringLiteral("缺少登录动画图片 Images/Logining.bmp，登录时托盘图标不动"), fProgramFolder);
    TimerForCheckLogoutTimeout = new QTimer(this);
    // QuorvixClientDisconnected starts this 10-second timer. If no state change stops it first,
    // TimerForCheckLogoutTimeoutTimer forces the logout.
    TimerForCheckLogoutTimeout->setInterval(10000);

    connect(btLogin, &QPushButton::clicked, this, &TMainForm::btLoginClick);
    // Enter in either box is the button: the same checks and messages.
    connect(edLoginName, &QLineEdit::returnPressed, this, &TMainForm::btLoginClick);
    connect(edPassword, &QLineEdit::returnPressed, this, &TMainForm::btLoginClick);
    connect(btnCancleLogin, &QPushButton::clicked, this, &TMainForm::btnCancleLoginClick);
    connect(edLoginName, &QLineEdit::textChanged, this, &TMainForm::edLoginNameChange);
    connect(spbSavePassword, &QCheckBox::clicked, this, &TMainForm::spbSavePasswordClick);
    connect(spbAutoLogin, &QCheckBox::clicked, this, &TMainForm::spbAutoLoginClick);
    connect(spbChangeLoginName, &QToolButton::clicked, this, [this] {
        // The menu opens at the name box's bottom-left corner, one pixel below it, in screen
        // coordinates.
        ppLoginedUsers->popup(edLoginName->mapToGlobal(QPoint(0, edLoginName->height() + 1)));
    });
    // The history menu is rebuilt each time it is about to show, so it reflects the settings'
    // current list of names.
    connect(ppLoginedUsers, &QMenu::aboutToShow, this, &TMainForm::ppLoginedUsersPopup);
    connect(miClearLoginHistory, &QAction::triggered, this, &TMainForm::miClearLoginHistoryClick);
    connect(actLoginAs, &QAction::triggered, this, &TMainForm::actLoginAsExecute);
    connect(actReg, &QAction::triggered, this, &TMainForm::actRegExecute);
    connect(lblRegister, &QLabel::linkActivated, this, &TMainForm::actRegExecute);
    connect(lblFindPWS, &QLabel::linkActivated, this, &TMainForm::lblFindPWSClick);
    connect(lblReConnect, &QLabel::linkActivated, this, &TMainForm::lblReConnectClick);
    connect(TimerForLogining, &QTimer::timeout, this, &TMainForm::TimerForLoginingTimer);
    connect(TimerForCheckLogoutTimeout, &QTimer::timeout, this, &TMainForm::TimerForCheckLogoutTimeoutTimer);
}

void TMainForm::BuildWorkArea()
{
    // The work area is the second page of pnlAll, so BuildLoginPanel must have run first.
    pnlWorkArea = new TPanel(pnlAll);
    pnlWorkArea->setObjectName(QStringLiteral("pnlWorkArea"));
    auto* column = new QVBoxLayout(pnlWorkArea);
    column->setContentsMargins(8, 8, 8, 8);
    navForContacters = new TQuorvixNavigater(pnlWorkArea);
    navForContacters->setObjectName(QStringLiteral("navForContacters"));
    // Group order matters: QuorvixClientLoginResult gives groups 0 to 2 the friends, strangers and
    // blacklist pages and their captions, and ApplyLanguage matches these captions against the
    // page keys.
    navForContacters->Groups().Assign({QStringLiteral("我的好友"), QStringLiteral("陌生人"), QStringLiteral("黑名单"),
                                       QStringLiteral("群组"), QStringLiteral("最近联系人"), QStringLiteral("查找")});
    navForContacters->SetActiveGroupIndex(0);  // the friends first
    // The nine pictures are three states times three slices. SetPicture takes (state, slice) while
    // SlicePicture takes (slice, state), which is why the arguments are swapped between the two
    // calls.
    for (int state = 0; state < 3; ++state)  // normal, hover, down
        for (int slice = 0; slice < 3; ++slice)
            navForContacters->SetPicture(state, TQuorvixNavigater::TSlice(slice),
                                         SlicePicture(fProgramFolder, "NavBar", slice, state));
    column->addWidget(navForContacters, 1);
    // The system-notice list: one timed line per notice of the login and the contacts.
    SystemMessageListView = new TQuorvixContacterListView(pnlWorkArea);
    SystemMessageListView->setObjectName(QStringLiteral("SystemMessageListView"));
    SystemMessageListView->SetStyle(lsSmallHeadImage);
    // AdjustPosition is turned off for this list only; AddSystemNotice scrolls it itself with
    // SetTopIndex.
    SystemMessageListView->AdjustPosition = false;
    // It keeps the notices for the other windows but is not shown: the
    // contact pages take the window's free height.
    SystemMessageListView->hide();
    column->addWidget(SystemMessageListView);
    pnlAll->addWidget(pnlWorkArea);
}


void TMainForm::SetLoginControlsVisible(bool visible)
{
    // The state button and the network link are made after the panel.
    for (QWidget* w : std::initializer_list<QWidget*>{lblLoginNameTitle, spbChangeLoginName, edLoginName, lblPasswordTitle,
                                                     edPassword, spbLoginState, spbSavePassword, spbAutoLogin, btLogin,
                                                     lblNetworkConfig, lblFindPWS})
        if (w)
            w->setVisible(visible);
    // Cancel is shown exactly when the login controls are hidden, and hidden when they are shown.
    btnCancleLogin->setVisible(!visible);
}

void TMainForm::RefreshLoginOptions()
{
    // The client takes the chosen presence and leave message first; the check boxes are then set
    // from the flags, not the other way round.
    QuorvixClient->SetLoginState(FLoginState, FLeaveMessage);
    spbSavePassword->setChecked(FSavePassword);
    // Auto-login cannot outlive save-password: with FSavePassword false, FAutoLogin becomes false
    // here whatever it was.
    FAutoLogin = FAutoLogin && FSavePassword;
    spbAutoLogin->setEnabled(FSavePassword);
    spbAutoLogin->setChecked(FAutoLogin);
    ShowLoginStateChoice();
}

void TMainForm::edLoginNameChange()
{
    const TClientSettings& saved = QuorvixClient->Settings();
    // The name is compared with the client's login name, ignoring case. On a match with a saved
    // password, the password box is locked and the saved presence, message and options are loaded.
    if (edLoginName->text().compare(QuorvixClient->LoginName(), Qt::CaseInsensitive) == 0 && saved.PasswordSaved) {
        lblPasswordTitle->setEnabled(false);
        edPassword->setEnabled(false);
        FSavedPasswordShown = true;
        FLoginState = saved.SavedLoginState;
        FLeaveMessage = saved.SavedLeaveMessage;
        FSavePassword = saved.PasswordSaved;
        FAutoLogin = QuorvixClient->AutoLogin();
        RefreshLoginOptions();
    } else if (FSavedPasswordShown) {
        edPassword->clear();
        edPassword->setEnabled(true);
        lblPasswordTitle->setEnabled(true);
        FSavedPasswordShown = false;
        FLoginState = stOnline;
        FLeaveMessage.clear();
        FSavePassword = false;
        FAutoLogin = false;
        RefreshLoginOptions();
    }
}

void TMainForm::spbSavePasswordClick()
{
    // The flag is toggled by hand rather than read from the box, and RefreshLoginOptions then sets
    // the box from the flag. Turning the option on saves nothing yet; turning it off erases the
    // stored password and hides login-as.
    FSavePassword = !FSavePassword;
    if (!FSavePassword) {
        edPassword->clear();
        edPassword->setEnabled(true);
        lblPasswordTitle->setEnabled(true);
        actLoginAs->setVisible(false);
        QuorvixClient->Settings().ClearSavedPassword();
    }
    RefreshLoginOptions();
}

void TMainForm::spbAutoLoginClick()
{
    FAutoLogin = !FAutoLogin;
    // The client is told auto-login only when both options hold. RefreshLoginOptions then also
    // clears the local flag if save-password is off.
    QuorvixClient->SetAutoLogin(FAutoLogin && FSavePassword);
    RefreshLoginOptions();
}

void TMainForm::ppLoginedUsersPopup()
{
    // Keep the separator and the clear item at the bottom.
    const QList<QAction*> items = ppLoginedUsers->actions();
    // The loop removes every action except the last two. With five actions, indexes 0 to 2 go and
    // the separator and clear item stay. deleteLater keeps each action alive until control returns
    // to the event loop.
    for (int i = 0; i + 2 < items.size(); ++i) {
        ppLoginedUsers->removeAction(items[i]);
        items[i]->deleteLater();
    }
    const QStringList& users = QuorvixClient->Settings().LoginedUsers;
    // At most 20 names are listed. Each is inserted at the top, so the order comes out reversed:
    // users[0] ends just above the separator.
    for (int i = 0; i < users.size() && i < 20; ++i) {
        auto* item = new QAction(users[i], ppLoginedUsers);
        // The slot keeps only the index and rereads the list when clicked. If the list has shrunk
        // by then, the name box is cleared instead.
        connect(item, &QAction::triggered, this, [this, i] {
            const QStringList& now = QuorvixClient->Settings().LoginedUsers;
            edLoginName->setText(i < now.size() ? now[i] : QString());
        });
        ppLoginedUsers->insertAction(ppLoginedUsers->actions().value(0), item);
    }
}

void TMainForm::miClearLoginHistoryClick()
{
    QuorvixClient->Settings().ClearLoginHistory();
    edLoginName->clear();
    actLoginAs->setVisible(false);
    // With the history gone, the full login controls come back even if a login-as view was
    // showing.
    SetLoginControlsVisible(true);
}

// The host file sits in the parent folder of the program folder. Registration and password
// recovery read their web addresses from its LoginHosts section.
QString TMainForm::HostConfigFile() const { return GetParentFolder(fProgramFolder) + QStringLiteral("HostConfig"); }

QMessageBox* TMainForm::ShowLoginMessage(const QString& text, QMessageBox::Icon icon)
{
    // The box deletes itself on close. open() makes it window-modal and returns at once, so
    // callers go on running; the returned pointer is valid only until the box closes.
    auto* box = new QMessageBox(icon, QStringLiteral("提示"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("LoginMessageBox"));
    box->open();
    return box;
}

void TMainForm::btLoginClick()
{
    TLoginRecord record(fProgramFolder);
    // A damaged failure-record file stops every use of the button, including cancel and logout.
    if (!record.CheckLoginRecordFile()) {
        ShowLoginMessage(QStringLiteral("对不起，翠鸣系统文件被破坏，请重新安装翠鸣后再使用！"), QMessageBox::Critical);
        return;
    }
    // The checks run in order: while logging in the button cancels, during auto-reconnect it stops
    // reconnecting, with a saved password it logs in as that user, and while logged in it logs
    // out. Only after these does it validate a new login.
    if (QuorvixClient->LoggingIn()) {
        QuorvixClient->CancelLogin();
        return;
    }
    if (QuorvixClient->IsAutoReconnecting()) {
        QuorvixClient->StopAutoReconnect();
        return;
    }
    if (actLoginAs->isVisible() && actLoginAs->isEnabled() && FSavedPasswordShown) {
        actLoginAs->trigger();
        return;
    }
    if (QuorvixClient->LoggedIn()) {
        QuorvixClient->Logout();
        return;
    }
    const QString name = edLoginName->text().trimmed();
    if (name.isEmpty()) {
        ShowLoginMessage(QStringLiteral("请输入用户名！"));
        return;
    }
    if (edPassword->text().isEmpty()) {
        ShowLoginMessage(QStringLiteral("请输入密码！"));
        return;
    }
    if (!IsFloatText(edLoginName->text())) {
        ShowLoginMessage(QStringLiteral("请输入正确的账号，翠鸣账号是6至11为数字！"));
        return;
    }
    try {
        // The failure record reports whether this name is locked. A read error is logged and
        // blocks the login rather than letting it through.
        if (record.IsLoginLocked(name)) {
            ShowLoginMessage(QStringLiteral("对不起，您连续3次登录失败，请24小时后再登录！"));
            return;
        }
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("failed-login record unreadable: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
        ShowLoginMessage(QStringLiteral("对不起，翠鸣系统发生错误，请重试！"), QMessageBox::Critical);
        return;
    }
    // The auto-login choice reaches the client before the server query starts.
    // FLoginWithSavedPassword false means the typed password is used.
    QuorvixClient->SetAutoLogin(FAutoLogin);
    FLoginWithSavedPassword = false;
    StartServerHostQuery(name);
}

void TMainForm::actLoginAsExecute()
{
    FLoginWithSavedPassword = true;
    // The client's stored login name is used, not the name box's text.
    StartServerHostQuery(QuorvixClient->LoginName());
}

void TMainForm::actRegExecute()
{
    const TWindowHandle browser = FindBrowserWindow();
    // A running browser window is asked to show its registration page. Without one, the browser
    // starts with the RegisterHost address, or an empty one if the key is missing.
    if (!browser.isEmpty())
        SendCopyData(browser, CopyDataShowRegister, QString());
    else
        RunBrowserWithParams(ReadIniString(HostConfigFile(), QStringLiteral("LoginHosts"), QStringLiteral("RegisterHost"), QString()));
}

void TMainForm::lblFindPWSClick()
{
    const TWindowHandle browser = FindBrowserWindow();
    // The same hand-off as registration, with the GetPSWHost address.
    if (!browser.isEmpty())
        SendCopyData(browser, CopyDataShowFindPassword, QString());
    else
        RunBrowserWithParams(ReadIniString(HostConfigFile(), QStringLiteral("LoginHosts"), QStringLiteral("GetPSWHost"), QString()));
}

void TMainForm::btnCancleLoginClick()
{
    try {
        // If CancelLogin throws, DisconnectServer is skipped as well.
        QuorvixClient->CancelLogin();
        QuorvixClient->DisconnectServer();
    } catch (const std::exception&) {
        // Cancelling is best effort: the connection may be gone already.
    }
}

void TMainForm::TimerForLoginingTimer()
{
    // The tray animation: the frames of the strip in turn.
    if (!ImgLstForLogining.isEmpty()) {
        // The modulo keeps the index inside the strip. With four frames the icons run 0, 1, 2, 3,
        // 0 and so on.
        FLoginIconIndex %= ImgLstForLogining.size();
        TrayIcon->SetIcon(ImgLstForLogining.at(FLoginIconIndex));
        FLoginIconIndex = (FLoginIconIndex + 1) % ImgLstForLogining.size();
    }
    // Twenty ticks after the last panel update, the login counts as timed out: the window logs out
    // and says so.
    if (++FLoginTicks >= 20) {
        TimerForLogining->stop();
        actLogoutExecute();
        ShowLoginMessage(QStringLiteral("登录服务器超时，请重新登录！"));
    }
}
