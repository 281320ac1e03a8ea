#pragma once
// Hands a folder or a web address to the desktop (xdg-open), as one argument,
// never through a shell. False when nothing started.
#include <QString>

bool OpenFolderInFileManager(const QString& folder);
// Only http and https addresses are opened: anything else could name a local
// program or file for the desktop to run.
bool OpenAddressInWebBrowser(const QString& address);
// An http(s) address with a host.
bool IsWebAddress(const QString& address);
