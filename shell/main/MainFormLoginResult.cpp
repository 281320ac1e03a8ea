// The window follows the engine's connection: the panel in each state, the
// login result, disconnection with its logout time-out, the reconnect
// countdown, being dropped, the logout action and the system notices.
#include "MainForm.h"
#include "MainFormEvents.h"

#include "CookieBrowser.h"
#include "chat/ChatWindows.h"
#include "chat/history/QuorvixDBHistory.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/settings/ClientSettings.h"
#include "platform/Logs.h"
#include "shell/config/LoginRecord.h"
#include "suite/config/UserSettings.h"
#include "shell/main/MainFormChatHost.h"
#include "suite/links/GXDownLoadHosts.h"
#include "suite/links/GXProcessMessages.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/controls/Panel.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/tray/QuorvixTrayIcon.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

void TMainForm::BindEngineEvents()
{
    // Each engine callback ignores its sender and calls the matching member. The result enum goes
    // on as an int, and the failure exception is dropped.
    QuorvixClient->OnLoginStateChanged = [this](QObject*) { QuorvixClientLoginStateChanged(); };
    QuorvixClient->OnLoginResult = [this](QObject*, TQuorvixLoginResultType result, const QString& message) {
        QuorvixClientLoginResult(int(result), message);
    };
    QuorvixClient->OnLoginFailed = [this](QObject*, const std::exception&) { QuorvixClientLoginFailed(); };
    QuorvixClient->OnGettedFriendList = [this](QObject*) { QuorvixClientGettedFriendList(); };
    QuorvixClient->OnDisconnected = [this](QObject*) { QuorvixClientDisconnected(); };
    QuorvixClient->OnReConnectExecute = [this](QObject*, int seconds) { QuorvixClientReConnectExecute(seconds); };
    QuorvixClient->OnBeDropped = [this](QObject*, const QString& excuse) { QuorvixClientBeDropped(excuse); };
}

