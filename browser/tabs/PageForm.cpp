/*
 * Hosts one web view with its page and up to two lazily made side panels, and turns the engine's
 * signals into calls of the virtual hooks that a tab page overrides. Every page, the main one and
 * each panel's, goes through BindPage, so window requests and protocol commands from all of them
 * reach WebNewWindow3 and the host, timed by the host's clock. A main-frame navigation
 * (WebBeforeNavigate2) clears the completed-address mark and, for a new document, the blocked
 * pop-ups. The next load end (WebDocumentComplete) then runs once per address: it records history,
 * picks or downloads the site icon, shares the page and feeds the home page its favourites.
 */
#include "PageForm.h"

#include "BrowserProfile.h"
#include "GXMessages.h"
#include "GXWebPage.h"
#include "HomePageScript.h"
#include "MainFormHost.h"
#include "NavigationPolicy.h"
#include "TabRules.h"
#include "WebBrowserPage.h"
#include "WebIconDownLoader.h"
#include "browser/services/ProtocolRules.h"
#include "suite/links/GXUtils.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

QString& TGXPageForm::CacheRoot()
{
    // A function-local static, empty until someone assigns through the returned reference; all
    // cache and panel fallback paths are built by appending to it, so it must end with a
    // separator.
    static QString root;
    return root;
}

TGXPageForm::TGXPageForm(QWidget* owner, IGXMainForm* host, const TPageOptions& o)
    : QWidget(owner),
      Host(host),
      ShareMode(o.ShareMode),
      PrivateMode(o.PrivateMode),
      BlockPopups(o.BlockPopups),
      BlockFloatAds(o.BlockFloatAds),
      NoBackgroundSounds(o.NoBackgroundSounds),
      NoImages(o.NoImages),
      NoVideos(o.NoVideos),
      NoScripts(o.NoScripts),
      NoActiveXDownload(o.NoActiveXDownload),
      NoActiveXRun(o.NoActiveXRun),
      NoJava(o.NoJava),
      ShowSiteIcons(o.ShowSiteIcons)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is made with the view as its parent and bound before ApplySwitches and the
    // connections, so its settings and policy clock are in place before any load.
    FWebBrowser = new QWebEngineView(this);
    fPage = new TGXWebPage(BrowserProfile(), FWebBrowser);
    FWebBrowser->setPage(fPage);
    BindPage(fPage);
    layout->addWidget(FWebBrowser);
    ApplySwitches();

    connect(fPage, &QWebEnginePage::titleChanged, this, &TGXPageForm::WebTitleChange);
    connect(fPage, &QWebEnginePage::linkHovered, this, [this](const QString& url) { StatusTextChanged(url); });
    connect(fPage, &QWebEnginePage::loadProgress, this, [this](int p) { ProgressChanged(p, 100); });
    connect(fPage, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { AddressChanged(url.toString()); });
    connect(fPage, &QWebEnginePage::loadFinished, this, &TGXPageForm::WebDocumentComplete);
    connect(fPage, &TGXWebPage::DocumentLoaded, this, [this] { WebDocumentComplete(true); });
    connect(fPage, &TGXWebPage::NavigationRequested, this, &TGXPageForm::WebBeforeNavigate2);
    // The view's Back and Forward actions change their enabled state as history changes; mirroring
    // it here lets NavigationStateChanged carry the new CanGoBack and CanGoForward.
    connect(fPage->action(QWebEnginePage::Back), &QAction::changed, this,
            [this] {
                CanGoBack = fPage->action(QWebEnginePage::Back)->isEnabled();
                emit NavigationStateChanged();
            });
    connect(fPage->action(QWebEnginePage::Forward), &QAction::changed, this,
            [this] {
                CanGoForward = fPage->action(QWebEnginePage::Forward)->isEnabled();
                emit NavigationStateChanged();
            });
}

