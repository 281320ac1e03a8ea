#pragma once
// The browser's main window: frameless and maximized, its own title bar and
// navigator bar, the tab strip and the page area. It holds the tabs, receives
// the copy-data commands and the pages' posted messages, and implements the
// interface the pages report to.
#include "HistoryBuffer.h"
#include "browser/tabs/MainFormHost.h"
#include "browser/services/ProtocolRules.h"
#include "browser/services/WebDataPoster.h"
#include "browser/services/WebHosts.h"
#include "browser/tabs/PageOptions.h"
#include "browser/skin/GXIconsForm.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class TGXNavigation;
class TGXTabContainer;
class TGXTitleBar;
class TGXWebPage;
class TWebIconDownLoader2;
class QDialog;
class QMessageBox;
class QWebEnginePage;
class TSkinPainter;

// The "UIMainColor" element's "Value" of a StyleConfig.XML file.
bool ReadStyleConfigColor(const QString& file, int& color);

class TGXFrmMain : public QWidget, public IGXMainForm {
    Q_OBJECT
public:
    // programFolder: the installation root (with a trailing "/"); the program's own folder by default.
    explicit TGXFrmMain(const QString& programFolder = QString(), QWidget* parent = nullptr);
    ~TGXFrmMain() override;

    // Copy-data commands (code and CP936-decoded text).
    void WMCopyData(int code, const QString& text);

    // Tabs.
    TGXWebBrowserPage* CreatePage();
    TGXWebBrowserPage* OpenUrlInTab(const QString& url, bool activate, bool reuseBlank);
    void ActivateTab(TGXWebBrowserPage* page, TGXToolButton* button);
    void CloseTab(TGXWebBrowserPage* page, TGXToolButton* button);
    bool LastTabIsBlank() const;
    void LayoutTabs(int buttonCount = -1);
    void RecordClosedPage(TGXWebBrowserPage* page);
    void ToggleMaximized();
    void UpdateFromCurrentPage();
    void UpdatePopupMenu();
    void ForceForegroundWindow();
    void UpdateNavigationButtons();

    TGXTabContainer* TabStrip() const { return gxTabContainer; }
    QStackedWidget* PageArea() const { return pcWebMain; }
    QList<TGXWebBrowserPage*> Pages() const;
    TGXWebBrowserPage* CurrentPage() const { return FCurrentPage; }
    TGXToolButton* CurrentTabButton() const { return FCurrentTabButton; }
    const QString& WindowTitleText() const { return FWindowTitleText; }
    QString ProgramFolder() const { return fFolder; }
    QString ConfigFile() const;

    // IGXMainForm
    void ShowPageTitle(const QString& title) override;
    void ShowStatusText(const QString& text) override;
    void ShowProgress(int position, int maximum) override;
    void ShowAddress(const QString& url) override;
    QWidget* GetMainForm() override { return this; }
    int SelectPage(TGXWebBrowserPage* page, TGXToolButton* button) override;
    TGXWebBrowserPage* NewWindowTab(const QUrl& address) override;
    TGXWebBrowserPage* GetCurrentPage() override { return FCurrentPage; }
    void SetCurrentPage(TGXWebBrowserPage* page) override { FCurrentPage = page; }
    const QList<QIcon>& GetTabIcons() override { return fTabIcons; }
    const QList<QIcon>& GetLoadingIcons() override { return fLoadingIcons; }
    QMenu* GetTabMenu() override { return pmTab; }
    QObject* GetMainWindowHandle() override { return this; }
    bool IsLoggedIn() override { return !UserID.isEmpty(); }
    QString GetFavoritesJson() override { return FavoritesJson; }
    QString GetUserName() override { return DisplayName.isEmpty() ? UserID : DisplayName; }
    QString GetHomePageAddress() override;
    void ProtocolCommandFromPage(const QString& command, TGXPageForm* page) override;
    qint64 PressClockMs() override;
    void WMHistoryEntry(std::unique_ptr<THistoryRec> entry) override;
    void WMSharePage(std::unique_ptr<TSharedURLRec> rec) override;
    void WMIconThreadStarted(std::unique_ptr<TWebIconDownLoader2> job) override;
    void WMPopupBlocked() override;
    void WMRefreshTabs();          // 1037
    void WMPlaceTabCloseButton();  // 1043

