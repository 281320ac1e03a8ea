#pragma once
// The user's GroupConfig.XML: mirrors the custom groups; nothing reads it back.
#include "suite/config/ConfigDocument.h"

#include <QList>
#include <QStringList>
#include <functional>

struct TCustomGroup {
    QString Name;
    QStringList Members;  // logins, in list order
    bool operator==(const TCustomGroup&) const = default;
};

class TGroupConfig {
public:
    static const QString FileName;  // "GroupConfig.XML"

    explicit TGroupConfig(TConfigFolders folders) : fFolders(std::move(folders)) {}
    // A save still pending is written first.
    ~TGroupConfig();
    TGroupConfig(const TGroupConfig&) = delete;
    TGroupConfig& operator=(const TGroupConfig&) = delete;
    void SetFolders(const TConfigFolders& folders);

    bool ShowGroup = false;

    void SaveShowGroup();
    // The ids of the contact tree's groups the user left open, kept across
    // logins (ExpandedGroups, ids joined by ","); empty when none was kept.
    QStringList ReadExpandedGroups() const;
    void SaveExpandedGroups(const QStringList& groupIds);
    // Rewrites Groups: every group with its index, and of its members only the
    // friends; the own login only in enterprise mode. A file that already
    // holds exactly these groups (written by this object) is left alone.
    void SaveGroupConfig(const QList<TCustomGroup>& groups, const std::function<bool(const QString&)>& isFriend,
                         const QString& ownLogin, bool enterpriseMode);
    // The same choice of groups and members, taken now, written by the next
    // FlushPending (or a direct save, a folder change, the destructor), so a
    // friend list of thousands does not wait for the disk. True when a write
    // is pending.
    bool SaveGroupConfigLater(const QList<TCustomGroup>& groups, const std::function<bool(const QString&)>& isFriend,
                              const QString& ownLogin, bool enterpriseMode);
    void FlushPending();
    bool HasPending() const { return fPending; }

private:
    static QList<TCustomGroup> Kept(const QList<TCustomGroup>& groups, const std::function<bool(const QString&)>& isFriend,
                                    const QString& ownLogin, bool enterpriseMode);
    bool Unchanged(const QList<TCustomGroup>& kept) const;
    void Write(QList<TCustomGroup> kept);

    TConfigFolders fFolders;
    QString fSavedFile;          // the file last written, and
    QList<TCustomGroup> fSaved;  // the groups it holds since
    bool fPending = false;
    QList<TCustomGroup> fPendingGroups;
};