TGXPageForm::~TGXPageForm()
{
    // Closing the page ends its icon downloads (partial files removed).
    for (const auto& job : fIconDownloads)
        if (job)
            job->Abort();
    qDeleteAll(BlockedPopups);
    BlockedPopups.clear();
    // The page goes before the profile-bound view parts; do it explicitly.
    for (QWebEngineView* panel : {fOnlinePanel.data(), fCommentPanel.data()}) {
        if (!panel)
            continue;
        QWebEnginePage* page = panel->page();
        panel->setPage(nullptr);
        delete page;
        delete panel;
    }
    FWebBrowser->setPage(nullptr);
    delete fPage;
}

void TGXPageForm::BindPage(TGXWebPage* page)
{
    // The page asks this form, not the host, whether it is in the current tab, so panels bound
    // here count as current exactly when their form is.
    page->IsCurrent = [this] { return IsCurrent(); };
    // Without a host the policy keeps its default steady clock.
    if (Host)
        page->Policy.SetClock([host = Host] { return host->PressClockMs(); });
    connect(page, &TGXWebPage::ProtocolCommand, this, [this](const QString& cmd) {
        if (Host)
            Host->ProtocolCommandFromPage(cmd, this);
    });
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this, page](QWebEngineNewWindowRequest& request) { WebNewWindow3(page, request); });
}

// localPage: what the panel shows when its service cannot be reached, in
// place of the engine's error page.
QWebEngineView* TGXPageForm::EnsurePanel(QPointer<QWebEngineView>& panel, const QString& name,
                                         const QString& localPage)
{
    // Made on the first call only; later calls return the same view until something deletes it and
    // the QPointer goes null.
    if (!panel) {
        panel = new QWebEngineView;
        panel->setObjectName(name);
        auto* page = new TGXWebPage(BrowserProfile(), panel);
        // The panels ask for windows and commands on the page's road, under its rule.
        BindPage(page);
        page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        panel->setPage(page);
        // The panels are the service's pages: no context menu of their own.
        panel->setContextMenuPolicy(Qt::NoContextMenu);
        QWebEngineView* view = panel;
        const QUrl local = QUrl::fromLocalFile(localPage);
        QObject::connect(view->page(), &QWebEnginePage::loadingChanged, view, [view, local](const QWebEngineLoadingInfo& info) {
            // A load that another one replaced is no failure of the service.
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.url() == view->url() &&
                info.url().scheme().startsWith(QLatin1String("http")))
                view->setUrl(local);
        });
    }
    return panel;
}

QWebEngineView* TGXPageForm::OnlinePanel() const
{
    return fOnlinePanel.data();
}

QWebEngineView* TGXPageForm::CommentPanel() const
{
    return fCommentPanel.data();
}

QWebEngineView* TGXPageForm::EnsureCommentPanel()
{
    return EnsurePanel(fCommentPanel, QStringLiteral("CommentPanel"),
                       CacheRoot() + QStringLiteral("Extensions/commentdefault.htm"));
}

QWebEngineView* TGXPageForm::EnsureOnlinePanel()
{
    return EnsurePanel(fOnlinePanel, QStringLiteral("OnlinePanel"),
                       CacheRoot() + QStringLiteral("Extensions/onlinedefault.htm"));
}

void TGXPageForm::ApplySwitches()
{
    // Only the main page's settings; panels keep their own, apart from window opening.
    QWebEngineSettings* s = fPage->settings();
    s->setAttribute(QWebEngineSettings::AutoLoadImages, !NoImages);
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, !NoScripts);
    // Either switch alone makes all media wait for a user gesture.
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, NoBackgroundSounds || NoVideos);
    // Plugins stay on only when none of the three plugin switches is set.
    s->setAttribute(QWebEngineSettings::PluginsEnabled, !(NoActiveXRun || NoActiveXDownload || NoJava));
    // Window requests must reach the pop-up rules below instead of the engine's own blocker.
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    // Site icons come from the page's own cache and download, not the engine's.
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
}

