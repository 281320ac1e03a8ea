#pragma once
// One row of the contact list view: a contact with its names, state, head
// picture, icon buttons and hints. Created only by the view's Items adapter.
#include "engine/model/QuorvixLoginState.h"
#include "ui/contacts/ContactOrder.h"
#include "ui/contacts/ContactRowLayout.h"
#include "platform/graphics/ColorChange.h"
#include <QImage>
#include <QString>
#include <memory>

class TQuorvixContacterListView;
class TQuorvixFlashCaption;
class TQuorvixFlashImage;

class TQuorvixContacterListItem {
public:
    TQuorvixContacterListItem(TQuorvixContacterListView* view, const QString& loginName);
    ~TQuorvixContacterListItem();
    TQuorvixContacterListItem(const TQuorvixContacterListItem&) = delete;
    TQuorvixContacterListItem& operator=(const TQuorvixContacterListItem&) = delete;

    TQuorvixContacterListView* const ListView;
    const QString LoginName;
    bool Placed = false;
    TColor CaptionColor = clWhite;  // clWhite: the default colours apply
    int FlashStep = 0;
    std::uint8_t FlashMode = 0;
    QString LeaveMessage;
    QImage HeadImagePicture;
    bool HasCamera = false, HasTelephone = false, HasMobilePhone = false, HasEmail = false, HasSMS = false;
    QString HeadImageHint, CameraHint, TelephoneHint, MobilePhoneHint, EmailHint, SMSHint;
    bool IsTeamManeger = false;
    TContactHotArea HotArea = TContactHotArea::None;  // the one area under the mouse
    std::shared_ptr<void> Data;                       // the owner's record

    const QString& DisplayName() const { return m_displayName; }
    void SetDisplayName(const QString& text);
    const QString& Watchword() const { return m_watchword; }
    void SetWatchword(const QString& text);
    TQuorvixLoginState LoginState() const { return m_state; }
    void SetLoginState(TQuorvixLoginState state);

    bool GetSelected() const { return m_selected; }
    void SetSelected(bool value);
    int ItemIndex() const;

    void MoveToTop();
    void Repaint();
    void StartFlashImage(std::uint8_t mode);
    void StopFlashImage();
    bool CaptionFlashing() const;
    bool ImageFlashing() const;

    const TContactSortKey& SortKey() const { return m_key; }
    // Geometry of the row at its current place, in list box coordinates.
    TContactRowLayout Layout() const;
    const QString& AreaHint(TContactArea area) const;

private:
    friend class TNoScrollListBox;
    void UpdateKey();
    void AdjustItemPosition();

    QString m_displayName, m_watchword;
    TQuorvixLoginState m_state = stOffline;
    TContactSortKey m_key;
    int m_index = -1;
    QString m_foldedLogin;  // the list box's index key, folded once
    bool m_selected = false;
    std::unique_ptr<TQuorvixFlashCaption> m_captionFlash;
    std::unique_ptr<TQuorvixFlashImage> m_imageFlash;
};
