#pragma once
// What a tab page needs of the window that holds it. The main window
// implements it; a test holds a page with a double of its own, so a tab is
// buildable without a window. Handlers named WM... are the targets of the
// page's posted messages (PostGXMessage with GetMainWindowHandle()).
#include "PayloadRecords.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class QMenu;
class QObject;
class QWidget;
class TGXPageForm;
class TGXWebBrowserPage;
class TGXToolButton;
class TWebIconDownLoader2;

class IGXMainForm {
public:
    virtual ~IGXMainForm() = default;

    virtual void ShowPageTitle(const QString& title) = 0;
    virtual void ShowStatusText(const QString& text) = 0;
    virtual void ShowProgress(int position, int maximum) = 0;
    virtual void ShowAddress(const QString& url) = 0;
    virtual QWidget* GetMainForm() = 0;
    virtual int SelectPage(TGXWebBrowserPage* page, TGXToolButton* button) = 0;
    // A page asks for a tab to open a new window in; null refuses it.
    virtual TGXWebBrowserPage* NewWindowTab(const QUrl& address) = 0;
    virtual TGXWebBrowserPage* GetCurrentPage() = 0;
    virtual void SetCurrentPage(TGXWebBrowserPage* page) = 0;
    virtual const QList<QIcon>& GetTabIcons() = 0;      // 0 loading, 1 default page icon
    virtual const QList<QIcon>& GetLoadingIcons() = 0;  // animation frames
    virtual QMenu* GetTabMenu() = 0;
    virtual QObject* GetMainWindowHandle() = 0;
    virtual bool IsLoggedIn() = 0;
    virtual QString GetFavoritesJson() = 0;
    virtual QString GetUserName() = 0;
    // The home-page address whose pages get the favourites (empty: none).
    virtual QString GetHomePageAddress() = 0;
    // A page's link asked for a protocol command (handled as copy-data 9010).
    virtual void ProtocolCommandFromPage(const QString& command, TGXPageForm* page) = 0;
    // The clock a press in a page expires by (milliseconds, monotonic).
    virtual qint64 PressClockMs() = 0;

    // Posted-message handlers.
    virtual void WMHistoryEntry(std::unique_ptr<THistoryRec> entry) = 0;            // 1035
    virtual void WMSharePage(std::unique_ptr<TSharedURLRec> rec) = 0;               // 1039
    virtual void WMIconThreadStarted(std::unique_ptr<TWebIconDownLoader2> job) = 0;  // 1040
    virtual void WMPopupBlocked() = 0;                                               // 1065
};
