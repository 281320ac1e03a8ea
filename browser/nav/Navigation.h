#pragma once
// The main window's navigation and browsing data: the address box (typed
// list, completion, going to an address or searching), the page commands,
// zoom and text size, the recently closed pages, the history file, the
// clearing of browsing data and the default-browser switch. The window makes
// one and reports its pages, closings and events to it.
#include "browser/data/AddressList.h"
#include "browser/data/RecentClosed.h"
#include "browser/data/SearchRules.h"

#include <QObject>
#include <QPointer>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCompleter;
class QEvent;
class QLineEdit;
class QMenu;
class QStringListModel;
class QToolButton;
class TAddressCompletion;
class TGXFrmMain;
class TGXWebBrowserPage;
class THistoryWriter;
class TOfflineInterceptor;
class TQXDefaultForm;
class QLabel;

// Item data of the drop-down: the history's title shown beside the address.
constexpr int kAddressTitleRole = 0x0101;  // Qt::UserRole + 1

class TGXNavigation : public QObject {
    Q_OBJECT
public:
    explicit TGXNavigation(TGXFrmMain* main);
    ~TGXNavigation() override;

    // Window hooks.
    void PageCreated(TGXWebBrowserPage* page);
    void RecordClosedPage(TGXWebBrowserPage* page);
    void WindowClosing();  // the pages still open join the list, which is saved
    // The data the user chose to clear whenever the browser exits ([NeedClearData] of the Config).
    void ClearDataOnExit();
    void CurrentPageChanged();
    // Application events: true when the event is taken from the page.
    bool FilterEvent(QObject* watched, QEvent* event);

    // acGo: the address box's text as an address or as search words.
    void Go();
    void SelectSearchEngine(TSearchEngine engine);
    TSearchEngine SearchEngine() const { return fEngine; }

    void SetZoom(int percent);
    void SetTextSize(int size);
    bool ZoomIs(int value) const;
    bool TextSizeIs(int size) const;

    void AddRecentClosed(const QString& title, const QString& address);
    void OpenRecentClosed(int index);
    void ClearRecentClosed();

    // The five clearing operations of the clear-data dialog.
    void ClearHistory();
    void ClearTypedUrls();
    void ClearTemporaryFiles();
    void ClearCookies();
    void ClearCaches();

    // Takes the default-browser role or gives it back without waiting for the
    // desktop: the menu item is disabled until the desktop is done, then shows
    // the outcome (a failure also in the status bar); done, if any, follows.
    void SetAsDefaultBrowser(bool takeOver, std::function<void(bool ok)> done = {});
    // Imports favourites from a folder of shortcuts or a bookmark file into the
    // favourites folder ("Favorites" below the program folder, in "Bookmarks").
    bool ImportFavoritesFrom(const QString& source, bool fromFolder, bool clearOld);
    QString FavoritesFolder() const;
    // Print, page set-up and preview of the current page.
    class TWebPagePrinter* Printer = nullptr;
    QString ProgramPath() const;

    QString HistoryFileName() const;
    // The addresses the completion list shows at most.
    static constexpr int kMaxCompletions = 25;
    TAddressCompletion* Completion() const { return fCompletion; }
    QString RecentlyFileName() const;

    TAddressList AddressList;
    TRecentClosedList RecentClosed;
    TSearchPrefixes SearchPrefixes;
    bool AddressOpensNewTab = false;

    QAction *acGo, *acOpen, *acSave, *acPrint, *acPrintView, *acSetPage, *acProperty, *acSendEmail, *acSendEmailLink,
        *acSendDestopLink, *acOffLineWork, *acImport, *acExport, *acIESet, *acGoDocumentHead, *acGoDocumentEnd, *acFind,
        *acLookSourceFile, *acKillPopWindow, *acKillSpashAdd, *acGXDefault, *acClearRecord, *acLookHistory,
        *acNewDaohang, *acOptal, *acExpend, *acSmall, *acZoom;
    QList<QAction*> ZoomActions;      // 50, 75 (70), 100, 150, 200
    QList<QAction*> TextSizeActions;  // sizes 4 .. 0
    QMenu *pmSearch, *pmCancelClose, *pmZoom, *pmTextSize, *pmMainMenu, *pmQuickStart;
    QToolButton *btnSearch, *btnGo, *btnCancleClose, *btnPMainMenu;
    QAction *NBaidu, *NGoogle, *NWholeSearch, *nClearRecentList;
    // "百度" and "Google" of the main menu's 搜索引擎: each toggles between the two engines.
    QAction *acBaidu, *acGoogle;

    // The address box's dress and context menu, the help entries and the
    // default-browser check (NavigationExtras.cpp).
    void UpdateSearchHint();
    void UpdateSecureColor();
    void UpdateAddressMenu();
    // Once: sets 默认浏览器's check from the desktop and, when another browser
    // is the default and DefaultConfig [ReShow] asks for it, offers to take over.
    void CheckDefaultBrowserAtStart();
    QString WebHostAddress(const QString& key) const;  // HostConfig [WebHost]
    QMenu* pmAddress = nullptr;
    QLabel* pnlSearchHint = nullptr;
    QToolButton* btnCopyAddress = nullptr;
    QAction *acPasteAndGo, *acSelectAllCopy, *acUndo, *acCut, *acCopy, *acPaste, *acDelete, *acSelectAll;
    QAction *acHelp, *acBBS, *acOfficialWeb, *acCheckUpdate, *acAbout;
    std::function<void()> ShowAbout;  // the about box, where there is one
    QPointer<TQXDefaultForm> DefaultPrompt;

signals:
    void DefaultBrowserChecked(bool isDefault);  // the start's question answered by the desktop

private:
    void BuildActions();
    void BuildCommandActions();  // NavigationCommands.cpp
    QMenu* BuildQuickStartMenu();
    void ApplyOffline(TGXWebBrowserPage* page);
    void ShowFindBar();
    void BuildMenus();
    void PlaceButtons();
    void UpdateActions();
    void UpdateRecentMenu();
    void UpdateCompleter();
    // The answers of the completion's worker: the list under the box, the typed items' titles.
    void ShowCompletions(quint64 question, const QString& text, const QStringList& urls);
    void ShowTypedTitles(const QStringList& urls, const QStringList& titles);
    void Navigate(const QString& address, bool inNewTab);
    void AddTyped(const QString& address);
    void ImportFavorites();
    void ExportFavorites();
    void RunQuickStart(const QString& category);
    TGXWebBrowserPage* Current() const;

    TGXFrmMain* fMain;
    TSearchEngine fEngine = TSearchEngine::Google;
    QCompleter* fCompleter;
    QStringListModel* fCompletions;
    TAddressCompletion* fCompletion;  // the history as the box completes from it
    std::unique_ptr<THistoryWriter> fHistoryWriter;
    QActionGroup *fZoomGroup, *fTextGroup;
    TOfflineInterceptor* fOffline = nullptr;
    QPointer<QLineEdit> fFindBar;
    void BuildExtras();
    // AddressBox.cpp: the drop-down's columns and the keys of the box and its list.
    void InstallAddressBox();
    bool AddressBoxKey(QObject* watched, QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QColor fLoadColor;
    QList<QAction*> fWebEntries;
    bool fDefaultChecked = false;
    bool fListClicked = false;  // a mouse release in the open drop-down list
};
