/*
 * Runs the login dialog. The constructor builds the form, fills the account box from the saved
 * history and restores both check boxes from the Config file. A login starts either from the
 * button or, in LoginMode 2, from Start with the stored encrypted password. StartLogin asks for
 * the server table, ServerHostsReceived writes the host files and posts the login form, and
 * LoginReplied hands the results to SendToMain, stores the automatic-login credentials and
 * accepts. Every failure passes through Failed, which re-enables the form, and done saves the
 * account history on any close.
 */
#include "GXLoginFrm.h"

#include "LoginRules.h"
#include "browser/services/WebRequest.h"
#include "engine/crypto/AesCipher.h"
#include "platform/AtomicFile.h"
#include "platform/Logs.h"
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A pseudo-account at the end of the account list; choosing it offers to delete the history (see
// ChooseAccount).
const QString kClearEntry = QStringLiteral("清除登录信息");

}  // namespace

TGXLoginForm::TGXLoginForm(const QString& root, QWidget* parent) : QDialog(parent), fRoot(root)
{
    setWindowTitle(QStringLiteral("翠鸣互动浏览器登录"));
    setObjectName(QStringLiteral("GXLoginForm"));
    cbUserID = new QComboBox(this);
    cbUserID->setEditable(true);
    cbUserID->setInsertPolicy(QComboBox::NoInsert);
    edtPSW = new QLineEdit(this);
    edtPSW->setEchoMode(QLineEdit::Password);
    ckAutoLogin = new QCheckBox(QStringLiteral("自动登录(建议在公用电脑上取消该选项)"), this);
    ckPopOnStart = new QCheckBox(QStringLiteral("浏览器启动时弹出本对话框"), this);
    btnLogin = new QPushButton(QStringLiteral("登录"), this);
    btnLogin->setDefault(true);
    btnCancle = new QPushButton(QStringLiteral("取消"), this);
    btnRegister = new QPushButton(QStringLiteral("注册新用户"), this);
    btnGetKey = new QPushButton(QStringLiteral("忘记密码？"), this);
    // Enter presses the login button (the dialog's default) and nothing else,
    // also after the login disabled the boxes and the focus moved on.
    for (QPushButton* other : {btnCancle, btnRegister, btnGetKey})
        other->setAutoDefault(false);
    for (QPushButton* link : {btnRegister, btnGetKey}) {
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
    }
    lbShowHint = new QLabel(QStringLiteral("正在登录，请稍候……"), this);
    lbShowHint->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("账号："), this), 0, 0);
    grid->addWidget(cbUserID, 0, 1);
    grid->addWidget(btnRegister, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("密码："), this), 1, 0);
    grid->addWidget(edtPSW, 1, 1);
    grid->addWidget(btnGetKey, 1, 2);
    grid->addWidget(ckAutoLogin, 2, 1, 1, 2);
    grid->addWidget(ckPopOnStart, 3, 1, 1, 2);
    grid->addWidget(lbShowHint, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancle);
    grid->addLayout(buttons, 5, 0, 1, 3);
    // Account, password, then login: the links come last.
    QWidget::setTabOrder(cbUserID, edtPSW);
    QWidget::setTabOrder(edtPSW, ckAutoLogin);
    QWidget::setTabOrder(ckAutoLogin, ckPopOnStart);
    QWidget::setTabOrder(ckPopOnStart, btnLogin);
    QWidget::setTabOrder(btnLogin, btnCancle);
    QWidget::setTabOrder(btnCancle, btnRegister);
    QWidget::setTabOrder(btnRegister, btnGetKey);

    // The account history, most recent first.
    QFile caches(fRoot + QStringLiteral("Extensions/UserCaches"));
    if (caches.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : caches.readAll().split('\n')) {
            const QString account = QString::fromUtf8(line).trimmed();
            if (!account.isEmpty())
                cbUserID->addItem(account);
        }
    }
    if (cbUserID->count() > 0) {
        // The newest account is shown ready for login.
        cbUserID->setEditText(cbUserID->itemText(0).trimmed());
        // SaveAccounts writes every item, this one included, so a saved history may already hold
        // it; it is added only when absent.
        if (cbUserID->findText(kClearEntry) < 0)
            cbUserID->addItem(kClearEntry);
    }

    ckAutoLogin->setChecked(ReadIniBool(Config(), QStringLiteral("AutoLogin"), QStringLiteral("Default"), false));
    ckPopOnStart->setChecked(ReadIniBool(Config(), QStringLiteral("AutoPop"), QStringLiteral("Default"), false));
    // Pop-on-start applies only without automatic login, and the toggled handler below keeps that
    // rule.
    ckPopOnStart->setEnabled(!ckAutoLogin->isChecked());

    connect(ckAutoLogin, &QCheckBox::toggled, this, [this](bool on) {
        WriteIniBool(Config(), QStringLiteral("AutoLogin"), QStringLiteral("Default"), on);
        // Turning automatic login off also erases the stored account and encrypted password, so
        // Start has nothing to use next time.
        if (!on) {
            WriteIniString(Config(), QStringLiteral("AutoLogin"), QStringLiteral("AutoUserID"), QString());
            WriteIniString(Config(), QStringLiteral("AutoLogin"), QStringLiteral("PSW"), QString());
        }
        ckPopOnStart->setEnabled(!on);
    });
    connect(ckPopOnStart, &QCheckBox::toggled, this,
            [this](bool on) { WriteIniBool(Config(), QStringLiteral("AutoPop"), QStringLiteral("Default"), on); });
    connect(cbUserID, &QComboBox::activated, this, &TGXLoginForm::ChooseAccount);
    connect(btnLogin, &QPushButton::clicked, this, &TGXLoginForm::btnLoginClick);
    connect(btnCancle, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRegister, &QPushButton::clicked, this, [this] {
        // The callbacks are optional; the dialog closes as cancelled either way.
        if (ShowRegister)
            ShowRegister();
        reject();
    });
    connect(btnGetKey, &QPushButton::clicked, this, [this] {
        if (ShowFindPassword)
            ShowFindPassword();
        reject();
    });
}

