/*
 * Registers the browser as the desktop's handler for its own URL scheme on XDG desktops.
 * RegisterBrowserProtocolHandler writes the desktop entry built by BrowserDesktopEntryText only
 * when the bytes on disk differ. It then asks xdg-mime to make that entry the scheme's default,
 * unless the user's mimeapps.list already names it.
 */
#include "DesktopProtocol.h"

#include "engine/settings/AutoStartEntry.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString kMime = QStringLiteral("x-scheme-handler/gxbrowserprotocol");
// What the browser opens when the user makes it the default browser.
const QString kWebTypes = QStringLiteral("text/html;application/xhtml+xml;application/x-mimearchive;"
                                         "x-scheme-handler/http;x-scheme-handler/https;");

// True for a line that is exactly "scheme=entry" or continues with ';' and further handlers. An
// unreadable or missing file counts as not naming the entry.
bool MimeAppsNameUs()
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = (kMime + QLatin1Char('=') + BrowserDesktopEntry).toUtf8();
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.trimmed() == wanted || line.trimmed().startsWith(wanted + ';'))
            return true;
    return false;
}

}  // namespace

QString BrowserDesktopEntryText(const QString& program)
{
    // %u makes the desktop pass one URL to the program. MimeType lists the web types and then the
    // scheme, and ends with ';'.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=QXExplorer\nExec=%1 %u\nMimeType=%2;\n"
                          "NoDisplay=true\nTerminal=false\n")
        .arg(TAutoStartEntry::ExecLine(program, {}), kWebTypes + kMime);
}

bool RegisterBrowserProtocolHandler(const QString& program)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/");
    const QString entry = folder + BrowserDesktopEntry;
    const QByteArray text = BrowserDesktopEntryText(program).toUtf8();
    QFile current(entry);
    const bool same = current.open(QIODevice::ReadOnly) && current.readAll() == text;
    if (!same && !WriteFileAtomically(entry, text))
        return false;
    if (!MimeAppsNameUs())
        QProcess::startDetached(QStringLiteral("xdg-mime"), {QStringLiteral("default"), BrowserDesktopEntry, kMime});
    return true;
}
