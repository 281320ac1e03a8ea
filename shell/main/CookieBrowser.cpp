/*
 * Makes the process's single web profile on first use and loads pages in it without a view. Each
 * page is dropped once its load finishes, so only the cookies stay, in the profile's store.
 * BeforeWebEngine takes effect only if it is set before the first Profile call.
 */
#include "CookieBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <utility>

std::function<void()> TCookieBrowser::BeforeWebEngine;

QWebEngineProfile* TCookieBrowser::Profile()
{
    // QPointer goes null if the profile is deleted with the application object, so a later call
    // makes a new one instead of returning a dangling pointer.
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    // std::exchange clears the hook before calling it, so it runs at most once.
    if (BeforeWebEngine)
        std::exchange(BeforeWebEngine, nullptr)();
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

TCookieBrowser::TCookieBrowser(QObject* parent) : QObject(parent) {}

TCookieBrowser::~TCookieBrowser() = default;

void TCookieBrowser::Navigate(const QUrl& url)
{
    fRequested = url;
    fLoadDone = false;
    // A page still loading is reused, and the new load replaces the running one.
    if (!fPage) {
        fPage = new QWebEnginePage(Profile(), this);
        connect(fPage, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            fLoadDone = true;
            // The cookies are in the profile's store: the page, and with it a
            // web renderer, is not kept once the sign-on has answered.
            fPage->disconnect(this);
            fPage->deleteLater();
            // Clearing fPage makes HoldsPage false and makes the next Navigate create a fresh
            // page.
            fPage = nullptr;
            emit LoadFinished(ok);
        });
    }
    fPage->load(url);
}
