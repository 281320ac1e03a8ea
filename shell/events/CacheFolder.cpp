/*
 * Deletes stale cache files by age, then compares the folder size, measured by the caller's
 * function, with the limit. A blank or missing folder name does nothing and returns false.
 */
#include "CacheFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool CleanCacheFolder(const TCacheRules& rules, const QDateTime& now,
                      const std::function<qint64(const QString&)>& folderSize)
{
    if (rules.CacheDir.trimmed().isEmpty())
        return false;
    const QDir dir(rules.CacheDir);
    if (!dir.exists())
        return false;
    if (rules.AutoDelete) {
        const QDateTime startOfToday = now.date().startOfDay();
        // With Days = 7 the limit is 604800 s: a file written 7 days and 1 hour before today's
        // midnight goes, one written 6 days 23 hours before stays, whatever the time now.
        const qint64 limitSecs = qint64(rules.Days) * 86400;
        // The folder is listed again for each suffix, so all DATA files are handled before any
        // RSUM file.
        for (const char* ext : {"DATA", "RSUM"}) {
            const QFileInfoList files =
                dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo& f : files) {
                if (f.suffix().compare(QLatin1String(ext), Qt::CaseInsensitive) != 0)
                    continue;
                if (f.lastModified().secsTo(startOfToday) > limitSecs)
                    QFile::remove(f.absoluteFilePath());  // one that cannot go stays
            }
        }
    }
    if (!rules.LimitSize || !folderSize)
        return false;
    // Megabytes count 1048576 bytes, so a limit of 100 means more than 104857600 bytes.
    return folderSize(dir.absolutePath()) > qint64(rules.MaxSizeMB) * 1048576;
}

QString CacheWarningText(int maxSizeMB)
{
    return QStringLiteral("Cache目录的大小已经超过 ") + QString::number(maxSizeMB)
           + QStringLiteral("MB，是否打开Cache目录进行管理？");
}
