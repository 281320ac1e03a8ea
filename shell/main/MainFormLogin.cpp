// The login panel and the work area, and the engine events that switch
// between them. The full login road (host query, failed-login record, saved
// passwords) builds on these names.
#include "MainForm.h"

#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "shell/links/GXProcessMessages.h"
#include "ui/controls/Panel.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char* const kStates[] = {"Normal", "Hover", "Down", "Disabled", "Focused"};
const char* const kSlices[] = {"Left", "Middle", "Right"};

// One slice picture of the installation, e.g. Images/ButtonLeftNormal.bmp.
QImage SlicePicture(const QString& programFolder, const char* control, int slice, int state)
{
    return QImage(programFolder + QStringLiteral("Images/%1%2%3.bmp")
                                      .arg(QLatin1String(control), QLatin1String(kSlices[slice]),
                                           QLatin1String(kStates[state])));
}

// A push button of the toolkit, drawn from the installation's button slices.
TQuorvixButton* NewButton(const QString& caption, const QString& programFolder, QWidget* parent)
{
    auto* button = new TQuorvixButton(parent);
    button->setText(caption);
    button->setMinimumHeight(24);
    for (int state = 0; state < 5; ++state)
        for (int slice = 0; slice < 3; ++slice)
            button->SetPicture(TQuorvixButton::TButtonState(state), TQuorvixButton::TSlice(slice),
                               SlicePicture(programFolder, "Button", slice, state));
    return button;
}

}  // namespace

void TMainForm::BuildLoginPanel()
{
    pnlAll = new QStackedWidget(this);
    pnlAll->setObjectName(QStringLiteral("pnlAll"));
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
    QFont big = logo->font();
    big.setPixelSize(26);
    big.setBold(true);
    logo->setFont(big);
    column->addWidget(logo);
    column->addSpacing(30);

    auto* form = new QFormLayout;
    edLoginName = new QLineEdit(pnlLogout);
    edLoginName->setObjectName(QStringLiteral("edLoginName"));
    edPassword = new QLineEdit(pnlLogout);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    auto* lblName = new QLabel(QStringLiteral("帐号:"), pnlLogout);
    lblName->setObjectName(QStringLiteral("lblLoginName"));
    auto* lblPassword = new QLabel(QStringLiteral("密码:"), pnlLogout);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    form->addRow(lblName, edLoginName);
    form->addRow(lblPassword, edPassword);
    column->addLayout(form);

    auto* options = new QHBoxLayout;
    spbSavePassword = new QCheckBox(QStringLiteral("记住密码"), pnlLogout);
    spbSavePassword->setObjectName(QStringLiteral("spbSavePassword"));
    spbAutoLogin = new QCheckBox(QStringLiteral("自动登录"), pnlLogout);
    spbAutoLogin->setObjectName(QStringLiteral("spbAutoLogin"));
    options->addWidget(spbSavePassword);
    options->addWidget(spbAutoLogin);
    column->addLayout(options);

    btLogin = NewButton(QStringLiteral("登录"), fProgramFolder, pnlLogout);
    btLogin->setObjectName(QStringLiteral("btLogin"));
    btLogin->setDefault(true);
    btnCancleLogin = NewButton(QStringLiteral("取消"), fProgramFolder, pnlLogout);
    btnCancleLogin->setObjectName(QStringLiteral("btnCancleLogin"));
    btnCancleLogin->hide();
    column->addWidget(btLogin);
    column->addWidget(btnCancleLogin);
    lblLoginState = new QLabel(pnlLogout);
    lblLoginState->setObjectName(QStringLiteral("lblLoginState"));
    lblLoginState->setTextFormat(Qt::PlainText);
    lblLoginState->setWordWrap(true);
    lblLoginState->setAlignment(Qt::AlignCenter);
    column->addWidget(lblLoginState);
    lblGetServerHostState = new QLabel(QStringLiteral("正在获取服务器地址..."), pnlLogout);
    lblGetServerHostState->setObjectName(QStringLiteral("lblGetServerHostState"));
    lblGetServerHostState->hide();
    column->addWidget(lblGetServerHostState);
    column->addStretch(1);
    pnlAll->addWidget(pnlLogout);

    connect(btLogin, &QPushButton::clicked, this, &TMainForm::btLoginClick);
    connect(edPassword, &QLineEdit::returnPressed, this, &TMainForm::btLoginClick);
    connect(btnCancleLogin, &QPushButton::clicked, this, [this] { QuorvixClient->CancelLogin(); });
}

