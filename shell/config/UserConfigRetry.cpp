/*
 * Runs loader once; if it throws a settings error naming userFile itself, that file is moved to
 * userFile.bak, replacing any older one, and loader runs a second time with its errors passed on.
 * Any other error is rethrown unchanged.
 */
#include "shell/config/UserConfigRetry.h"

#include "engine/settings/SettingsError.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

void LoadUserConfig(const QString& userFile, const std::function<void()>& loader)
{
    try {
        loader();
        return;
    } catch (const ESettingsError& e) {
        if (e.FileName().isEmpty() || QFileInfo(e.FileName()) != QFileInfo(userFile))
            throw;
        const QString aside = userFile + QStringLiteral(".bak");
        QFile::remove(aside);
        if (QFile::exists(userFile) && !QFile::rename(userFile, aside))
            throw ESettingsError(QStringLiteral("%1；无法把它移到 %2").arg(e.Message(), aside), userFile);
        qWarning().noquote() << e.Message() << QStringLiteral("；已改名为 %1，从模板重建").arg(aside);
    }
    loader();
}
