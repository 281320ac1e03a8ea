/*
 * Links the suite's programs through named copy-data channels. A main window counts as present
 * when a channel under its window class exists, and commands are sent to that class name. Folders
 * come from the running program's path, with a trailing "/". The browser and messenger are started
 * as detached processes only when no window of theirs exists. OpenAddressInBrowser combines these
 * pieces, and ExtractAfterKey reads one field of a "key=value@" list.
 */
#include "GXProcessMessages.h"

#include "platform/CopyDataChannel.h"
#include "platform/FolderPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

bool IsAsciiLetterOrDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Lowers only A to Z and keeps the length unchanged, so a position found in the lowered text is
// also valid in the original; ExtractAfterKey relies on that.
QString AsciiLower(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return result;
}

// An empty argument is left out rather than passed as an empty string, so RunBrowser starts the
// program with no arguments.
bool StartDetached(const QString& program, const QString& argument)
{
    QStringList arguments;
    if (!argument.isEmpty())
        arguments << argument;
    return QProcess::startDetached(program, arguments);
}

}  // namespace

TWindowHandle FindBrowserWindow()
{
    return TCopyDataChannel::Exists(BrowserWindowClass) ? BrowserWindowClass : TWindowHandle();
}

TWindowHandle FindMessengerWindow()
{
    return TCopyDataChannel::Exists(MessengerWindowClass) ? MessengerWindowClass : TWindowHandle();
}

void SendCopyData(const TWindowHandle& window, int code, const QString& text)
{
    if (window.isEmpty())
        return;
    TCopyDataChannel::Send(window, code, text);
}

QString GetAppFolder()
{
    return WithSlash(QCoreApplication::applicationDirPath());
}

QString GetProgramFolder()
{
    return WithSlash(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

QString GetParentFolder(const QString& folder)
{
    QDir dir(folder);
    dir.cdUp();
    return WithSlash(dir.absolutePath());
}

// Returns false without starting anything when a browser window exists. The program sits in the
// installation root, so "/opt/s/GXQM/" gives "/opt/s/QXExplorer".
bool RunBrowserIn(const QString& messengerFolder, const QString& params)
{
    if (!FindBrowserWindow().isEmpty())
        return false;
    return StartDetached(GetParentFolder(messengerFolder) + QStringLiteral("QXExplorer"), params);
}

void RunBrowser()
{
    RunBrowserIn(GetAppFolder(), QString());
}

void RunBrowserWithParams(const QString& params)
{
    RunBrowserIn(GetAppFolder(), params);
}

bool RunMessenger(const QString& browserFolder)
{
    if (!FindMessengerWindow().isEmpty())
        return false;
    // An empty browserFolder means the running program's own folder.
    const QString folder = browserFolder.isEmpty() ? GetAppFolder() : WithSlash(browserFolder);
    return StartDetached(folder + QStringLiteral("GXQM/QXIM"), QString());
}

QString ExtractAfterKey(const QString& key, const QString& text)
{
    if (key.isEmpty())
        return QString();
    const QString lowKey = AsciiLower(key);
    const QString lowText = AsciiLower(text);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lowText.indexOf(lowKey, from);
        if (at < 0)
            return QString();
        // Example: for "host=" in "suporthost=a@host=b@", the hit at 6 follows "t" and is skipped.
        // The hit at 13 follows "@", so the value runs from 18 to the "@" at 19, giving "b".
        if (at > 0 && IsAsciiLetterOrDigit(lowText.at(at - 1))) {
            from = at + 1;  // the tail of a longer key: look further
            continue;
        }
        const qsizetype start = at + lowKey.size();
        const qsizetype end = text.indexOf(QLatin1Char('@'), start);
        // Covers both a missing "@" (end is -1) and an empty value (end equals start).
        if (end <= start)
            return QString();
        return text.mid(start, end - start);
    }
}

void OpenAddressInBrowser(const QString& messengerFolder, const QString& address)
{
    const TWindowHandle browser = FindBrowserWindow();
    if (!browser.isEmpty())
        SendCopyData(browser, CopyDataOpenUrlFront, address);
    else
        RunBrowserIn(messengerFolder, address);
}
