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

    // ---- Other programs ----
    void WMCopyData(int code, const QString& text);
    void FormShow();

    // ---- Session ----
    // The desktop session ends or the system suspends: log out while logged in.
    void QueryEndSession();
    void PowerSuspend();
    void DeviceChange();
    bool IsLoggedIn() const;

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
};

// The one main window while it exists.
extern TMainForm* TheMainForm;