TGXLoginForm::~TGXLoginForm()
{
    delete fHostQuery;  // a query or login still running reaches nobody
    delete fLogin;
}

QString TGXLoginForm::Config() const
{
    return fRoot + QStringLiteral("Extensions/Config");
}

void TGXLoginForm::Start()
{
    open();
    // Only LoginMode 2 logs in by itself; otherwise the open dialog waits for the user.
    if (LoginMode != 2)
        return;
    const QString id = ReadIniString(Config(), QStringLiteral("AutoLogin"), QStringLiteral("AutoUserID"), QString());
    const QString cipher = ReadIniString(Config(), QStringLiteral("AutoLogin"), QStringLiteral("PSW"), QString());
    // Without a stored account or password, the dialog stays open for a manual login.
    if (id.isEmpty() || cipher.isEmpty())
        return;
    cbUserID->setEditText(id);
    edtPSW->setText(QStringLiteral("AutoLogin"));  // only fills the masked box
    // A cipher that fails to decrypt throws, and this is reported as a wrong account or password.
    try {
        fPassword = AESDecyptStr(cipher, AutoLoginKey);
    } catch (...) {
        Failed(QMessageBox::Critical, QStringLiteral("登录失败，用户账号或密码错误！"));
        return;
    }
    StartLogin(id.trimmed());
}

void TGXLoginForm::btnLoginClick()
{
    // The saved automatic-login credentials stay until a login succeeds.
    const QString account = cbUserID->currentText();
    // CheckLoginInput returns an empty string when the account and password are acceptable, else
    // the warning to show.
    const QString warning = CheckLoginInput(account, edtPSW->text());
    if (!warning.isEmpty()) {
        Warn(QMessageBox::Warning, warning);
        return;
    }
    fPassword = edtPSW->text().trimmed();
    // In LoginMode 1, the current user is logged out before the new login starts.
    if (LoginMode == 1 && LogoutForUserChange)
        LogoutForUserChange();
    StartLogin(account.trimmed());
}

