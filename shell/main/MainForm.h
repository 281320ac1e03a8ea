#pragma once
// The messenger's one main window. It owns the engine for the whole run,
// listens for the other programs' copy-data messages, lives in the tray when
// closed, and ends the program only through its quit road.
//
// The code is split by concern: MainForm.cpp (construction, showing, hiding,
// the quit road), MainFormConfig.cpp (DefaultConfig.XML), MainFormLanguage.cpp
// (language file and menu), MainFormLogin.cpp (login panel), MainFormCopyData.cpp
// (messages of the other programs), MainFormSession.cpp (session end, suspend,
// devices).
#include "engine/core/Timing.h"
#include "platform/graphics/ColorChange.h"
#include "shell/app/ShellTiming.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;

class TQuorvixButton;
class QStackedWidget;
class TChatWindows;
class TCopyDataChannel;
class TDefaultConfig;
class TPanel;
class TQuorvixClient;
class TQuorvixNavigater;
class TQuorvixTrayIcon;
class TGetServerHostExcuter;
class TQuorvixContacterListView;
class TQuorvixDBHistory;
class TCookieBrowser;
class TMainFormEvents;
class QToolButton;

class TMainForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    // programFolder: the messenger's folder (with its settings files and
    // Languages/), with a trailing "/". chatWindows outlives the window.
    TMainForm(const QString& programFolder, TChatWindows& chatWindows, const TShellTiming& timing = TShellTiming(),
              const Timing& engineTiming = Timing(), QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- Components ----
    TQuorvixClient* QuorvixClient = nullptr;
    TQuorvixTrayIcon* TrayIcon = nullptr;
    TCopyDataChannel* Channel = nullptr;
    QMenu* ppTrayIcon = nullptr;
    QMenu* ppLanguages = nullptr;
    QAction* actOpenMainForm = nullptr;
    QAction* actClose = nullptr;
    QAction* actAlwaysOnTop = nullptr;
    QAction* actQuit = nullptr;
    QAction* actLogout = nullptr;
    // Main menu bar items whose captions the language file sets.
    QMenu* mnuFile = nullptr;
    QMenu* mnuMyStatus = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuTools = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* itmSignOut = nullptr;
    QAction* itmConnection = nullptr;
    QAction* itmPersonal = nullptr;
    TQuorvixNavigater* navForContacters = nullptr;
    // Login panel and work area.
    QStackedWidget* pnlAll = nullptr;
    TPanel* pnlLogout = nullptr;
    TPanel* pnlWorkArea = nullptr;
    QLineEdit* edLoginName = nullptr;
    QLineEdit* edPassword = nullptr;
    TQuorvixButton* btLogin = nullptr;
    TQuorvixButton* btnCancleLogin = nullptr;
    QCheckBox* spbSavePassword = nullptr;
    QCheckBox* spbAutoLogin = nullptr;
    QLabel* lblLoginState = nullptr;
    QLabel* lblGetServerHostState = nullptr;
    QLabel* spbDisplayName = nullptr;

    // ---- Window state (DefaultConfig.XML) ----
    TColor UIMainColor = 0xC08000;
    bool AlwaysOnTop = false;
    bool ShowMainFormOnStart = true;
    int MainFormLeft = 100, MainFormTop = 100, MainFormWidth = 280, MainFormHeight = 616;
    bool MainFormHidden = false;

    // ---- Language texts, program-wide: the keys of the contact pages ----
    static QString LVSystemMessage, LVMyContacters, LVFriends, LVStrangers, LVBlacklists, LVLatests, LVTeams,
        LVSearch, LoginAsStr;
    // Contact pages by caption (their views join with the contact list).
    QList<QPair<QString, QWidget*>> ContactListViews;
    QList<QPair<QString, QWidget*>> ContactTreeViews;

    // ---- Lifecycle ----
    // Starts listening as the messenger's window; only the instance-lock
    // holder passes removeStale.
    bool OpenChannel(bool removeStale, QString* error = nullptr);
    void HideToTray();
    void SaveWindowBounds();
    void actOpenMainFormExecute();
    void actCloseExecute();
    void actAlwaysOnTopExecute();
    // The quit road: may ask first (chat windows open), then closes the chat
    // windows, logs out and raises OnQuit. Returns at once; the road goes on
    // through timers and the question's answer.
    void actQuitExecute();
    void QuitForUpdate();
    bool Quitting() const { return fQuitting; }
    // The open quit question, for the user (and tests) to answer.
    QMessageBox* QuitQuestion() const { return fQuitQuestion; }
    // Raised when the quit road ends: the program's loop should end now.
    std::function<void()> OnQuit;

    // ---- Settings files ----
    QString ProgramFolder() const { return fProgramFolder; }
    QString DefaultConfigFile() const;
    void LoadDefaultConfig();
    bool SaveDefaultConfig(QString* error = nullptr);

    // ---- Language ----
    void ApplyLanguage(const QString& fileName) override;
    void FillLanguageMenu(const QString& folder);
    void LanguageMenuItemClick(QAction* item);

    // ---- Login panel ----
    void UpdateLoginPanel();
    void btLoginClick();
    // The server-host query failed: say so; the panel stays for a new try.
    void WMGetServerHostFailed();
    void ChangeColor(TColor color) override;


    // ---- Login road: panel options, host query, login result, hand-over ----
    // (MainFormLogin.cpp, MainFormHostQuery.cpp, MainFormLoginResult.cpp,
    // MainFormHandOver.cpp)
    QLabel* lblLoginNameTitle = nullptr;
    QLabel* lblPasswordTitle = nullptr;
    QToolButton* spbChangeLoginName = nullptr;
    QLabel* lblReConnect = nullptr;
    QLabel* lblRegister = nullptr;
    QLabel* lblFindPWS = nullptr;
    QMenu* ppLoginedUsers = nullptr;
    QAction* miClearLoginHistory = nullptr;
    QAction* actLoginAs = nullptr;
    QAction* actReg = nullptr;
    QTimer* TimerForLogining = nullptr;
    QTimer* TimerForCheckLogoutTimeout = nullptr;
    TQuorvixContacterListView* SystemMessageListView = nullptr;
    std::shared_ptr<TQuorvixDBHistory> History;  // opened after each login

    bool FSavedPasswordShown = false;
    bool FSavePassword = false;
    bool FAutoLogin = false;
    uint8_t FLoginState = 1;  // stOnline
    QString FLeaveMessage;
    bool FLoginWithSavedPassword = false;
    int FLoginTicks = 0;
    int FLoginIconIndex = 0;
    int FFavoritesFlag = -1;
    int FFavoritesState = 0;
    bool FSessionFromBrowser = false;
    QString FWebCookieLoginHost;

    void SetLoginControlsVisible(bool visible);
    void RefreshLoginOptions();
    void edLoginNameChange();
    void spbSavePasswordClick();
    void spbAutoLoginClick();
    void ppLoginedUsersPopup();
    void miClearLoginHistoryClick();
    void actLoginAsExecute();
    void actRegExecute();
    void lblFindPWSClick();
    void btnCancleLoginClick();
    void TimerForLoginingTimer();
    // The installation root's HostConfig ([LoginHosts] and friends).
    QString HostConfigFile() const;
    // Starts the host query for the login (the newest query replaces a running one).
    void StartServerHostQuery(const QString& login);
    TGetServerHostExcuter* RunningHostQuery() const { return fHostQuery; }
    // A host table of our own query: store it and continue the login.
    void ServerHostsReceived(const QString& reply);
    bool StoreServerHosts(const QString& reply, QString* error = nullptr);

    void AddSystemNotice(const QString& text);
    void QuorvixClientLoginStateChanged();
    void QuorvixClientLoginFailed();
    void QuorvixClientLoginResult(int loginResultType, const QString& resultMessage);
    void QuorvixClientDisconnected();
    void QuorvixClientReConnectExecute(int seconds);
    void QuorvixClientBeDropped(const QString& excuse);
    void QuorvixClientGettedFriendList();
    void TimerForCheckLogoutTimeoutTimer();
    void actLogoutExecute();
    void lblReConnectClick();
    // Cookie sign-on and sign-out of the service's web pages (a page without view).
    void RequestWebCookie(bool signIn);
    TCookieBrowser* CookieBrowser() const { return fCookieBrowser.get(); }

    void SendLoginToBrowser();
    void SendFavoritesFlagToBrowser();
    void SendDisplayNameToBrowser();
    void SendHeadImageToBrowser();
    void SendOtherIMAccountsToBrowser();
    void ResetBrowserHandOver();
    // Message boxes of the login road (non-modal, "提示"); tests press them.
    QMessageBox* ShowLoginMessage(const QString& text, QMessageBox::Icon icon = QMessageBox::Information);

    // ---- Other programs ----
    void WMCopyData(int code, const QString& text);
    void FormShow();

    // ---- Session ----
    // The desktop session ends or the system suspends: log out while logged in.
    void QueryEndSession();
    void PowerSuspend();
    void DeviceChange();
    bool IsLoggedIn() const;

    // Pushed events: teams, transfers, calls, rooms, system messages, shares (MainFormEvents.*).
    TMainFormEvents* Events() const { return fEvents; }

private slots:
    void PrepareForSleep(bool start);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void BuildActions();
    void BuildLoginPanel();
    void BuildWorkArea();
    void BindEngineEvents();
    void WatchSession();
    void ApplyStayOnTop();
    void ContinueQuitAfterQuestion();
    void WaitForChatWindows();
    void FinishQuit();
    void QuitFailed(const char* what);

    QString fProgramFolder;
    std::unique_ptr<TDefaultConfig> fDefaultConfig;
    TChatWindows& fChatWindows;
    TShellTiming fTiming;
    QTimer fQuitWaitTimer;
    int fQuitWaits = 0;
    bool fQuitting = false;
    bool fClosingForReal = false;
    bool fShownOnce = false;
    QPointer<QMessageBox> fQuitQuestion;
    // Login road.
    TGetServerHostExcuter* fHostQuery = nullptr;
    std::shared_ptr<TCookieBrowser> fCookieBrowser;
    uint32_t fNoticeCounter = 0;
    TMainFormEvents* fEvents = nullptr;
};

// The one main window while it exists.
extern TMainForm* TheMainForm;