QString TGXPageForm::GetLocationURL() const
{
    const QUrl url = fPage->url();
    // An empty QUrl yields an empty string rather than QUrl's text for it.
    return url.isEmpty() ? QString() : url.toString();
}

QString TGXPageForm::CurrentAddress() const
{
    const QString url = GetLocationURL();
    if ((url.isEmpty() || url == QLatin1String("about:blank")) && !NavigationTarget.isEmpty())
        return NavigationTarget;
    return url;
}

void TGXPageForm::Navigate(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address);
    NavigationTarget = url.toString();
    fPage->load(url);
}

void TGXPageForm::WebTitleChange(const QString& title)
{
    // The engine reports the address as title while a page has none.
    TitleChanged(title);
    AddressChanged(GetLocationURL());
}

void TGXPageForm::WebBeforeNavigate2(const QUrl& url, bool isMainFrame)
{
    // Sub-frame navigations change neither the target nor the page state.
    if (!isMainFrame)
        return;
    // The blocked windows belong to the document that asked for them.
    if (url.adjusted(QUrl::RemoveFragment) != fPage->url().adjusted(QUrl::RemoveFragment))
        ClearBlockedPopups();
    NavigationTarget = url.toString();
    // Clearing the mark lets the next load end for this same address count again.
    fCompletedAddress.clear();
    // History pages start no navigation report of their own.
    if (!IsHistoryPageUrl(GetLocationURL()))
        NavigationStarted();
}

void TGXPageForm::WebDocumentComplete(bool ok)
{
    const QString address = GetLocationURL();
    // The engine's report and the document's load event end the same load:
    // the first of them counts.
    if (!address.isEmpty() && address == fCompletedAddress)
        return;
    fCompletedAddress = address;
    // Without a known title the address stands in, both in history and in sharing.
    const QString title = PageTitle.isEmpty() ? address : PageTitle;
    AddressChanged(address);
    StatusTextChanged(QStringLiteral("完成"));

    if (!PrivateMode) {
        auto entry = std::make_unique<THistoryRec>();
        entry->Title = TabRules::CleanHistoryText(title);
        entry->URL = TabRules::CleanHistoryText(address);
        entry->Time = TabRules::HistoryTime(QDateTime::currentDateTime());
        HistoryEntryReady(std::move(entry));
    }

    const bool blank = address.isEmpty() || address == QLatin1String("about:blank") || IsHistoryPageUrl(address);
    // Blank, history and failed loads show no icon; otherwise a cached icon file is shown at once
    // and only a missing one is downloaded.
    if (!ShowSiteIcons || blank || !ok) {
        ShowIcon(QString());
    } else {
        IconFile = CacheRoot() + QStringLiteral("Cache/") + GetFaviconCacheName(address);
        if (QFileInfo::exists(IconFile))
            ShowIcon(IconFile);
        else
            DownloadFavicon(address, IconFile);
    }

    // LastSharedTitle keeps the same title from being shared twice in a row, e.g. on a reload;
    // local files and the service's trusted hosts are never shared.
    if (ShareMode && Host && Host->IsLoggedIn() && title != LastSharedTitle && !blank && !IsFileUrl(address) &&
        !IsTrustedUrl(address, TrustedHosts)) {
        auto rec = std::make_unique<TSharedURLRec>();
        rec->Title = title;
        rec->URL = address;
        PostGXMessage(Host->GetMainWindowHandle(), Host, &IGXMainForm::WMSharePage, std::move(rec));
        LastSharedTitle = title;
    }
    RunHomePageFavorites(address);
}

void TGXPageForm::RunHomePageFavorites(const QString& address)
{
    if (!Host || !Host->IsLoggedIn() || !IsHomePageAddress(address, Host->GetHomePageAddress()))
        return;
    // The host gives the favourites as one JSON text; the script builder wraps it so the page
    // receives it as a single string argument.
    fPage->runJavaScript(HomePageFavoritesScript(Host->GetFavoritesJson()));
}

