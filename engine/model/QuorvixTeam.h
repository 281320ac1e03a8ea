#pragma once
// A team the user belongs to, keyed by the decimal TeamID in Teams.
// Membership is a text test on "\n"-separated login lists; logins compare
// without regard to letter case, as everywhere else.
#include <QString>
#include <cstdint>

class TQuorvixTeam {
public:
    static constexpr int MaxTeamMembers = 200;

    std::int32_t TeamID = 0;
    QString Caption;
    QString Creator;
    QString CallBoard;
    QString Intro;
    std::uint8_t Validate = 0;  // 0 anyone joins, 1 a manager approves, 2 nobody
    QString Managers;           // logins separated by "\n"
    QString Members;            // logins joined by "\n", derived from MemberRecords
    QString MemberRecords;      // "login" or "login@name card" lines, as the server sends them
    bool Temporary = false;
    bool MembersNeedManager = false;  // only managers may change the members
    bool BlockMessages = false;  // the user blocked this team's messages: no alerts on arrival

    bool IsMember(const QString& login) const;
    bool IsManager(const QString& login) const;
    // Non-blank lines of Members.
    int MemberCount() const;
    // Drops the login's line from Members (the records are left alone).
    void RemoveMember(const QString& login);

    // Call after storing the received member records in Members.
    void RebuildMembers();
    void AddMemberRecord(const QString& record);
    void RemoveMemberRecord(const QString& loginName);
    QString GetMemberRemark(const QString& loginName) const;
};
