#pragma once
// Base of a tab page: owns the view that shows the site, turns the view's
// events into page state and calls its virtual operations, which the tab page
// overrides to report to the main window.
#include "PageOptions.h"
#include "suite/links/GXUtils.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class IGXMainForm;
class QAction;
class QNetworkAccessManager;
class QWebEngineNewWindowRequest;
class QWebEngineView;
class TGXWebPage;
class TWebIconDownLoader2;

class TGXPageForm : public QWidget {
    Q_OBJECT
public:
    TGXPageForm(QWidget* owner, IGXMainForm* host, const TPageOptions& options);
    ~TGXPageForm() override;

    QString GetLocationURL() const;
    // The address the page shows, or the one it is on its way to while the
    // engine still reports a blank page.
    QString CurrentAddress() const;
    void Navigate(const QString& address);
    QWebEngineView* WebBrowser() const { return FWebBrowser; }
    TGXWebPage* WebPage() const { return fPage; }
    bool IsCurrent() const;  // the tab the user looks at

    // The views of the side panels, made on their first load (the side bar shows them).
    QWebEngineView* OnlinePanel() const;
    QWebEngineView* CommentPanel() const;
    QWebEngineView* EnsureCommentPanel();
    QWebEngineView* EnsureOnlinePanel();
    QString CommentPanelAddress;  // the page address the comment panel was last loaded for
    QString OnlinePanelTitle;     // the page title the online panel was last loaded for

    IGXMainForm* Host;
    bool CanGoBack = false;
    bool CanGoForward = false;
    QString PageTitle;
    QString NavigationTarget;
    QString IconFile;
    QString LastSharedTitle;
    bool ShareMode, PrivateMode, BlockPopups, BlockFloatAds;
    bool NoBackgroundSounds, NoImages, NoVideos, NoScripts, NoActiveXDownload, NoActiveXRun, NoJava, ShowSiteIcons;
    QMap<QString, QAction*> BlockedPopups;  // blocked address -> its menu item (owned by the page)
    QString OnlineViewAddress = QStringLiteral("about:blank");
    QString CommentViewAddress = QStringLiteral("about:blank");
    // The side panels' hosts: the window's at creation, renewed at each login.
    QString OnlineViewBaseHost, CommentViewBaseHost;
    QString OnlineAdHost = QStringLiteral("about:blank"), CommentAdHost = QStringLiteral("about:blank");
    // The service's own account pages: never shared while browsing.
    TTrustedHosts TrustedHosts;

    // Program folder the site-icon cache lives below ("Cache/"); tests set their own.
    static QString& CacheRoot();

signals:
    void NavigationStateChanged();  // CanGoBack or CanGoForward changed

protected:
    virtual void TitleChanged(const QString& title) {}
    virtual void StatusTextChanged(const QString& text) {}
    virtual void ProgressChanged(int position, int maximum) {}
    virtual void AddressChanged(const QString& address) {}
    virtual void ShowIcon(const QString& file) {}
    virtual void NavigationStarted() {}
    virtual void HistoryEntryReady(std::unique_ptr<struct THistoryRec> entry) {}

    void WebTitleChange(const QString& title);
    void WebBeforeNavigate2(const QUrl& url, bool isMainFrame);
    void WebDocumentComplete(bool ok);
    // The window requests of the page and of both side panels.
    void WebNewWindow3(TGXWebPage* from, QWebEngineNewWindowRequest& request);
    void AddBlockedPopup(const QString& address);
    void ClearBlockedPopups();
    void DownloadFavicon(const QString& address, const QString& file);
    void RunHomePageFavorites(const QString& address);
    void ApplySwitches();

public:
    void WMIconDownloaded();  // 1038

    QWebEngineView* FWebBrowser = nullptr;

private:
    void BindPage(TGXWebPage* page);
    QWebEngineView* EnsurePanel(QPointer<QWebEngineView>& panel, const QString& name, const QString& localPage);

    TGXWebPage* fPage = nullptr;
    // The side bar hosts the panels: if it goes first, so do they.
    QPointer<QWebEngineView> fOnlinePanel;
    QPointer<QWebEngineView> fCommentPanel;
    QNetworkAccessManager* fIconNet = nullptr;
    QList<QPointer<TWebIconDownLoader2>> fIconDownloads;
    QString fCompletedAddress;  // the document WebDocumentComplete last ran for, until the next navigation
};
