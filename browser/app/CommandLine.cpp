/*
 * Turns the program's first argument into a copy-data code and text. Both prefixes are matched
 * case-insensitively, and any other argument is handled as a URL to open.
 */
#include "CommandLine.h"

#include "suite/links/GXProcessMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Returns the argument unchanged when it is empty, absolute or has a URL scheme. A relative path
// is resolved against the current folder only when that file exists.
QString AbsoluteIfRelativeFile(const QString& arg)
{
    if (arg.isEmpty() || QDir::isAbsolutePath(arg) || !QUrl(arg).scheme().isEmpty())
        return arg;
    const QFileInfo file(arg);
    return file.exists() ? file.absoluteFilePath() : arg;
}

}  // namespace

TCommandLineMessage CommandLineMessage(const QStringList& arguments, bool ownWindow)
{
    TCommandLineMessage m;
    // With no arguments the code is activate, and it is sent only to another process's window.
    if (arguments.isEmpty()) {
        m.Send = !ownWindow;
        m.Code = CopyDataActivate;
        return m;
    }
    const QString& arg = arguments.first();
    m.Send = true;
    m.Text = arg;
    if (arg.startsWith(QLatin1String("gxbrowserprotocol://"), Qt::CaseInsensitive))
        m.Code = CopyDataProtocolCommand;
    else if (arg.startsWith(QLatin1String("afterautoupdate**gx**"), Qt::CaseInsensitive))
        m.Code = CopyDataAfterUpdate;
    else {
        m.Code = ownWindow ? CopyDataStartUrl : CopyDataOpenUrl;
        m.Text = AbsoluteIfRelativeFile(arg);
    }
    return m;
}
