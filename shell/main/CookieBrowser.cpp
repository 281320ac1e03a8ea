#include "CookieBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineProfile>

QWebEngineProfile* TCookieBrowser::Profile()
{
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    const QString data =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/QXIM");
    QDir().mkpath(data);
    profile = new QWebEngineProfile(QStringLiteral("QXIM"), QCoreApplication::instance());
    profile->setPersistentStoragePath(data + QStringLiteral("/Storage"));
    profile->setCachePath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/QXIM"));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    return profile;
}

TCookieBrowser::TCookieBrowser(QObject* parent) : QObject(parent), fPage(new QWebEnginePage(Profile(), this))
{
    connect(fPage, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        fLoadDone = true;
        emit LoadFinished(ok);
    });
}

TCookieBrowser::~TCookieBrowser() = default;

void TCookieBrowser::Navigate(const QUrl& url)
{
    fRequested = url;
    fLoadDone = false;
    fPage->load(url);
}
