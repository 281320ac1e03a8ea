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
#include "platform/graphics/ColorizedPictures.h"
#include "shell/app/ShellTiming.h"
#include "shell/contacts/ContactSearch.h"
#include "shell/contacts/GroupMembers.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QIcon>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QPointer>
#include <QStringList>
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
class TQXHotKey;
class QFrame;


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
class TQuorvixContacterListItem;
class TQuorvixContacterTreeView;
class TQuorvixEmployee;
class TQuorvixUser;
class TUserSettings;
class QScrollArea;
class TQuorvixDBHistory;
class TCookieBrowser;
class TMainFormEvents;
class TMainFormWebPages;
class TMainFormAdvert;
class TMainFormChatHost;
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
    QToolButton* spbDisplayName = nullptr;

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
    QList<QPair<QString, TQuorvixContacterListView*>> ContactListViews;
    QList<QPair<QString, TQuorvixContacterTreeView*>> ContactTreeViews;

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

    // ---- Chat windows: their host, the unread queue, message arrival (MainFormChatHost.h) ----
    TMainFormChatHost& ChatHost() { return *fChatHost; }
    TChatWindows& ChatWindows() { return fChatWindows; }

    // ---- Settings files ----
    QString ProgramFolder() const { return fProgramFolder; }
    TDefaultConfig& DefaultConfig() { return *fDefaultConfig; }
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
    QList<QIcon> ImgLstForLogining;  // the tray's frames while logging in (Images/Logining.bmp)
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
    // False with the reason; *unsaved says the table was sound but could not be saved.
    bool StoreServerHosts(const QString& reply, QString* error = nullptr, bool* unsaved = nullptr);

    void AddSystemNotice(const QString& text);
    // The actions that follow the login state, and the tear-down of the last
    // login's windows (MainFormLoginState.cpp); both run in UpdateLoginPanel.
    void ApplyLoginActions(bool logining);
    void TearDownLoginWindows();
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


    // ---- Own presence and signature (MainFormPresence.cpp) ----
    QToolButton* spbLoginState = nullptr;
    QMenu* ppLoginStates = nullptr;
    QAction *miOnline = nullptr, *miHidden = nullptr, *miBusy = nullptr, *miLeave = nullptr, *miWillBack = nullptr,
            *miPhone = nullptr, *miRepast = nullptr, *miMeeting = nullptr, *miOtherState = nullptr;
    QMenu* ppChangeStates = nullptr;
    QAction *actOnline = nullptr, *actHidden = nullptr, *actBusy = nullptr, *actLeave = nullptr,
            *actWillBack = nullptr, *actPhone = nullptr, *actRepast = nullptr, *actMeeting = nullptr,
            *actOtherState = nullptr, *actOffline = nullptr;
    QLabel* imgHead = nullptr;
    QLabel *imgHide = nullptr, *imgLeave = nullptr, *imgBusy = nullptr;
    QToolButton* spbWatchword = nullptr;
    QLineEdit* edWatchword = nullptr;
    QFrame* shpWatchwordBorder = nullptr;
    bool ShowGIFInMailForm = false;
    // The tray picture last chosen for the own state (0..3 states, 4 busy).
    int TrayImage() const { return fTrayImage; }
    static QIcon TrayStateIcon(int index, TColor color);
    // The tray shows the picture of the own state unless waiting messages flash in it.
    void ShowTrayState() { ShowTrayState(UIMainColor); }
    void ShowTrayState(TColor color);

    void miLoginStateClick(uint8_t state, const QString& leaveMessage);
    void miOtherStateClick();
    void ChangeMyState(uint8_t state, const QString& text);
    void actOtherStateExecute();
    void RefreshMyInfo();
    void CheckStateActions();
    void spbWatchwordClick();
    void edWatchwordExit();
    // The away-text box while it is open (non-modal; tests answer it).
    QWidget* OtherStateBox() const { return fOtherStateBox; }

    // ---- Main colour and skins (MainFormColors.cpp) ----
    QToolButton* spbSelUIColor = nullptr;
    QMenu* ppColors = nullptr;
    QAction* miMoreColors = nullptr;
    QAction* miDefaultColor = nullptr;
    QMenu* miSkins = nullptr;
    void ApplyUIColor(TColor color);
    void ColorMenuItemClick(QAction* item);
    void miDefaultColorClick();
    void miMoreColorsClick();
    void ppColorsPopup();
    void FillSkinsMenu();
    void SkinMenuItemClick(QAction* item);
    void StylePopupMenu(QMenu* menu);
    // The open windows of chat/ and the face windows follow the skin and colour.
    void ApplyLooksToOpenWindows();
    // Every popup menu of the window takes the main colour each time it opens.
    void StylePopupMenusOnShow();
    // Writes the colour and skin into the user's StyleConfig.XML.
    bool SaveStyleConfig(QString* error = nullptr);
    // The login's step for the skin of the user's StyleConfig.XML: applied
    // when it differs, kept in DefaultConfig.XML; a skin that cannot be
    // loaded leaves the window's own.
    void ApplyUserSkin(const QString& name);
    QWidget* ColorDialog() const { return fColorDialog; }

    // ---- Global hot keys (MainFormHotKeys.cpp) ----
    TQXHotKey* ViewMsgHotKey = nullptr;
    TQXHotKey* ScreenHotKey = nullptr;
    void ViewMsgHotKeyPressed();
    void ScreenHotKeyPressed();
    // The boxes of keys another program holds, shown one after the other.
    void ShowHotKeyConflicts(const QStringList& texts);
    // ---- Main menu, options and managers (MainFormMenu.cpp) ----
    QMenu* ppMenu = nullptr;
    QToolButton *btnMenu = nullptr, *spbSysSet = nullptr, *spbMessageM = nullptr, *spbFindContact = nullptr,
                *spbCreateTeam = nullptr, *spbFindTeam = nullptr, *spbCancelFilter = nullptr;
    QLabel* lblNetworkConfig = nullptr;
    QAction *actOptions = nullptr, *actPersonalSet = nullptr, *actConnectSet = nullptr, *actFindUsers = nullptr,
            *actGroupManager = nullptr, *actMsgManager = nullptr, *actAbout = nullptr, *actChangePass = nullptr,
            *actOpenRecvFileDir = nullptr, *actAVSet = nullptr, *actHelp = nullptr, *actCustomFacesManager = nullptr;
    QAction *H5 = nullptr, *Q2 = nullptr, *A2 = nullptr;
    // The sound settings program started for the audio and video settings.
    QString AVSetProgram = QStringLiteral("pavucontrol");
    void QuorvixSpeedButton3Click();
    void actOptionsExecute();
    void actPersonalSetExecute();
    void actConnectSetExecute();
    void actFindUsersExecute();
    void spbFindTeamClick();
    void actMsgManagerExecute();
    void ShowMessagesManager();
    void SelectHistoryUser(const QString& login);
    void SelectHistoryTeam(int teamId);
    void actGroupManagerExecute();
    void actAboutExecute();
    void A2Click();
    void Q2Click();
    void H5Click();
    void actChangePassExecute();
    void actOpenRecvFileDirExecute();
    void actAVSetExecute();
    void actCustomFacesManagerExecute();
    void actHelpExecute() {}
    void spbCancelFilterClick();
    // The about boxes while they are open (modal, not re-entered).
    QWidget* AboutWindow() const { return fAboutWindow; }
    QWidget* IMAboutWindow() const { return fIMAboutWindow; }
    // Boxes of the menu's actions and of the browser's chat and add-friend requests (non-modal).
    QMessageBox* ShowMenuMessage(const QString& text, bool topmost,
                                 QMessageBox::Icon icon = QMessageBox::Information);
    void ChatWithFromBrowser(const QString& login);
    void AddFriendFromBrowser(const QString& login);

    // ---- Contact pages (MainFormContactPages.cpp, MainFormContactUpdates.cpp,
    // MainFormContactEvents.cpp, MainFormContactMenu.cpp, MainFormFilter.cpp) ----
    QLineEdit* edFilterKeyword = nullptr;
    QToolButton* spbContacterViewStyle = nullptr;
    QToolButton* spbMContact = nullptr;
    TQuorvixButton* btnMyContacters = nullptr;
    TQuorvixButton* btnLatests = nullptr;
    TQuorvixButton* btnTeams = nullptr;
    TQuorvixContacterListView* SearchListView = nullptr;
    TQuorvixContacterListView* LatestListView = nullptr;
    TQuorvixContacterListView* TeamListView = nullptr;
    // The contact menu, its move submenu and the two menus beside the filter box.
    QMenu* ppUserItemRightMenu = nullptr;
    QMenu* miGroup = nullptr;
    QMenu* ppContacterViewStyle = nullptr;
    QMenu* ppManegerContact = nullptr;
    QAction* C1 = nullptr;
    QAction *actSendMessage = nullptr, *actSeeInformation = nullptr, *actShowHistory = nullptr,
            *actChangeRemark = nullptr, *actDelFriend = nullptr, *actRemoveUser = nullptr;
    QAction *actShowLoginName = nullptr, *actShowDisplayName = nullptr, *actShowAllName = nullptr;
    QAction *actShowBigHeadImage = nullptr, *actShowMiddleHeadImage = nullptr, *actShowSmallHeadImage = nullptr,
            *actShowNormalHeadImage = nullptr;
    QAction *actShowStrangers = nullptr, *actShowBlacklists = nullptr, *actShowLatests = nullptr,
            *actShowGroup = nullptr, *actShowRemark = nullptr, *actShowTree = nullptr;
    QAction *AddContact = nullptr, *CreateGroup = nullptr, *ManegerGroup = nullptr;
    // The teams bar and the animated head pictures (MainFormViewToggles.cpp).
    QAction *actShowTeams = nullptr, *actShowGIFInMailForm = nullptr, *actShowGIFInTalkingForm = nullptr;
    void actShowTeamsExecute();
    void actShowGIFInMailFormExecute();
    void actShowGIFInTalkingFormExecute();

    // Custom groups in display order; in tree mode the engine's groups.
    TGroupMembers GroupMembers;

    // ---- Other messengers, following, friend lookup (MainFormOtherIM.cpp) ----
    // Link templates from OtherIMProtocl.ini, read once at creation.
    QString FQQProtocol, FMSNProtocol, FAliWProtocol;
    QAction *SendQQMsg = nullptr, *sendMsnMsg = nullptr, *sendaliwMsg = nullptr, *ViewComment = nullptr;
    void LoadOtherIMProtocols();
    void OpenOtherIMLink(int kind);  // 0 QQ, 1 MSN, 2 Aliwangwang
    // The friends-list record of the login (case ignored, the later of two), or null.
    std::shared_ptr<TQuorvixUser> FindFriend(const QString& login) const;
    void ViewCommentClick();
    void QuorvixClientAttendResutlt(const QString& login, uint8_t result);
    void QuorvixClientCancleAttendResult(const QString& login, uint8_t result);
    // The per-user settings read when the friend list arrives (defaults before).
    std::unique_ptr<TUserSettings> UserConfig;
    bool Searching = false;
    int SavedGroupIndex = 0;
    QString LastFilterKeyword;
    bool FriendListReady = false;
    QStringList ExInfoRequested;

    // Pages (MainFormContactPages.cpp).
    int CreateContactListView(QScrollArea* parent, const QString& caption);
    int CreateContactTreeView(QScrollArea* parent, const QString& caption);
    void FillContactItem(TQuorvixContacterListItem* item, const std::shared_ptr<TQuorvixUser>& user,
                         bool keepDisplayName, bool refresh);
    void FillEmployee(TQuorvixEmployee* employee, const std::shared_ptr<TQuorvixUser>& user, bool refresh);
    TQuorvixContacterListView* LocateContactView(const QString& loginName);
    // Every friend joins GroupMembers' group named like its server group (the
    // own login too when withOwnLogin), in friend-list order.
    void AddFriendsToGroupMembers(bool withOwnLogin);
    void UpdateGroupCaptions();
    void RebuildContactGroups();
    // The groups of the contact tree the user left open, kept per user (MainFormViewToggles.cpp).
    void SaveExpandedGroups(TQuorvixContacterTreeView* tree);
    void RestoreExpandedGroups(TQuorvixContacterTreeView* tree);
    void SetShowGroups(bool value);
    void ContactersButtonClick(int type);
    void ShowSearchGroup(bool show);
    void ApplyFlashCaptionOnOnline(bool value);
    TQuorvixContacterListView* FindContactListView(const QString& caption) const;
    TQuorvixContacterTreeView* MyContactersTree() const;
    void SaveGroupConfig();
    // After a friend list, whose friends GroupMembers was just made from: the
    // same save, written at the next turn of the event loop.
    void SaveGroupConfigLater();
    // The end of a login: every page, item and group list goes.
    void TearDownContactPages();
    // A chat message's flashing of the login's items on every page.
    void StartUserItemFlash(const QString& loginName);
    void StopUserItemFlash(const QString& loginName);
    // Friend list and updates (MainFormContactUpdates.cpp).
    // Steps of the friend-list handler that make the pages.
    void FillContactPages();
    void LoadLatestContacts();
    void FillEnterpriseTree();
    void QuorvixClientUserInformationReady(const std::shared_ptr<TQuorvixUser>& user);
    void ContactItemDblClick(TQuorvixContacterListView* view, TQuorvixContacterListItem* item);
    void EmployeeDblClick(TQuorvixEmployee* employee);
    void ContactItemOnlineChanged(TQuorvixContacterListView* view, TQuorvixContacterListItem* item, bool online);
    void EmployeeOnlineChanged(TQuorvixEmployee* employee, bool online);
    bool OwnUserBusy() const;
    // Contact and group events (MainFormContactEvents.cpp).
    void BindContactEvents();
    void RemoveContactFromPages(const QString& loginName);
    void QuorvixClientDelFriendOK(const QString& groupId, const QString& loginName);
    void QuorvixClientRemovedUser(const QString& loginName);
    void QuorvixClientAddFriendOK(const std::shared_ptr<TQuorvixUser>& user);
    void QuorvixClientAddFriendRequest(const QString& loginName, const QString& tag);
    void QuorvixClientAddFriendResponse(const QString& loginName, const QString& tag, bool accepted);
    void QuorvixClientMoveFriendOK(const QString& oldGroupId, const QString& newGroupId, const QString& loginName);
    void QuorvixClientAddGroupOK(const QString& groupId, const QString& groupName);
    void QuorvixClientChangeGroupOK(const QString& groupId, const QString& groupName);
    void QuorvixClientDelGroupOK(const QString& groupId);
    void QuorvixClientGettedBlacklists();
    void QuorvixClientAddedBlacklists(const QString& loginName);
    // Menus and actions (MainFormContactMenu.cpp).
    QString GetSelectedLogin() const;
    void ppUserItemRightMenuPopup();
    // groupName empty: back to the default friends group.
    void MoveToGroupClick(const QString& groupName);
    void MoveToBlacklistClick();
    void actDelFriendExecute();
    void actRemoveUserExecute();
    void actSendMessageExecute();
    void actSeeInformationExecute();
    // The hidden contact-menu item "视频对话(&C)...": a voice call with the selected contact.
    void C1Click();
    // The selected contact to chat with; none (after saying so) when it is the user.
    QString SelectedChatPartner();
    void actShowHistoryExecute();
    void actChangeRemarkExecute();
    void SetListStyle(int style);
    void SetCaptionStyle(int style);
    void actShowRemarkExecute();
    void actShowGroupExecute();
    void actShowTreeExecute();
    void ToggleNavigatorGroup(QAction* action, bool& flag, const QString& caption);
    void CheckViewActions();
    // Questions of the contact actions (non-modal, answered by the user or a test).
    QMessageBox* AskContactQuestion(const QString& text, const QString& caption, std::function<void()> onOk);
    // Filter box (MainFormFilter.cpp).
    void edFilterKeywordEnter();
    void edFilterKeywordExit();
    void edFilterKeywordChange();
    void CancelFilter();
    // True while a filter pass is still running its slices.
    bool FilterPassRunning() const;
    // Work per slice of a pass: a keystroke waits at most about this long.
    qint64 FilterSliceNs = 6'000'000;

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
    // Service pages, web search and web tabs (MainFormWebPages.*); the advertisement strip (MainFormAdvert.*).
    TMainFormWebPages* WebPages() const { return fWebPages; }
    TMainFormAdvert* Advert() const { return fAdvert; }

