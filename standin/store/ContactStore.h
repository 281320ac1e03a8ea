#pragma once
// What the stand-in server keeps about contacts beside the accounts: profiles
// (head image, capabilities, extended profile, validation type), remarks,
// pending friend requests, follow lists, web tabs, system messages and the
// advertisement settings. Its tables live in the account store's database,
// so everything survives a restart; friends, groups and the blacklist are
// changed in the account store's own tables.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class TAccountStore;

class TContactStore {
public:
    struct Profile {
        QString Login;  // the account's spelling
        QString DisplayName;
        QString Watchword;
        QString HeadImageHash;  // empty: no custom head image
        uint8_t HeadImageType = 255;
        bool HasCamera = false;
        bool HasMicrophone = false;
        QString ValidateType = QStringLiteral("1");  // "0" anyone, "1" after confirmation, "2" nobody
        uint8_t Sex = 2;
        uint8_t Secret = 0;
        uint32_t Version = 0;
        QString MemberType;  // from the account; clients cannot change it
        // TrueName, Sex, Company, ... as the client's 0x2B lists them.
        QStringList ExLines;
    };
    struct Request {
        QString Requester;
        QString GroupID;  // where the requester wants the new friend
        QString Message;
    };
    struct WebTab {
        QString Caption, IconFileName, Method, PostFields, URL;
    };
    struct SystemMessage {
        int32_t MessageID = 0;
        uint8_t ShowUrl = 0;
        bool ShowAtOnce = false;
        uint8_t DisplayMode = 0;
        int16_t Left = 0, Top = 0, Width = 0, Height = 0, Delay = 0, AutoClose = 0;
        uint8_t MaxShowCount = 0;
        QString Title, Content, Url;
    };
    struct Advertisement {
        bool MainVisible = false;
        QString MainUrl;
        int16_t MainHeight = 0;
        bool ChatVisible = false;
        QString ChatUrl;
        int16_t ChatHeight = 0;
        bool SearchVisible = false;
        QString SearchUrl;
        QString SearchHint;
    };
    struct Hit {
        QString Login, DisplayName, Watchword;
        uint8_t Sex = 2;
    };

    explicit TContactStore(TAccountStore& accounts);

    // Null when the login has no account.
    std::optional<Profile> FindProfile(const QString& login) const;
    void SetNameAndWatchword(const QString& login, const QString& name, const QString& watchword);
    void SetHeadImage(const QString& login, const QString& hash, uint8_t type);
    void SetCapabilities(const QString& login, bool camera, bool microphone);
    // lines: the 17 lines of 0x2B (validation type and sex among them).
    void SetExProfile(const QString& login, uint32_t version, uint8_t secret, const QStringList& lines);
    void SetValidateType(const QString& login, const QString& type);

    QString Remark(const QString& owner, const QString& login) const;
    void SetRemark(const QString& owner, const QString& login, const QString& text);

    // Friends and groups of owner.
    std::optional<QString> FriendGroup(const QString& owner, const QString& login) const;
    void AddFriend(const QString& owner, const QString& login, const QString& groupID);
    bool RemoveFriend(const QString& owner, const QString& login);
    bool MoveFriend(const QString& owner, const QString& login, const QString& groupID);
    QString AddGroup(const QString& owner, const QString& name);  // the new group's id
    bool RenameGroup(const QString& owner, const QString& id, const QString& name);
    bool DeleteGroup(const QString& owner, const QString& id);
    bool IsBlocked(const QString& owner, const QString& login) const;
    void Block(const QString& owner, const QString& login);
    bool Unblock(const QString& owner, const QString& login);

    // Friend requests waiting for target's answer.
    void AddRequest(const QString& target, const Request& request);
    std::optional<Request> TakeRequest(const QString& target, const QString& requester);
    std::vector<Request> Requests(const QString& target) const;

    // Accounts matching a search by login (type 1) or display name (type 2);
    // partial matches contain the key; sex 2 takes any.
    std::vector<Hit> Search(uint8_t type, const QString& key, bool partial, uint8_t sex) const;

    void Follow(const QString& follower, const QString& login);
    bool Unfollow(const QString& follower, const QString& login);
    QStringList Followers(const QString& login) const;
    QStringList Followed(const QString& follower) const;

    void AddWebTab(const WebTab& tab);
    std::vector<WebTab> WebTabs() const;

    // target empty: every user, at each session start; else once for target.
    void AddSystemMessage(const QString& target, const SystemMessage& message);
    // The messages due for login; the ones for it alone are marked delivered.
    std::vector<SystemMessage> TakeSystemMessages(const QString& login);
    void SetAdvertisement(const Advertisement& ad);
    std::optional<Advertisement> FindAdvertisement() const;
    // Every stored address (system messages, advertisement, web tabs) that
    // starts with from starts with to instead.
    void RebaseAddresses(const QString& from, const QString& to);

    bool ChangePassword(const QString& login, const QString& oldDigest, const QString& newPassword);

private:
    void EnsureProfile(const QString& login) const;
    TAccountStore& fAccounts;
};
