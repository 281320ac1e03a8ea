#pragma once
// Making the browser the desktop's default web browser and giving the role
// back, through the desktop's own tools (xdg-settings, xdg-mime) and our
// desktop entry. The handler in place before we took over is kept in the
// registry store so that giving back restores it.
#include "browser/services/DesktopProtocol.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace DefaultBrowser {

inline const QString& kDesktopId = BrowserDesktopEntry;

// Writes (or rewrites) our desktop entry below the user's applications folder;
// programPath is the browser's own path. Returns the entry's path, empty on failure.
QString WriteDesktopEntry(const QString& programPath);
// The desktop's default web browser (a desktop id), empty when unknown.
QString CurrentDefault();
// Ours is the default, and our entry starts this program.
bool IsDefaultBrowser(const QString& programPath);
// The same, given the desktop's default (what "xdg-settings get
// default-web-browser" printed), so callers may ask the desktop in the background.
bool IsOurEntryDefault(const QString& currentDefault, const QString& programPath);
// Asks the desktop without waiting for it (its tools are scripts that may take
// seconds): answer runs later on receiver's thread with whether ours is the
// default, or with no value when the desktop gave no answer. Nothing runs
// when receiver went first.
void AskIsDefaultBrowser(const QString& programPath, QObject* receiver,
                         std::function<void(std::optional<bool> isDefault)> answer);
// Take over: remembers the current handler (unless it is ours), then makes
// our entry the handler of web links and pages. Give back: restores the
// remembered handler, or removes ours when there was none.
// False, with a message, when a desktop tool failed.
bool SetAsDefaultBrowser(bool takeOver, const QString& programPath, QString* error = nullptr);
// The same without waiting for the desktop's tools (scripts that may take
// seconds): they run on a worker thread, and done runs later on the main
// thread with the outcome (the error empty on success), not at all when
// receiver went first.
void SetAsDefaultBrowserLater(bool takeOver, const QString& programPath, QObject* receiver,
                              std::function<void(bool ok, const QString& error)> done);

}  // namespace DefaultBrowser