void TGXLoginForm::StartLogin(const QString& account)
{
    fAccount = account;
    // The form stays disabled from here until Failed or LoginReplied re-enables it.
    SetBusy(true);
    // A damaged HostConfig gives way to the installed one, as in the messenger.
    const QString hostConfig = fRoot + QStringLiteral("HostConfig");
    QString why;
    // A failed repair is only logged; the login goes on with whatever HostConfig holds.
    if (!RepairHostFile(hostConfig, &why))
        AppendLog(why, fRoot);
    const QString url = ReadIniString(hostConfig, QStringLiteral("LoginHosts"), QStringLiteral("LonginHost"), QString());
    if (url.isEmpty()) {
        // The password stays in the box for a retry.
        Failed(QMessageBox::Warning, QStringLiteral("登录失败，请检查网络设置！"), false);
        return;
    }
    // A query left from an earlier attempt is deleted before the new one, so its signals no longer
    // reach this dialog.
    delete fHostQuery;
    fHostQuery = new TGetServerHostExcuter(fAccount, url, this);
    connect(fHostQuery, &TGetServerHostExcuter::ServerHostsReceived, this, &TGXLoginForm::ServerHostsReceived);
    connect(fHostQuery, &TGetServerHostExcuter::ServerHostsFailed, this,
            [this] { Failed(QMessageBox::Information, QStringLiteral("网络故障，请重新登录！")); });
}

void TGXLoginForm::ServerHostsReceived(const QString& reply)
{
    // The table is checked whole before anything is stored; LoginHost.xml is
    // written only with both its address and port.
    THostTable table;
    const QString loginHosts = fRoot + QStringLiteral("GXQM/LoginHost.xml");
    // The checks run in order and stop at the first failure: parse the reply, check LoginHost.xml,
    // write the host files, then write the login host and port.
    if (!table.Parse(reply) || !CheckLoginHostFile(loginHosts) || !table.WriteHostFiles(fRoot)
        || !WriteLoginHostFile(loginHosts, table.LoginHost, table.LoginPort)) {
        Failed(QMessageBox::Critical, QStringLiteral("登录失败，用户账号或密码错误！"));
        return;
    }
    // Kept so LoginReplied can pass it on through SendToMain.
    FavoritesFlag = table.FavoritesFlag;
    WriteIniString(fRoot + QStringLiteral("HostConfig"), QStringLiteral("LoginHosts"), QStringLiteral("WebCookiesHost"),
                   table.WebCookieLoginHost);
    const QString address = ReadIniString(fRoot + QStringLiteral("HostConfig"), QStringLiteral("LoginHosts"),
                                          QStringLiteral("Browselogin"), QString());
    delete fLogin;
    fLogin = new TWebRequest(this);
    connect(fLogin, &TWebRequest::Done, this, [this](bool ok, const QByteArray& body) { LoginReplied(ok, body); });
    fLogin->PostForm(QUrl(address), BrowserLoginBody(fAccount, fPassword));
}

