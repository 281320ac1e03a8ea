#include "OpenFolder.h"

#include <QProcess>

bool OpenFolderInFileManager(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}