void TMainForm::UpdateLoginPanel()
{
    TQuorvixClient& c = *QuorvixClient;
    const bool logining = c.LoggingIn();
    TimerForLogining->setInterval(350);
    // The animation timer runs exactly while the client is logging in, and each update restarts
    // the time-out count.
    if (logining != TimerForLogining->isActive())
        logining ? TimerForLogining->start() : TimerForLogining->stop();
    FLoginTicks = 0;
    // The box is set only when it differs, since each change runs edLoginNameChange and can reload
    // the saved options.
    if (edLoginName->text() != c.LoginName())
        edLoginName->setText(c.LoginName());

    const bool savePassword = c.Settings().PasswordSaved;
    // An invisible action reads as disabled: decide both from one flag.
    bool loginAs = false;
    // There are three cases. Logging in, or auto-login without a pending saved-password view,
    // shows "正在登录…" with the login controls hidden. A saved password while logged out shows the
    // login-as view. Anything else shows an empty, editable form.
    if (logining || (!(savePassword && !c.LoggedIn()) && c.AutoLogin())) {
        lblLoginState->setText(QStringLiteral("正在登录..."));
        lblLoginState->repaint();
        SetLoginControlsVisible(false);
        btLogin->setEnabled(true);
    } else if (savePassword && !c.LoggedIn()) {
        edPassword->setText(QStringLiteral("保存的密码"));
        lblPasswordTitle->setEnabled(false);
        edPassword->setEnabled(false);
        FSavedPasswordShown = true;
        loginAs = true;
        // The "%s" in the language file's LoginAsStr is replaced with the login name; if the text
        // has no "%s", it is used unchanged.
        actLoginAs->setText(QString(LoginAsStr).replace(QStringLiteral("%s"), c.LoginName()));
        btLogin->setEnabled(true);
        lblLoginState->clear();
        SetLoginControlsVisible(true);
    } else {
        edPassword->clear();
        edPassword->setEnabled(true);
        lblPasswordTitle->setEnabled(true);
        FSavedPasswordShown = false;
        actLoginAs->setText(QStringLiteral("作为 ... 登录(&S)"));
        btLogin->setEnabled(true);
        lblLoginState->clear();
        SetLoginControlsVisible(true);
    }
    ApplyLoginActions(logining);
    lblReConnect->hide();
    actLoginAs->setVisible(loginAs);
    actLoginAs->setEnabled(loginAs);

    const bool loggedIn = IsLoggedIn();
    mnuEdit->menuAction()->setVisible(loggedIn);
    mnuTools->menuAction()->setVisible(loggedIn);
    // The tray hint is the window title plus either the login name on a new line or " - 未登录".
    QString hint = windowTitle();
    if (loggedIn) {
        pnlAll->setCurrentWidget(pnlWorkArea);
        const auto me = c.LoginedUser();
        const QString name = me ? me->DisplayName : QString();
        spbDisplayName->setText(name.isEmpty() ? c.LoginName() : name);
        hint += QLatin1Char('\n') + c.LoginName();
        // While logged in, every panel update also sends the browser window the flush message and
        // lets the chat windows talk.
        SendCopyData(FindBrowserWindow(), CopyDataFlushPending, QString());
        fChatWindows.EnableTalkingForms(true);
    } else {
        // The tear-down of the last login that this window holds.
        pnlAll->setCurrentWidget(pnlLogout);
        // A drop that waits to reconnect keeps the waiting conversations; a logout does not.
        if (fChatHost && !c.IsAutoReconnecting())
            fChatHost->ClearUnread();
        fTrayImage = stOffline;
        TrayIcon->SetIcon(TrayStateIcon(stOffline, UIMainColor));
        hint += QStringLiteral(" - 未登录");
        // Logging out empties the notice list; the next login starts it again with "登录至服务器".
        SystemMessageListView->Items().Clear();
        // No toast until the next login's friend list is built.
        FriendListReady = false;
        if (fEvents)
            fEvents->LoggedOut();
        TearDownContactPages();
        TearDownLoginWindows();
    }
    TrayIcon->SetHint(hint);
    TrayIcon->SetVisible(true);
    UpdatePresenceControls(loggedIn);
}

void TMainForm::QuorvixClientLoginStateChanged()
{
    // Once the client is no longer logged in, the logout time-out is no longer needed, so an
    // orderly logout never trips it.
    if (!QuorvixClient->LoggedIn())
        TimerForCheckLogoutTimeout->stop();
    UpdateLoginPanel();
}

void TMainForm::QuorvixClientLoginFailed()
{
    TimerForLogining->stop();
    UpdateLoginPanel();
}