    // Settings, start pages, bottom-bar switches, compact mode, the options
    // and about boxes (MainFrmSettings.cpp).
    void SettingsCreate();
    void LoadSettings();
    void OpenStartPages();
    void PushPageOptions();
    void UpdateBottomSwitches();
    void UpdateAdFilterCounter();
    QString AdFilterStateText() const;
    void SetBottomBarVisible(bool visible);
    void ToggleCompactMode();
    void ShowOptions();
    void ShowConnectionSettings();
    void ShowAbout();
    QAction *acGXSet = nullptr, *acAbout = nullptr, *acFullScreen = nullptr, *acEnterNewPageSet = nullptr,
            *acNavNoRecord = nullptr, *acShareNav = nullptr, *acKillSet = nullptr;
    QMenu* pmAdFilter = nullptr;
    QWidget* pnlBottom = nullptr;
    bool BottomBarVisible = true, CompactMode = false, CloseButtonShow = true;
    QPointer<QDialog> OptionsDialog;

    // The comment side bar (MainFrmSideBar.cpp): LeftBarState 2 docked, 3 floating.
    void SideBarCreate();
    void ApplyCommentSideBarSettings();
    void DockLeftBar(bool open);
    void FloatLeftBar();
    void CheckFloatingLeftBar();  // every 500 ms while floating
    bool LeftBarIsOpen() const;
    void SetLeftBarOpen(bool open);
    int SavedLeftBarWidth() const;
    void SaveLeftBarWidth(int width);
    QString CommentViewUrl(const QString& address) const;
    void LoadCommentPanel(TGXWebBrowserPage* page);
    bool CommentPanelStale(TGXWebBrowserPage* page) const;
    void RefreshCommentPanel(TGXWebBrowserPage* page);
    void ShowPageSidePanels(TGXWebBrowserPage* page);
    int LeftBarState = 2;
    class QFrame* pnlLeft = nullptr;
    QWidget* pnlLeftSdock = nullptr;
    QStackedWidget* pnlLeftContext = nullptr;
    class QSplitter* cxSptLeft = nullptr;
    QToolButton *tbLeftBarTitle = nullptr, *btnLeftSetState = nullptr, *tbnLefBarClose = nullptr,
                *btnShowLeftBar = nullptr;
    QAction* acShowLeftBar = nullptr;
    QTimer TimerLeftBar;

    // Layout by the mouse (MainFrmLayout.cpp): the floating bar's right-edge
    // sizing and raised edge, the status panel's dodge, the bottom-bar drag.
    void LayoutCreate();
    bool LayoutEvent(QObject* watched, QEvent* event);  // true: used up
    bool LeftBarSizingEvent(QObject* watched, QEvent* event);
    void SetLeftBarEdgeRaised(bool raised);
    QRect StatusPanelPlace(bool right) const;
    struct {
        bool Active = false;
        int StartX = 0, StartWidth = 0;
    } LeftBarSizing;
    // Asks the system to move the window (false where it cannot, as offscreen).
    std::function<bool()> StartSystemMove;

    // Recommending pages (MainFrmShare.cpp).
    void ShareCreate();
    void RecommendToFriends();    // 9029 to the messenger, or pending while it starts
    void RecommendCurrentPage();  // tbnShareURL: also posts the page once a day
    QToolButton *tbnShareURL = nullptr, *tbnIntoduce = nullptr, *tbnYue = nullptr;
    QAction* acStartIM = nullptr;

    // The skin (MainFrmSkin.cpp): pictures, drawing and the messenger's colour.
    void SkinCreate();
    void SkinButtons();           // tool buttons drawn from the image lists by state
    void TintSkin(TColor color);  // 0x00BBGGRR from the messenger
    void RefreshToolBars();
    std::unique_ptr<TGXIconsForm> Icons;
    TSkinPainter* SkinPainter = nullptr;
    // The title row's user and recommend buttons, the side-bar switch left of
    // the tabs, the close box held at the tab strip's right and the hidden
    // vote bar (MainFrmBars.cpp).
    void BarsCreate();
    // The add-favourite star, the quick-start button, the lines around the
    // navigation row and bottom bar, and the back and forward history menus.
    void ButtonsCreate();
    QToolButton *btnAddToFav = nullptr, *btnQuickStart = nullptr;
    QWidget *tbarMainMenu = nullptr, *tbShowLeftBar = nullptr, *tbHoldTabClose = nullptr, *tbDC = nullptr;
    QToolButton *btnUAndMe = nullptr, *btnHoldClose = nullptr;
    QAction *acDing = nullptr, *acCai = nullptr;