void TMainForm::BuildWorkArea()
{
    pnlWorkArea = new TPanel(pnlAll);
    pnlWorkArea->setObjectName(QStringLiteral("pnlWorkArea"));
    auto* column = new QVBoxLayout(pnlWorkArea);
    column->setContentsMargins(8, 8, 8, 8);
    spbDisplayName = new QLabel(pnlWorkArea);
    spbDisplayName->setObjectName(QStringLiteral("spbDisplayName"));
    spbDisplayName->setTextFormat(Qt::PlainText);
    QFont bold = spbDisplayName->font();
    bold.setBold(true);
    spbDisplayName->setFont(bold);
    column->addWidget(spbDisplayName);
    navForContacters = new TQuorvixNavigater(pnlWorkArea);
    navForContacters->setObjectName(QStringLiteral("navForContacters"));
    navForContacters->Groups().Assign({QStringLiteral("我的好友"), QStringLiteral("陌生人"), QStringLiteral("黑名单"),
                                       QStringLiteral("群组"), QStringLiteral("最近联系人"), QStringLiteral("查找")});
    navForContacters->SetActiveGroupIndex(0);  // the friends first
    for (int state = 0; state < 3; ++state)  // normal, hover, down
        for (int slice = 0; slice < 3; ++slice)
            navForContacters->SetPicture(state, TQuorvixNavigater::TSlice(slice),
                                         SlicePicture(fProgramFolder, "NavBar", slice, state));
    column->addWidget(navForContacters, 1);
    pnlAll->addWidget(pnlWorkArea);
}

void TMainForm::BindEngineEvents()
{
    QuorvixClient->OnLoginStateChanged = [this](QObject*) { UpdateLoginPanel(); };
    QuorvixClient->OnLoginResult = [this](QObject*, TQuorvixLoginResultType result, const QString& message) {
        if (result != rtLoginOK)
            lblLoginState->setText(!message.isEmpty()                  ? message
                                   : result == rtAuthorizationError ? QStringLiteral("帐号或密码错误，请重新输入")
                                                                    : QStringLiteral("登录失败，请稍后再试"));
        UpdateLoginPanel();
    };
    QuorvixClient->OnLoginFailed = [this](QObject*, const std::exception& e) {
        lblLoginState->setText(QString::fromUtf8(e.what()));
        UpdateLoginPanel();
    };
    QuorvixClient->OnGettedFriendList = [this](QObject*) { UpdateLoginPanel(); };
    QuorvixClient->OnDisconnected = [this](QObject*) {
        // The browser signs out with the messenger.
        SendCopyData(FindBrowserWindow(), CopyDataLogout, QString());
        UpdateLoginPanel();
    };
}

void TMainForm::UpdateLoginPanel()
{
    const bool loggedIn = IsLoggedIn();
    const bool busy = QuorvixClient->LoggingIn();
    pnlAll->setCurrentWidget(loggedIn ? pnlWorkArea : pnlLogout);
    btLogin->setEnabled(!busy);
    btnCancleLogin->setVisible(busy);
    edLoginName->setEnabled(!busy);
    edPassword->setEnabled(!busy);
    if (busy)
        lblLoginState->setText(QStringLiteral("正在登录..."));
    else if (loggedIn)
        lblLoginState->clear();
    QString hint = windowTitle();
    if (loggedIn) {
        const auto me = QuorvixClient->LoginedUser();
        const QString name = me ? me->DisplayName : QString();
        spbDisplayName->setText(name.isEmpty() ? QuorvixClient->LoginName() : name);
        hint += QLatin1Char('\n') + QuorvixClient->LoginName();
    }
    actLogout->setEnabled(loggedIn);
    TrayIcon->SetHint(hint);
    TrayIcon->SetVisible(true);
}

void TMainForm::btLoginClick()
{
    const QString name = edLoginName->text().trimmed();
    const QString password = edPassword->text();
    if (name.isEmpty() || password.isEmpty()) {
        lblLoginState->setText(QStringLiteral("请输入帐号和密码"));
        return;
    }
    try {
        QuorvixClient->Login(name, password, 1, QString(), spbSavePassword->isChecked());
    } catch (const std::exception& e) {
        lblLoginState->setText(QString::fromUtf8(e.what()));
    }
    UpdateLoginPanel();
}

void TMainForm::WMGetServerHostFailed()
{
    lblGetServerHostState->hide();
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("网络故障，请重新登录！"),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("HostQueryFailedBox"));
    box->open();
}
