/*
 * Hands a folder or an http(s) address to xdg-open as a detached process. An empty target, or an
 * address that is not web, returns false without starting anything.
 */
#include "OpenFolder.h"

#include <QProcess>
#include <QUrl>

namespace {

bool XdgOpen(const QString& target)
{
    if (target.isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

}  // namespace

bool OpenFolderInFileManager(const QString& folder) { return XdgOpen(folder); }

bool IsWebAddress(const QString& address)
{
    // StrictMode makes a malformed address invalid instead of letting Qt repair it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool OpenAddressInWebBrowser(const QString& address) { return IsWebAddress(address) && XdgOpen(address); }