    // Fields the browser's features share.
    QString UserID, DisplayName, HeadImageFile, OtherIMAccounts;
    THistoryBuffer HistoryBuffer;
    TGXNavigation* Nav = nullptr;  // address box, page commands, browsing data
    int IsFav = -1;
    QString FavoritesJson;
    bool FirstRun = false;
    std::vector<std::unique_ptr<TWebIconDownLoader2>> IconThreads;
    TPageOptions PageOptions;
    int TabAppendStyle = 1;
    bool EnterNewPage = false;

    // Web services and the messenger link (MainFrmServices*.cpp).
    void ServicesCreate();
    void FormActivate();
    void ServiceCopyData(int code, const QString& text);
    void DoProtocolCommand(const QString& command, TCommandSource source);
    void UserLoggedIn();
    void Logout();
    void ShowHeadImage();
    void ShowLoggedOutHead();
    void SetLoginMenuCaption(bool loggedIn);
    void LoadHostConfig() { Hosts.LoadHostConfig(fFolder); }
    void LoadUserHostConfig();
    void CopyHostsToPage(TGXWebBrowserPage* page) const;
    void LoadOtherIMProtocols() { Hosts.LoadOtherIMProtocols(fFolder); }
    void ClearFavoritesJson() { FavoritesJson.clear(); }
    void LoadNetworkFavorites();
    void UploadNetworkFavorites();
    void WMFavoritesDownloaded(bool ok, const QString& userId);  // 1042
    void WMFavoritesUploaded(bool ok, const QString& userId);    // 1041
    void RequestWebCookie();
    bool SignOutWebPages(const QString& userId);  // false: no sign-out address or user
    // Closing while logged in without a messenger: the window goes away at
    // once and closes for good when the sign-out page answered, or after 3 s.
    bool DeferCloseForSignOut();
    bool SigningOutOnClose() const { return fCloseSignOut == TCloseSignOut::Running; }
    // How long a close waits for the sign-out page before it closes anyway.
    int SignOutWaitMs = 3000;
    void NavigateCookieBrowser(const QUrl& url);
    void RunMessengerFromBrowser();
    // The messenger's main window to the front, or the messenger started.
    void ShowOrStartMessenger();
    // The main menu's login and register items and the bottom bar's messenger button.
    void LoginEntriesCreate();
    QAction* acResiter = nullptr;
    QToolButton* btnLogin = nullptr;
    void SendToMessenger(int code, const QString& text);
    void StartUpdateCheck(bool manual);
    void WMUpdateChecked(int result);  // 1063
    void StartUpdater();
    void RestoreAfterUpdate();
    void SharePage();
    void IntroducePage(bool quietWhenDoneToday = false);
    void VotePage(bool up);
    void AddFavoriteItem(const QString& url, const QString& title);

    // Favourites menus (MainFrmFavorites.cpp): the shared copy below
    // "Extensions/", the logged-in user's below "Extensions/<user>/".
    void FavoritesCreate();
    QString SharedFavoritesRoot() const;
    QString UserFavoritesRoot() const;
    bool UserFavoritesActive() const { return !UserID.isEmpty() && NetFavoritesActive; }
    QString ActiveFavoritesRoot() const { return UserFavoritesActive() ? UserFavoritesRoot() : SharedFavoritesRoot(); }
    void BuildFavoritesFrom(const QString& root, bool clearFirst, bool buildMenu);
    void RebuildFavoritesMenu(const QString& root);
    void OnFavoriteItems(const std::vector<struct TBookmarkEntry>& items);
    // Packs the tree into the bookmark file; a file another program wrote
    // since it was read is merged into the tree first.
    bool ExportFavorites(const QString& root);
    void SetFavoritesActionsEnabled(bool enabled);
    void ShowLocalFavoritesCaptions();
    void ShowNetworkFavoritesCaptions();
    void BuildInitialFavorites();
    void AddToFavorites();
    // Writes the shortcut, repacks the bookmark file and rebuilds the menu (and
    // for the user copy uploads it and recommends the page).
    bool AddFavoriteToActiveCopy(const QString& folder, const QString& name, const QString& url, const QString& title);
    void FavoritesLoggedOut();
    // Our own organise, import and export dialogs (MainFrmFavoritesDialogs.cpp).
    void OrganizeFavorites();
    void ImportFavoritesDialog();
    void ExportFavoritesDialog();
    void ImportFavoritesFrom(const QString& source, bool fromFolder, bool clearOld);
    static bool IsBookmarkFile(const QString& file);
    QPointer<QDialog> FavoritesDialog;  // the organise, import or export dialog while open

