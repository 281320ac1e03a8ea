#include "BrowserProfile.h"

#include "shell/links/GXUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

void RegisterBrowserSchemes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Web pages drive the browser through this scheme; it is never loaded.
    QWebEngineUrlScheme scheme("gxbrowserprotocol");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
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
    return profile;
}
