#pragma once
// An employee of the organisation tree: a contact under its department.
#include "engine/model/QuorvixLoginState.h"
#include "ui/contacts/ContactOrder.h"
#include "ui/contacts/ContacterListTypes.h"
#include "platform/graphics/ColorChange.h"
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

class TQuorvixContacterTreeView;
class TQuorvixFlashCaption;
class TQuorvixFlashImage;
class TQuorvixUser;
struct TQuorvixTreeNode;

class TQuorvixEmployee {
public:
    explicit TQuorvixEmployee(const QString& loginName);
    ~TQuorvixEmployee();

    TQuorvixContacterTreeView* TreeView = nullptr;
    QString LoginName;
    QString BranchID;
    QString DisplayName, Watchword;
    QString LeaveMessage;
    QImage HeadImagePicture;
    TQuorvixTreeNode* Node = nullptr;  // owned by the tree, removed with the employee
    bool Placed = false;
    TColor CaptionColor = clWhite;
    int FlashStep = 0;
    std::uint8_t FlashMode = 0;
    bool HasCamera = false, HasTelephone = false, HasMobilePhone = false, HasEmail = false, HasSMS = false;
    TContactHotArea HotArea = TContactHotArea::None;
    QString HeadImageHint, CameraHint, TelephoneHint, MobilePhoneHint, EmailHint, SMSHint;
    std::shared_ptr<TQuorvixUser> User;  // the engine's record of the contact

    TQuorvixLoginState LoginState() const { return m_state; }
    void SetLoginState(TQuorvixLoginState state);
    void Reposition();
    // The same without redrawing: for a run of moves that the caller redraws once.
    void RepositionUnlocked();
    void StartFlashImage(std::uint8_t mode);
    void StopFlashImage();
    bool CaptionFlashing() const;
    bool ImageFlashing() const;
    void StopFlashes();
    // Made again only when the display name or login has been replaced since;
    // a state change just updates the rank.
    const TContactSortKey& SortKey() const;
    const QString& AreaHint(int area) const;

private:
    friend class TQuorvixContacterTreeView;
    TQuorvixLoginState m_state = stOffline;
    mutable bool m_keyMade = false;
    mutable TContactSortKey m_key;
    std::unique_ptr<TQuorvixFlashCaption> m_captionFlash;
    std::unique_ptr<TQuorvixFlashImage> m_imageFlash;
};