    // The comment bar (MainFrmComment.cpp).
    void CommentCreate();
    void AddComment(bool note);
    void ShowCommentBarState();
    class QPlainTextEdit* memoComment = nullptr;
    QLabel *pnlAddingComment = nullptr, *pnlSupportHint = nullptr, *pnlUnSupportHint = nullptr;
    // The box's grey hint, scroll bar and mouse-over rules (MainFrmCommentBox.cpp).
    void CommentBoxCreate();
    void UpdateCommentBoxLook();
    bool CommentBoxEvent(QObject* watched, QEvent* event);
    QLabel* pnlCommentHint = nullptr;
    bool CommentBoxFocused = false;
    // The online panel and the community buttons (MainFrmOnline.cpp).
    void OnlineCreate();
    QString OnlineViewUrl(const QString& address) const;
    void LoadOnlinePanel(TGXWebBrowserPage* page);
    bool OnlinePanelStale(TGXWebBrowserPage* page) const;
    void RefreshOnlinePanel(TGXWebBrowserPage* page);
    void ShowOnlinePanel(TGXWebBrowserPage* page);
    // Shows the panel only where the navigation row has room for it.
    void FitOnlinePanel();
    void FitBottomBar();
    // Opens a page of the community site; with a warning text only for a logged-in user.
    void OpenCommunityPage(const QString& address, const QString& loginWarning = QString());
    QStackedWidget* pnlOnline = nullptr;
    QToolButton *tbnRefresh = nullptr, *btnMyComment = nullptr, *btnMyNote = nullptr, *btnAllReview = nullptr,
                *btnNoteHall = nullptr;
    QAction *acAddComment = nullptr, *acAddWebNote = nullptr;
    // After an import or an edit of the active folder: repack, rebuild, upload.
    void FavoritesEdited();
    bool NetFavoritesActive = false;
    QAction *acAddToFavorites = nullptr, *acEditFavorites = nullptr, *acImportFav = nullptr, *acExportFavorites = nullptr;
    QAction* NWebFavHint = nullptr;
    QMenu* NImAndExPortFav = nullptr;
    QToolButton* btnFav = nullptr;
    std::vector<QPointer<QObject>> FavoriteMenuObjects;  // what a rebuild frees
    void StartPoster(TPosterKind kind, TPosterFields fields, std::function<void(bool ok)> done);
    // Posts a page to the online share service; today's share log gets it once the post succeeded.
    void PostShare(TPosterFields fields);
    // Shows a box without waiting; the answer (a QMessageBox::StandardButton) comes to then.
    QMessageBox* ShowBox(int icon, const QString& text, int buttons, std::function<void(int)> then = {});

