#pragma once
// The stand-in server's accounts and what hangs off them: friends in groups,
// departments, teams and the blacklist, in one SQLite database (QtSql). One
// store is one connection, used by the thread that opened it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

class TAccountStore {
public:
    struct Account {
        QString Login;
        QString PasswordDigest;  // lower-case hex MD5 of the CP936 password
        QString DisplayName;
        QString Watchword;
        QString BranchID;
        // What a login of this account is answered with (0 = checked normally);
        // lets every result code be reached.
        int ForcedResult = 0;
        QString ResultMessage;
    };
    struct Friend {
        QString Login;
        QString GroupID;
        // From the friend's account (the login itself when it has none).
        QString DisplayName;
        QString Watchword;
        QString BranchID;
    };
    struct Group {
        QString ID;
        QString Name;
    };
    struct Department {
        QString ID;
        QString ParentID;
        QString Name;
    };
    struct Team {
        int32_t ID = 0;
        QString Caption;
        QString Creator;
        QString CallBoard;
        QString Intro;
        uint8_t Validate = 0;
        QStringList Managers;
        QStringList Members;
    };

    // databaseFile: the SQLite file; ":memory:" keeps it in memory.
    explicit TAccountStore(const QString& databaseFile = QStringLiteral(":memory:"));
    ~TAccountStore();
    TAccountStore(const TAccountStore&) = delete;
    TAccountStore& operator=(const TAccountStore&) = delete;

    // Seeds from a JSON file: {"accounts":[{"login","password","name",
    // "watchword","branch","result","message","createTeams","memberType"}], "friends":[{"owner","friend",
    // "group"}], "groups":[{"owner","id","name"}], "departments":[{"id",
    // "parent","name"}], "teams":[{"id","caption","creator","members":[...],
    // "managers":[...]}], "blacklist":[{"owner","login"}]}. Throws
    // std::runtime_error naming what is wrong.
    void SeedFile(const QString& fileName);
    void SeedJson(const QByteArray& json);

    void AddAccount(const Account& account, const QString& plainPassword = QString());
    void AddFriend(const QString& owner, const QString& login, const QString& groupID);
    void AddGroup(const QString& owner, const QString& id, const QString& name);
    void AddDepartment(const Department& department);
    void AddTeam(const Team& team);
    void AddToBlacklist(const QString& owner, const QString& login);
    // The right to create teams (every account has it unless denied; the
    // seed's "createTeams": false denies it).
    void SetCanCreateTeams(const QString& login, bool allowed);
    bool CanCreateTeams(const QString& login) const;
    // The member class the extended profile reports (the number of teams the
    // account may create follows it); empty when the seed gives none.
    void SetMemberType(const QString& login, const QString& type);
    QString MemberType(const QString& login) const;
    // Many inserts in one transaction (seeding thousands of friends).
    void BeginBatch();
    void EndBatch();

    std::optional<Account> FindAccount(const QString& login) const;
    std::vector<Friend> Friends(const QString& owner) const;
    // Who has login among their friends (presence goes to them).
    QStringList FriendOf(const QString& login) const;
    std::vector<Group> Groups(const QString& owner) const;
    std::vector<Department> Departments() const;
    std::vector<int32_t> TeamsOf(const QString& login) const;
    std::optional<Team> FindTeam(int32_t id) const;
    QStringList Blacklist(const QString& owner) const;

    static QString PasswordDigest(const QString& plainPassword);

    // Statements on this store's database, for the stores that keep their
    // own tables beside the accounts (they throw std::runtime_error).
    QVariantList Rows(const QString& sql, const QVariantList& binds, int columns) const;
    void Exec(const QString& sql, const QVariantList& binds = {}) const;

private:
    QString fConnection;
};