bool TGXPageForm::IsCurrent() const
{
    // A page without a host is never current.
    return Host && static_cast<TGXPageForm*>(Host->GetCurrentPage()) == this;
}

void TGXPageForm::WebNewWindow3(TGXWebPage* from, QWebEngineNewWindowRequest& request)
{
    // A window request spends the gesture even when pop-ups are let through.
    const bool pressed = from->Policy.AllowWindow(request.isUserInitiated(), IsCurrent());
    // A command asked for as a window is a command of this page: no tab would
    // ever load it, so none is made; it runs only for a fresh press here.
    if (TNavigationPolicy::IsProtocolUrl(request.requestedUrl())) {
        const QString command = CommandTextFromUrl(TNavigationPolicy::UrlText(request.requestedUrl()));
        if (!pressed)
            emit from->ProtocolCommandRefused(command);
        else if (Host)
            Host->ProtocolCommandFromPage(command, this);
        return;
    }
    const QString address = request.requestedUrl().toString();
    // With blocking off every request gets a tab; with it on only a fresh press does. A null tab
    // from the host leaves the request unanswered, so no window opens.
    if (!BlockPopups || pressed) {
        TGXPageForm* page = Host ? Host->NewWindowTab(request.requestedUrl()) : nullptr;
        if (page)
            request.openIn(page->WebPage());
        return;
    }
    // Blank targets are not worth a menu item and are dropped silently.
    if (!address.isEmpty() && address != QLatin1String("about:blank"))
        AddBlockedPopup(address);
}

void TGXPageForm::ClearBlockedPopups()
{
    if (BlockedPopups.isEmpty())
        return;
    qDeleteAll(BlockedPopups);  // a deleted item leaves the menu it was in
    BlockedPopups.clear();
    // The host is told only for the current tab, whose pop-up menu it shows.
    if (Host && static_cast<TGXPageForm*>(Host->GetCurrentPage()) == this)
        PostGXMessage(Host->GetMainWindowHandle(), Host, &IGXMainForm::WMPopupBlocked);
}

void TGXPageForm::AddBlockedPopup(const QString& address)
{
    // One item per address: a page asking twice for the same pop-up adds nothing.
    if (BlockedPopups.contains(address))
        return;
    auto* item = new QAction(TabRules::BlockedPopupCaption(address));
    item->setToolTip(TabRules::PlainToolTip(address));
    item->setData(address);
    BlockedPopups.insert(address, item);
    // IsCurrent is true only with a host, so Host is non-null here.
    if (IsCurrent())
        PostGXMessage(Host->GetMainWindowHandle(), Host, &IGXMainForm::WMPopupBlocked);
}

void TGXPageForm::DownloadFavicon(const QString& address, const QString& file)
{
    // One network manager per form, made on the first download and owned by the form.
    if (!fIconNet)
        fIconNet = new QNetworkAccessManager(this);
    auto job = std::make_unique<TWebIconDownLoader2>(QUrl(GetFaviconUrl(address)), file, fIconNet);
    QPointer<TGXPageForm> self(this);
    // The guard keeps a download that ends after the form is gone from posting to it.
    job->OnDone = [self] {
        if (self)
            PostGXMessage(self.data(), self.data(), &TGXPageForm::WMIconDownloaded);
    };
    // Only a weak reference is kept; ownership passes to the host below or ends with this
    // function.
    fIconDownloads.append(job.get());
    job->Start();
    if (Host)
        PostGXMessage(Host->GetMainWindowHandle(), Host, &IGXMainForm::WMIconThreadStarted, std::move(job));
    // Without a host the page keeps no job: it is freed here, which aborts it.
}

void TGXPageForm::WMIconDownloaded()
{
    // The cache name comes from the address shown when the message arrives, built the same way as
    // for the file passed to DownloadFavicon.
    ShowIcon(CacheRoot() + QStringLiteral("Cache/") + GetFaviconCacheName(GetLocationURL()));
}
