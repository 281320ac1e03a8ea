#include "BrowserProfile.h"

#include "suite/links/GXUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

// Commands are taken from navigation requests before anything loads; a fetch
// of the scheme (an image, a script, a frame that slipped through) just fails
// instead of going to another program.
class TRefusingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

}  // namespace

void RegisterBrowserSchemes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Web pages drive the browser through this scheme; it is never loaded.
    // Not a local scheme: the engine refuses links from web pages to local
    // schemes before the page is asked, so clicked command links would vanish.
    QWebEngineUrlScheme scheme("gxbrowserprotocol");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::Flags());
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile* BrowserProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    RegisterBrowserSchemes();  // a no-op when the program did it first
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/QXExplorer");
    QDir().mkpath(data);
    profile = new QWebEngineProfile(QStringLiteral("QXExplorer"), QCoreApplication::instance());
    profile->setPersistentStoragePath(data + QStringLiteral("/Storage"));
    profile->setCachePath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/QXExplorer"));
    QString agent = profile->httpUserAgent();
    for (const QString& tag : UserAgentPostPlatformTags())
        agent += u' ' + tag;
    profile->setHttpUserAgent(agent);
    profile->installUrlSchemeHandler("gxbrowserprotocol", new TRefusingSchemeHandler(profile));
    return profile;
}
