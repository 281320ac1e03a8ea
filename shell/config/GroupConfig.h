#pragma once
// The user's GroupConfig.XML: mirrors the custom groups; nothing reads it back.
#include "shell/config/ConfigDocument.h"

#include <QList>
#include <QStringList>
#include <functional>

struct TCustomGroup {
    QString Name;
    QStringList Members;  // logins, in list order
};

class TGroupConfig {
public:
    static const QString FileName;  // "GroupConfig.XML"

    explicit TGroupConfig(TConfigFolders folders) : fFolders(std::move(folders)) {}
    void SetFolders(const TConfigFolders& folders) { fFolders = folders; }

    bool ShowGroup = false;

    void SaveShowGroup();
    // Rewrites Groups: every group with its index, and of its members only the
    // friends; the own login only in enterprise mode.
    void SaveGroupConfig(const QList<TCustomGroup>& groups, const std::function<bool(const QString&)>& isFriend,
                         const QString& ownLogin, bool enterpriseMode);

private:
    TConfigFolders fFolders;
};
