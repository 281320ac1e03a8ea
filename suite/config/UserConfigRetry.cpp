/*
 * Runs a config loader with one retry. Only an ESettingsError whose file is the user's own copy
 * leads to the retry. Before the retry, the damaged file is renamed aside so the loader's own
 * setup can recreate it.
 */
#include "suite/config/UserConfigRetry.h"

#include "engine/settings/SettingsError.h"
#include "platform/FileSetAside.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

void LoadUserConfig(const QString& userFile, const std::function<void()>& loader)
{
    try {
        loader();
        return;
    } catch (const ESettingsError& e) {
        // A fault with no file name, or in another file such as the program's template, passes on
        // untouched.
        if (e.FileName().isEmpty() || QFileInfo(e.FileName()) != QFileInfo(userFile))
            throw;
        // If the file is already gone, nothing is renamed and the loader simply runs again.
        if (QFile::exists(userFile)) {
            QString why;
            const QString aside = SetFileAsideAndTell(userFile, QString(), &why);
            // When the rename fails, the original fault and the rename's reason are joined into
            // one error.
            if (aside.isEmpty())
                throw ESettingsError(QStringLiteral("%1；%2").arg(e.Message(), why), userFile);
            qWarning().noquote() << e.Message() << QStringLiteral("；已改名为 %1，从模板重建").arg(aside);
        }
    }
    // This second run is outside the try, so any failure now reaches the caller.
    loader();
}