void TGXLoginForm::LoginReplied(bool ok, const QByteArray& body)
{
    if (!ok) {
        Failed(QMessageBox::Warning, QStringLiteral("登录失败，请检查网络设置！"));
        return;
    }
    const TBrowserLoginReply reply = ParseBrowserLoginReply(QString::fromUtf8(body));
    if (!reply.Accepted) {
        Failed(QMessageBox::Critical, QStringLiteral("登录失败，用户账号或密码错误！"));
        return;
    }
    if (SendToMain) {
        // Six values go out in this order, each tagged by its CopyData constant.
        SendToMain(CopyDataOtherIMAccounts, reply.OtherIMAccounts);
        SendToMain(CopyDataDisplayName, reply.DisplayName);
        SendToMain(CopyDataHeadImage, reply.HeadImageFile);
        SendToMain(CopyDataPassword, fPassword);
        SendToMain(CopyDataUserId, fAccount);
        SendToMain(CopyDataFavoritesFlag, QString::number(FavoritesFlag));
    }
    // In LoginMode 2 the credentials already came from the store, so they are written only for a
    // manual login with the box checked.
    if (ckAutoLogin->isChecked() && LoginMode != 2) {
        WriteIniString(Config(), QStringLiteral("AutoLogin"), QStringLiteral("AutoUserID"), fAccount);
        WriteIniString(Config(), QStringLiteral("AutoLogin"), QStringLiteral("PSW"), AESEncryptStr(fPassword, AutoLoginKey));
    }
    // The account moves to the top of the history without a duplicate, before done saves the list.
    const int at = cbUserID->findText(fAccount);
    if (at >= 0)
        cbUserID->removeItem(at);
    cbUserID->insertItem(0, fAccount);
    SetBusy(false);
    // The password box is emptied so the plain password does not stay in the dialog.
    edtPSW->clear();
    accept();
}

void TGXLoginForm::Failed(int icon, const QString& text, bool clearPassword)
{
    SetBusy(false);
    // StartLogin passes false when no login host is configured, which keeps the typed password.
    if (clearPassword)
        edtPSW->clear();
    Warn(icon, text);
}

void TGXLoginForm::SetBusy(bool busy)
{
    lbShowHint->setVisible(busy);
    for (QWidget* w : {static_cast<QWidget*>(cbUserID), static_cast<QWidget*>(edtPSW), static_cast<QWidget*>(ckAutoLogin),
                       static_cast<QWidget*>(btnLogin), static_cast<QWidget*>(btnRegister), static_cast<QWidget*>(btnGetKey)})
        w->setEnabled(!busy);
    // Pop-on-start follows the same rule as the auto-login toggle. Cancel is never disabled, so a
    // pending login can be abandoned.
    ckPopOnStart->setEnabled(!busy && !ckAutoLogin->isChecked());
}

void TGXLoginForm::Warn(int icon, const QString& text)
{
    // icon is a QMessageBox::Icon value passed as an int; the box is non-modal and deletes itself
    // when closed.
    auto* box = new QMessageBox(QMessageBox::Icon(icon), QStringLiteral("提示"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TGXLoginForm::ChooseAccount(int index)
{
    // Only the clear entry reacts; choosing a real account just fills the edit text as usual.
    if (cbUserID->itemText(index) != kClearEntry)
        return;
    // Otherwise the entry's caption would stay in the account box.
    cbUserID->setEditText(QString());
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("提示"),
                                QStringLiteral("将删除本机所有登录信息，是否继续？"), QMessageBox::Yes | QMessageBox::No, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box] {
        if (box->standardButton(box->clickedButton()) == QMessageBox::Yes) {
            // The history file goes and the list empties, the clear entry included. With the list
            // empty, SaveAccounts writes nothing, so the file stays removed unless a later login
            // adds an account.
            QFile::remove(fRoot + QStringLiteral("Extensions/UserCaches"));
            cbUserID->clear();
        }
        cbUserID->setEditText(QString());
    });
    box->open();
}

void TGXLoginForm::SaveAccounts()
{
    // An empty list writes nothing, which keeps a history removed by ChooseAccount from coming
    // back.
    if (cbUserID->count() == 0)
        return;
    QByteArray lines;
    for (int i = 0; i < cbUserID->count(); ++i)
        lines += cbUserID->itemText(i).toUtf8() + "\r\n";
    WriteFileAtomically(fRoot + QStringLiteral("Extensions/UserCaches"), lines);
}

void TGXLoginForm::done(int result)
{
    // done runs for accept, reject and Escape alike, so every close saves the account list.
    SaveAccounts();
    QDialog::done(result);
}
