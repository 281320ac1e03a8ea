#include "chat/display/ChatDisplay.h"

#include "chat/display/ChatHtml.h"
#include "ui/web/BrowserHelpers.h"

#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

// Only the first navigation (the skeleton) loads; every later one is a link
// command of the document and is handed on, never followed.
class TChatDisplay::Page : public QWebEnginePage {
public:
    Page(TChatDisplay* display) : QWebEnginePage(display), fDisplay(display) {}
    bool fFirstDone = false;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!fFirstDone && isMainFrame) {
            fFirstDone = true;
            return true;
        }
        fDisplay->NavigationRefused(url);
        return false;
    }

private:
    TChatDisplay* fDisplay;
};

// The display shows local pictures only: a peer's message must not make it
// fetch anything from the network.
class TChatDisplay::Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme().toLower();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("data"))
            info.block(true);
    }
};

TChatDisplay::TChatDisplay(const QString& programFolder, QWidget* parent)
    : QWebEngineView(parent), fProgramFolder(programFolder)
{
    if (!fProgramFolder.endsWith(QLatin1Char('/')))
        fProgramFolder += QLatin1Char('/');
    auto* page = new Page(this);
    fInterceptor = new Interceptor(page);
    page->setUrlRequestInterceptor(fInterceptor);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &QWebEnginePage::newWindowRequested, this, &TChatDisplay::NewWindowRequested);
    connect(page, &QWebEnginePage::loadFinished, this, &TChatDisplay::LoadFinished);
    page->setHtml(ChatHtml::Skeleton(BaseUrl()), QUrl(BaseUrl()));
}

TChatDisplay::~TChatDisplay() = default;

QString TChatDisplay::BaseUrl() const { return QUrl::fromLocalFile(fProgramFolder).toString(); }

void TChatDisplay::LoadFinished(bool)
{
    if (fLoaded)
        return;
    // F5 would reload the page and lose the conversation: the view's input
    // widget exists once the page has loaded.
    if (QWidget* input = focusProxy())
        input->installEventFilter(this);
    // Styling errors are ignored: the display counts as loaded all the same.
    page()->runJavaScript(ChatHtml::BodyStyleScript(fBackground));
    fLoaded = true;
    Flush();
    const auto scripts = std::move(fPendingScripts);
    fPendingScripts.clear();
    for (const auto& [script, done] : scripts)
        Evaluate(script, done);
    if (OnLoaded)
        OnLoaded();
}

void TChatDisplay::Append(const QString& html)
{
    fPending.append(html);
    if (fLoaded && !fFlushQueued) {
        fFlushQueued = true;
        QTimer::singleShot(0, this, [this] { Flush(); });
    }
}

void TChatDisplay::Flush()
{
    fFlushQueued = false;
    if (!fLoaded || fPending.isEmpty())
        return;
    const QString html = fPending.join(QString());
    fPending.clear();
    page()->runJavaScript(ChatHtml::AppendScript(html));
}

void TChatDisplay::Clear()
{
    fPending.clear();
    if (fLoaded)
        ClearBrowserBody(this);
}

void TChatDisplay::Restyle(const QString& backgroundImage)
{
    fBackground = backgroundImage;
    if (fLoaded)
        page()->runJavaScript(ChatHtml::BodyStyleScript(fBackground));
}

void TChatDisplay::Evaluate(const QString& script, const std::function<void(const QVariant&)>& done)
{
    if (!fLoaded) {
        // The page is not there yet: it would run on the blank page, before the blocks it is about.
        fPendingScripts.emplace_back(script, done);
        return;
    }
    Flush();
    page()->runJavaScript(script, [done](const QVariant& v) {
        if (done)
            done(v);
    });
}

void TChatDisplay::NewWindowRequested(QWebEngineNewWindowRequest& request)
{
    // Not opened here: a page that is not handed a new view is dropped.
    const QString url = request.requestedUrl().toString();
    if (ChatHtml::IsBrowserLink(url) && OnOpenLink)
        OnOpenLink(url);
}

void TChatDisplay::NavigationRefused(const QUrl& url)
{
    ++fRefused;
    QString command = url.toString();
    const QString base = BaseUrl();
    if (command.startsWith(base))
        command = command.mid(base.size());
    if (OnLinkCommand)
        OnLinkCommand(command);
}

bool TChatDisplay::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5)
        return true;
    return QWebEngineView::eventFilter(watched, event);
}
