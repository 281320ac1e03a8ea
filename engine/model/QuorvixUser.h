#pragma once
// What the engine knows about one user (a contact or the user itself). Kept in
// the engine's keyed lists and handed to views as shared records.
#include <QString>
#include <cstdint>
#include <memory>

class TQuorvixClient;
class TQuorvixPtoPBox;
class TClientSettings;

class TQuorvixUser {
public:
    // settings supplies ShowRemark and the current user's HeadImages folder;
    // the record holds it weakly, so a record kept by a view outlives the engine safely.
    TQuorvixUser(const QString& ALoginName, TQuorvixClient* AClient = nullptr,
                 std::weak_ptr<const TClientSettings> settings = {});

    std::uint8_t Sex = 2;  // 0 male, 1 female, 2 not disclosed
    QString LoginName;
    QString DisplayName;
    QString Watchword;
    QString Remark;
    QString RemarkTel;
    QString RemarkMobile;
    std::uint8_t State = 0;  // TQuorvixLoginState
    QString LeaveMessage;
    std::uint8_t HeadImageFileType = 255;  // 0 JPG, 1 GIF, 2 BMP, 255 none
    QString HeadImageHashValue;            // lower-case hex MD5 of the head image file
    bool HasCamera = false;
    bool HasMicrophone = false;
    QString BranchID;
    QString TrueName, Company, Branch, Duty, Calling, Country, Province, City, Tel, Mobile,
        Email, Post, Address, URL, Intro;
    std::uint8_t Secret = 0;
    std::uint32_t Version = 0;
    bool ExInformationLoaded = false;
    QString RegisterDate, LastLoginDate, LoginIP, OnlineTime, MemberType;
    QString GroupID;
    QString ValidateType;  // "0" anyone, "1" after confirmation, "2" nobody
    TQuorvixClient* Client = nullptr;  // the owning engine, not owned
    // The contact's peer-to-peer channel, created on first use by the channel
    // code and shared with its registry.
    std::shared_ptr<TQuorvixPtoPBox> PtoPBox;
    // The channel, created (as initiator) on first use; null for a record
    // without an engine.
    std::shared_ptr<TQuorvixPtoPBox> GetPtoPBox();

    // Remark when it is set and the ShowRemark setting is on, else DisplayName.
    QString GetShowName() const { return ShowName(); }
    // The same without a copy, for passes over every contact.
    const QString& ShowName() const;
    // HeadImages folder + hash + ".JPG"; a file there whose MD5 does not match
    // the hash is deleted, so callers testing for the file see it as missing.
    QString GetHeadImageFileName() const;
    void SetCardInformation(const QString& ATrueName, const QString& ACompany, const QString& ABranch,
                            const QString& ADuty, const QString& ATel, const QString& AMobile,
                            const QString& AEmail);

    std::shared_ptr<const TClientSettings> Settings() const { return fSettings.lock(); }

private:
    std::weak_ptr<const TClientSettings> fSettings;
};
