#pragma once
// The engine's contact model: the keyed lists of users, groups, departments
// and teams, the session's own identity, and GetUser, the one find-or-create
// road to a contact record. Main thread only; no list is locked.
#include "engine/model/ContactCache.h"
#include "engine/model/Group.h"
#include "engine/model/KeyedList.h"
#include "engine/model/QuorvixBranchInfo.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"

#include <QString>
#include <functional>
#include <memory>

class TClientSettings;


class TContactModel {
public:
    using UserPtr = std::shared_ptr<TQuorvixUser>;

    explicit TContactModel(std::shared_ptr<TClientSettings> settings, TQuorvixClient* client = nullptr);
    ~TContactModel();

    TKeyedList<TQuorvixUser> Friends;
    TKeyedList<TQuorvixUser> Strangers;  // saved in Strangers.XML
    TKeyedList<TQuorvixUser> Blacklist;
    TKeyedList<TQuorvixUser> OtherUsers;  // made on demand by GetUser, the latest MaxOtherUsers
    // Any login can reach GetUser through a server push: keep the latest
    // records only (views keep theirs alive through the shared pointer).
    static constexpr int MaxOtherUsers = 1000;
    TKeyedList<TGroup> Groups;
    TKeyedList<TQuorvixBranchInfo> Branches;
    TKeyedList<TQuorvixTeam> Teams;           // keyed by decimal TeamID
    TKeyedList<void> AddFriendRequesters;     // logins only

    // The own record, set when the friend list is complete; cleared when the connection ends.
    UserPtr LoginedUser;
    // The own login as the server spells it; the per-user folders follow it.
    const QString& LoginedUserName() const;
    void SetLoginedUserName(const QString& name);

    // Events the engine forwards (empty ones are skipped).
    std::function<void(const QString& loginName)> OnRemovedUser;
    std::function<void(const UserPtr& user)> OnUserInformationReady;

    TClientSettings& Settings() const { return *fSettings; }
    // The cache of the current user's folder.
    TContactCache Cache() const;

    // A fresh record with the defaults, linked to this engine and its settings.
    UserPtr NewUser(const QString& loginName) const;
    // A fresh record with its cached information loaded; a damaged cache is skipped.
    UserPtr NewCachedUser(const QString& loginName) const;

    // Find or create. Looks in Friends, Blacklist, Strangers; otherwise adds a
    // stranger (addStranger) or finds/makes an OtherUsers record. Then drops a
    // lower duplicate of the login (a stranger that is also a friend or blocked
    // is removed, saved and reported). Always returns a record.
    UserPtr GetUser(const QString& loginName, bool addStranger);
    // The Friends record of loginName, or null.
    UserPtr Myself(const QString& loginName) const { return Friends.Find(loginName); }

    // Removes a stranger and rewrites Strangers.XML; false when it was none.
    bool RemoveStranger(const QString& loginName);
    // Fires OnRemovedUser, then deletes the login's cache files.
    void ReportRemovedUser(const QString& loginName);

    void LoadStrangers();
    void SaveStrangers() const;
    QString StrangersFile() const;

    // What the end of a connection does to the model: the own record goes, and
    // the records of Teams, Blacklist, Strangers, Friends, Groups and
    // OtherUsers are dropped. Branches and AddFriendRequesters stay.
    void ClearSession();

private:
    std::shared_ptr<TClientSettings> fSettings;
    TQuorvixClient* fClient;
};