private slots:
    void PrepareForSleep(bool start);

public:
    // What the start needs after the window was first drawn (or put in the
    // tray): the device watch and the web engine; once only.
    void StartAfterShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Keeps the minimum width wide enough for the widest row of the work area.
    bool event(QEvent* event) override;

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
    void BuildContactPages();
    void BuildContactMenus();
    void BuildOtherIMItems();
    void BuildViewToggles();
    void SaveViewStyle();  // the user's StyleConfig.XML; a failure is logged
    void ShowOtherIMItems(bool visible, const QString& login);
    void LoadContactPicture(QImage& picture, const QString& file, bool& failed);
    void ReportDamagedPictures();
    void StyleListView(TQuorvixContacterListView* view);
    QList<TQuorvixContacterListView*> SelectedListPage() const;
    QStringList SelectedLogins() const;
    void FillMoveMenu(const QString& caption, const QString& currentGroupName, bool enabled, bool offerBlacklist);
    void RefillAllItems();
    void FilterStep();

    QString fProgramFolder;
    std::unique_ptr<TDefaultConfig> fDefaultConfig;
    TChatWindows& fChatWindows;
    TMainFormChatHost* fChatHost = nullptr;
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
    // Own presence and colour.
    void BuildPresence();
    // Hooks of the login road: the panel's state caption, the state actions
    // and own-user area after each panel update, the own record's changes.
    void ShowLoginStateChoice();
    void UpdatePresenceControls(bool loggedIn);
    // The login's step after the user's StyleConfig.XML: GIF head, hot keys.
    void ApplyUserStyle();
    void BuildColorMenu();
    // Keeps spbSelUIColor in the caption band, left of the caption buttons.
    void PlaceColorButton();
    void BuildHotKeys();
    QString SkinsFolderPath() const;  // with a trailing "/"
    int fTrayImage = 0;
    QPointer<QWidget> fOtherStateBox;
    QPointer<QWidget> fColorDialog;
    void BuildMainMenu();
    void OpenBrowserPage(int code, const QString& section, const QString& key);
    QPointer<QWidget> fAboutWindow, fIMAboutWindow;
    TMainFormEvents* fEvents = nullptr;
    TMainFormWebPages* fWebPages = nullptr;
    TMainFormAdvert* fAdvert = nullptr;
    // Contact pages.
    bool fPicturesComplained = false;  // the damaged-files box shows once per run
    // What ApplyFlashCaptionOnOnline set last; pages made later follow it, so
    // a page made during a fill does not flash for contacts online at login.
    bool fCaptionFlashOn = false;
    // The contact pages' recoloured pictures, made once per colour for all pages.
    std::shared_ptr<TColorizedPictures> fContactPictures = std::make_shared<TColorizedPictures>();
    TContactSearchCache fSearchCache;
    struct TFilterPass {
        QString Keyword;  // as typed, trimmed
        QString Upper;    // what the texts are searched for
        int Phase = 0;    // 0 prune, 1 friends, 2 strangers, 3 blacklist
        int Index = 0;
    };
    std::unique_ptr<TFilterPass> fFilterPass;
    QTimer fFilterTimer;
};

// The one main window while it exists.
extern TMainForm* TheMainForm;
