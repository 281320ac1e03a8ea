#pragma once
// The resumable-transfer cache after login: files unused for too long go,
// and a folder over its limit is reported. Each step runs only while its box
// in the options is on; an empty folder name means no cache at all (never
// the working folder).
#include <QDateTime>
#include <QString>
#include <functional>

struct TCacheRules {
    QString CacheDir;
    bool AutoDelete = false;  // "自动删除Cache目录中"
    int Days = 0;
    bool LimitSize = false;   // "当Cache目录空间大小超过"
    int MaxSizeMB = 0;
};

// Deletes the ".DATA" and then the ".RSUM" files whose last write is more
// than Days days before the start of today; true when the folder (with its
// subfolders, by folderSize) is larger than the limit.
bool CleanCacheFolder(const TCacheRules& rules, const QDateTime& now,
                      const std::function<qint64(const QString&)>& folderSize);
QString CacheWarningText(int maxSizeMB);
