#pragma once
// What the contact list view and the organisation tree view share: their
// colours, pictures, icons and button switches, the contact order, the hover
// hint and the colour change.
#include "engine/model/QuorvixLoginState.h"
#include "ui/contacts/ContactOrder.h"
#include "ui/contacts/ContactRowLayout.h"
#include "ui/contacts/ContacterListTypes.h"
#include "ui/contacts/ScrollBarPictures.h"
#include "ui/graphics/QuorvixUIColor.h"
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

class TColorizedPictures;
class TPictureScrollBar;

class TQuorvixContactViewBase : public QWidget, public IQuorvixUIColor {
    Q_OBJECT
public:
    explicit TQuorvixContactViewBase(QWidget* parent);
    ~TQuorvixContactViewBase() override;

    TColor SelectedItemBorderColor = 0;
    TColor SelectedItemBorderInnerColor = 0;
    TColor SelectedItemBackColor = 0;
    TColor HeadImageBorderColor = 0;
    TColor HeadImageBackColor = 0;
    TColor FrameFlatColor = 0xFFFFFF;
    TColor FrameLightColor = 0xC0C0C0;
    TColor FrameDarkColor = SystemColor(COLOR_3DDKSHADOW);

    QImage SelectedItemBackgroud;
    QImage LeavePicture, BusyPicture;
    QImage CameraIcon, TelephoneIcon, MobilePhoneIcon, EmailIcon, SMSIcon;
    TScrollBarPictures ScrollPictures;

    bool ShowHeadImageButton = true, ShowTelButton = true, ShowMobileButton = true;
    bool ShowCameraButton = true, ShowEmailButton = true, ShowSMSButton = true;
    bool FlashCaptionOnOnline = false;
    bool ShowHint = true;

    std::array<bool, caAreaCount> ShowFlags() const;
    const QImage& AreaIcon(TContactArea area) const;
    const TContactOrder& Order() const { return m_order; }

    // Recolours the colours, the selected background and the scroll pictures.
    void ChangeColor(TColor color) override;
    // Results of recolouring shared with other views dressed from the same
    // pictures; null recolours every picture here.
    std::shared_ptr<TColorizedPictures> SharedPictures;

    // Hover hint: the text shown last (empty while hidden) and the row it is for.
    QString CurrentHint() const { return m_hintText; }
    int HoverIndex = -1;
    QTimer HoverTimer;

    static int GetStateRank(TQuorvixLoginState state);

protected:
    virtual TPictureScrollBar* PictureScrollBar() const = 0;
    // Picture-level additions of the derived view to the colour change.
    virtual void ChangeOwnPictures(TColor color) { Q_UNUSED(color); }
    // Recolours one picture, through SharedPictures when there are any;
    // keyed for a picture drawn transparent.
    void RecolorPicture(QImage& picture, TColor color, bool keyed = false);
    virtual void RepaintInner() = 0;
    // The hover timer fired: show the hint of the row under the cursor when it is HoverIndex.
    virtual void ShowPendingHint() = 0;

    void StartHoverHint(int index);
    void ShowHintText(const QString& text, const QPoint& globalPos);
    void HideHoverHint();

private:
    TContactOrder m_order;
    QString m_hintText;
};

// Hint of a contact's caption: login with the state in full-width
// parentheses, then the display name and the signature on their own lines.
QString ContactCaptionHint(const QString& loginName, TQuorvixLoginState state, const QString& leaveMessage,
                           const QString& displayName, const QString& watchword);
