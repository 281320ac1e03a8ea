#pragma once
// Makes the desktop hand "gxbrowserprotocol:" links to the browser: a desktop
// entry in $XDG_DATA_HOME/applications and the scheme's default handler
// (xdg-mime). Each is written only when it differs, so a start costs nothing
// once registered.
#include <QString>

inline const QString BrowserDesktopEntry = QStringLiteral("QXExplorer.desktop");

QString BrowserDesktopEntryText(const QString& program);
// Returns whether the entry is (now) in place; the handler is set in the
// background when mimeapps.list does not name it yet.
bool RegisterBrowserProtocolHandler(const QString& program);
