#pragma once
// What the stand-in server keeps about teams beside the account store's team
// and member tables (in the same database): whether a team is temporary, the
// members' name cards and the join requests waiting for a manager. Logins
// compare without regard to letter case.
#include "standin/store/AccountStore.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class TTeamStore {
public:
    static constexpr int MaxMembers = 200;
    static constexpr int32_t FirstTeamID = 10001;

    struct TeamInfo : TAccountStore::Team {
        bool Temporary = false;
        // Only managers may change the members of this lasting team (any member
        // may invite into a conversation or a team without the rule).
        bool MembersNeedManager = false;
        QStringList MemberRecords;  // "login" or "login@name card", in member order
    };

    explicit TTeamStore(TAccountStore& accounts);

    // A new team with the creator as its first member and manager; the other
    // logins follow in order, duplicates dropped. Returns its number.
    int32_t Create(const QString& caption, uint8_t validate, bool temporary, const QString& callBoard,
                   const QString& intro, const QString& creator, const QStringList& members);
    std::optional<TeamInfo> Find(int32_t id) const;
    void Disband(int32_t id);
    void SetMembersNeedManager(int32_t id, bool value);
    void UpdateInfo(int32_t id, const QString& caption, uint8_t validate, const QString& callBoard,
                    const QString& intro);

    bool IsMember(int32_t id, const QString& login) const;
    bool IsManager(int32_t id, const QString& login) const;
    int MemberCount(int32_t id) const;
    // False when the team is full or the login already a member.
    bool AddMember(int32_t id, const QString& login);
    // Also drops the login's managership, name card and requests.
    void RemoveMember(int32_t id, const QString& login);
    // Replaces the member list (order kept, duplicates dropped); name cards of
    // the members who stay are kept.
    void SetMembers(int32_t id, const QStringList& logins);
    void SetManagers(int32_t id, const QStringList& logins);
    void SetCard(int32_t id, const QString& login, const QString& card);

    void AddRequest(int32_t id, const QString& login, const QString& message);
    // True when a request of login was waiting; it is removed.
    bool TakeRequest(int32_t id, const QString& login);

    // Non-temporary teams matching: type 0 number, 1 name, 2 introduction,
    // 3 creator; exact or partial (contains, any letter case).
    std::vector<TAccountStore::Team> Search(uint8_t type, const QString& keyword, bool partial) const;

    // The login as its account spells it (as given when it has none).
    QString Spelling(const QString& login) const;

private:
    TAccountStore& fAccounts;
};
