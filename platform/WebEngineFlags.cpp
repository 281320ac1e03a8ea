/*
 * For an effective root user only, appends --no-sandbox to QTWEBENGINE_CHROMIUM_FLAGS, keeping
 * existing flags and adding it at most once.
 */
#include "platform/WebEngineFlags.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

void AllowWebEngineAsRoot()
{
    if (geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--no-sandbox"))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    flags += "--no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}