    TWebHosts Hosts;
    TPendingRequest PendingRequest;
    QString BrowserLoginPassword;
    bool ManualUpdateCheck = false;
    bool UpdateCheckedToday = false;
    QMenu* pmFav = nullptr;
    QMap<QString, QAction*> FavoriteMenuMap;
    QString LastOtherIMLink;  // the hidden other-IM view's last address
    QLabel* imgHead = nullptr;
    QLabel* imgHeadBorder = nullptr;  // the frame; "hoverFrame" while the mouse is on the picture
    void BuildUserPanel();
    void SetHeadPicture(const QPixmap& picture);  // null: the default head of the login state
    // Shown: the skin colour from the messenger's StyleConfig.XML, then 9003
    // and 9025 to a running messenger.
    void FormShow();
    void ApplyUIColor(int color);
    int UIMainColor = -1;  // -1: the skin's own colours
    QAction *MnItemLogin = nullptr, *acLogin = nullptr, *acChangeUser = nullptr, *acQuitUser = nullptr;
    QMenu* pmLogin = nullptr;
    QPointer<QDialog> LoginDialogWnd;
    std::vector<std::unique_ptr<QObject>> WorkerThreads;
    std::unique_ptr<QWebEnginePage> CookieWebBrowser;
    QString NetworkFavoritesFile;  // the logged-in user's downloaded bookmark file
    bool CommentPosting = false;   // a comment or note is on its way
    bool CommentShareOn = false;   // Extensions/CommentShareConfig: tell the followers of a comment
    // Hooks the program replaces in tests: starting the messenger and the
    // updater, opening a link outside the browser, the login dialog.
    std::function<bool()> StartMessenger;
    std::function<bool()> StartUpdaterProgram;
    static bool RunUpdaterProgram(const QString& folder);
    std::function<void(const QUrl&)> OpenExternal;
    std::function<void(int mode)> ShowLoginDialog;
    // The clock a press in a page expires by; tests step their own.
    std::function<qint64()> PressClock;
    // Sees every protocol and after-update command before it is handled (a
    // trace the program writes when asked to).
    std::function<void(int code, const QString& text)> OnUnhandledCommand;

    // Actions of the window (acMainForm).
    QAction *acNewBankPage, *acNewHomePage, *acCloseCurPage, *acTabClose, *acCloseTab, *acCloseLefTabs,
        *acCloseRightTabs, *acCloseOthers, *acCloseAllPages, *acReLoad, *acStopAll, *acRefreshAll, *acPrePage,
        *acNextPage, *acClose, *acGoBack, *acGoForward, *acStop, *acRefresh;
    QMenu* pmTab;
    QMenu* pmKillPro;  // blocked pop-ups of the current page
    QComboBox* cbURL;
    QLabel* lblStatus;
    QWidget* pnlStatus;
    QProgressBar* ProgressBar1;
    QToolButton* tbTabClose;
    TGXTitleBar* tbarTitle;
    QToolButton *btnGoBack, *btnGoForward;

signals:
    void WindowClosed();  // the close went through
    void NetworkFavoritesChanged(bool ok);
    void CommentPostFinished(bool ok);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void BuildLayout();
    void BuildActions();
    void MakeIcons();
    void RunCreationSteps();
    void KeepDamagedConfigAside();
    void FormClose();
    void PlaceStatusPanel();
    void UpdateTabActions();
    void PlaceTabButton(TGXToolButton* button, bool atEnd);
    TGXToolButton* MenuTab() const;
    void FreeTab(TGXToolButton* button);
    void CloseLeftOf(TGXToolButton* button);
    void CloseRightOf(TGXToolButton* button);
    void PruneIconThreads();
    void StopIconThreads();
    void GXAppicationEventsMessage(QObject* watched, QEvent* event);
    // The page of the web view (a tab or a side panel) the object belongs to.
    TGXWebPage* PageOfView(QObject* watched) const;
    void OpenBlankFromStrip();

    // The favourites file's own merges (MainFrmFavorites.cpp): conflicts, or -1
    // when the file could not be read.
    int MergeFavoritesFile(const QString& root);
    void MergeFavoritesChangedOnDisk(const QString& root);
    std::map<QString, QByteArray> fFavoritesRead;  // digest of each copy's file as last read or written

    QString fFolder;
    bool fLoginOfferedThisSpell = false;
    QDate fLastUpdateCheck;
    TGXWebBrowserPage* FCurrentPage = nullptr;
    TGXToolButton* FCurrentTabButton = nullptr;
    QString FWindowTitleText;
    TGXTabContainer* gxTabContainer;
    QStackedWidget* pcWebMain;
    QTimer TimerStatusBar;
    QList<QIcon> fTabIcons, fLoadingIcons;
    bool fClosed = false;
    enum class TCloseSignOut { None, Running, Done } fCloseSignOut = TCloseSignOut::None;
};