void TMainForm::QuorvixClientLoginResult(int loginResultType, const QString& resultMessage)
{
    // Only the result type decides the outcome, and other result types do nothing here.
    Q_UNUSED(resultMessage);
    TQuorvixClient& c = *QuorvixClient;
    TLoginRecord record(fProgramFolder);
    if (loginResultType == rtLoginOK) {
        if (!FSessionFromBrowser)
            SendLoginToBrowser();
        if (FFavoritesState != 1)
            SendFavoritesFlagToBrowser();
        try {
            // A failure to reset the count is only logged, and the login goes on.
            record.ResetLoginFailures(c.LoginName());
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("failed-login record not reset: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
        }
        AddSystemNotice(QStringLiteral("登录至服务器"));
        lblLoginState->setText(QStringLiteral("已登录，数据下载中..."));
        lblLoginState->repaint();
        // The history store; a failure here must not cost the contact pages.
        try {
            const QString file = c.Settings().Folders().GetUserFolder() + QStringLiteral("MessageHistory.DAT");
            // One history object serves every login of the run; only its file is reopened, in this
            // user's folder.
            if (!History)
                History = std::make_shared<TQuorvixDBHistory>(c);
            History->SetLogFolder(fProgramFolder);
            History->OpenOrStartAgain(file, fProgramFolder + QStringLiteral("History.dat"));
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("message history not opened: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
        }
        if (c.ServerMode() == 0) {
            // In server mode 0, groups 0 to 2 get the friends, strangers and blacklist pages with
            // their language captions. The loop also stops at the navigator's group count, and the
            // pages are named ContactListView0 to ContactListView2.
            const QString captions[] = {LVFriends, LVStrangers, LVBlacklists};
            for (int i = 0; i < 3 && i < navForContacters->Groups().Count(); ++i) {
                // The navigator's group i holds the page and takes its caption.
                navForContacters->Groups().Put(i, captions[i]);
                CreateContactListView(navForContacters->Groups().Object(i), captions[i]);
                ContactListViews.last().second->setObjectName(QStringLiteral("ContactListView%1").arg(i));
            }
        }
    } else if (loginResultType == rtAuthorizationError) {
        // A wrong password also drops the saved one and brings the full login form back.
        c.Settings().ClearSavedPassword();
        actLoginAs->setVisible(false);
        SetLoginControlsVisible(true);
        int left = 0;
        try {
            left = record.CountLoginFailure(c.LoginName());
        } catch (const std::exception& e) {
            // The user still learns that the password was wrong.
            AppendLog(QStringLiteral("failed login not counted: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
        }
        // left stays 0 when counting throws. A count of 2 reads "您还有2次机会！", and 0 falls back to
        // the plain message.
        ShowLoginMessage(left >= 1 ? QStringLiteral("用户名或密码错误，如果连续3次登录失败，账号将被锁定！您还有%1次机会！").arg(left)
                                   : QStringLiteral("用户名或密码错误"));
    }
}

void TMainForm::QuorvixClientGettedFriendList()
{
    TQuorvixClient& c = *QuorvixClient;
    lblLoginState->setText(QStringLiteral("载入联系人列表..."));
    lblLoginState->repaint();
    SendDisplayNameToBrowser();
    SendHeadImageToBrowser();
    if (const auto me = c.LoginedUser())
        c.RequestUserExInformation(me->LoginName);
    SendOtherIMAccountsToBrowser();
    RequestWebCookie(true);
    // A settings file that stays unreadable after its template copy costs
    // only its own values: the pages are still made and the login finished.
    UserConfig = std::make_unique<TUserSettings>(fProgramFolder);
    try {
        UserConfig->SetUserFolder(c.Settings().Folders().GetUserFolder());
        UserConfig->LoadUserSettings(c.ServerMode() == 1, [&] {
            ApplyUserSkin(UserConfig->Style.SkinName);
            UIMainColor = TColor(UserConfig->Style.UIMainColor);
            ApplyUserStyle();
            SendCopyData(FindBrowserWindow(), CopyDataUIColor, QString::number(UIMainColor));
        });
        fChatHost->UserSettingsLoaded(*UserConfig);
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("user settings not read: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    // The pages are built even when the settings failed; UIMainColor then keeps its earlier value.
    FillContactPages();
    // The user's own colour reaches the window once its contact pages exist.
    ChangeColor(UIMainColor);
    // Conversations that waited through a reconnect flash again on the new pages.
    fChatHost->RestartFlashes();
    fEvents->FriendListArrived();
    // Offline files that wait for the user are announced in answer to this.
    try {
        c.RequestLeaveFiles();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("offline files not requested: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    TimerForLogining->stop();
    // With the timer stopped and the client logged in, this update switches to the work area.
    UpdateLoginPanel();
}

void TMainForm::QuorvixClientDisconnected()
{
    lblLoginState->setText(QStringLiteral("正在注销..."));
    SetLoginControlsVisible(false);
    pnlAll->setCurrentWidget(pnlLogout);
    // The panel shows "正在注销…" until the state change arrives; otherwise the 10-second timer forces
    // it.
    TimerForCheckLogoutTimeout->start();
    ResetBrowserHandOver();
    RequestWebCookie(false);
    SendCopyData(FindBrowserWindow(), CopyDataLogout, QString());
}

void TMainForm::TimerForCheckLogoutTimeoutTimer()
{
    // Stopping first makes the time-out fire once per disconnection.
    TimerForCheckLogoutTimeout->stop();
    try {
        QuorvixClient->Logout();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("forced logout failed: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    UpdateLoginPanel();
}

void TMainForm::QuorvixClientReConnectExecute(int seconds)
{
    TimerForLogining->stop();
    TrayIcon->SetIcon(TrayStateIcon(stOffline, UIMainColor));
    // The countdown is shown in seconds, e.g. "连接已中断" followed by "5 秒后重新建立连接。". Both buttons are
    // hidden, leaving the reconnect link as the only control.
    lblLoginState->setText(QStringLiteral("连接已中断\r\n%1 秒后重新建立连接。").arg(seconds));
    lblLoginState->show();
    SetLoginControlsVisible(false);
    lblReConnect->show();
    btnCancleLogin->hide();
    btLogin->hide();
    TimerForCheckLogoutTimeout->stop();
    if (!QuorvixClient->IsAutoReconnecting())
        QuorvixClient->StopAutoReconnect();
}

void TMainForm::lblReConnectClick()
{
    try {
        // A refused re-login is only logged, and the panel stays as it was.
        QuorvixClient->ReLogin();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("reconnect refused: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
}

void TMainForm::QuorvixClientBeDropped(const QString& excuse)
{
    // The program quits once the user has read why and closed the box; a
    // second drop while it is up adds nothing.
    if (findChild<QMessageBox*>(QStringLiteral("DroppedBox"), Qt::FindDirectChildrenOnly))
        return;
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"), excuse, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("DroppedBox"));
    // Plain text shows the server's excuse as given, and closing the box in any way quits the
    // program.
    box->setTextFormat(Qt::PlainText);
    connect(box, &QMessageBox::finished, this, [this] { actQuit->trigger(); });
    box->open();
}

void TMainForm::actLogoutExecute()
{
    // With conversations open, the logout waits for Ok. It then frees the chat windows and leaves
    // any meeting room before the same steps as the direct path.
    if (fChatWindows.TalkingFormCount() > 0) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("提示"),
                                    QStringLiteral("此操作将会关闭所有的对话窗口，确定要注销吗？"),
                                    QMessageBox::Ok | QMessageBox::Cancel, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("LogoutQuestion"));
        connect(box, &QMessageBox::finished, this, [this](int result) {
            if (result != QMessageBox::Ok)
                return;
            fChatWindows.FreeAllTalkingForms();
            if (TMeetingRoomsWindow* room = fChatWindows.MeetingRoomsWindow())
                room->LeaveRoom();
            fEvents->BeforeLogout();
            ResetBrowserHandOver();
            QuorvixClient->Logout();
        });
        box->open();
        return;
    }
    fEvents->BeforeLogout();
    ResetBrowserHandOver();
    QuorvixClient->Logout();
    // After a direct logout, a hidden main window is shown again.
    if (MainFormHidden)
        actOpenMainFormExecute();
}

void TMainForm::AddSystemNotice(const QString& text)
{
    // Keys are unique by a counter beside the tick, so no wait is needed.
    const QString key = QStringLiteral("%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++fNoticeCounter);
    TQuorvixContacterListItems& items = SystemMessageListView->Items();
    const int index = items.Add(key);
    TQuorvixContacterListItem* item = items.Find(key);
    // If the new key is not found, the notice is dropped without a row.
    if (!item)
        return;
    // The row's name shows the current time in the locale's long format, and its watchword carries
    // the notice text.
    item->SetDisplayName(QLocale().toString(QTime::currentTime(), QLocale::LongFormat));
    item->SetLoginState(stOnline);
    item->SetWatchword(text);
    item->HeadImagePicture = QImage(fProgramFolder + QStringLiteral("Images/SysMsg/SimpleMessage.bmp"));
    item->Repaint();
    // Scrolling to the new row's index keeps the latest notice in view.
    SystemMessageListView->SetTopIndex(index);
}
