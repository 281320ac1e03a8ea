/*
 * Holds the parts the contact views share: a delayed hover hint driven by one single-shot timer,
 * state ranks, per-area flags and icons, and recolouring of every colour and picture to a main
 * colour. ChangeColor recolours everything, lets the subclass recolour its own pictures, then
 * makes the picture scroll bar take the new pictures and repaints.
 */
#include "ui/contacts/QuorvixContactViewBase.h"
#include "ui/contacts/PictureScrollBar.h"
#include "platform/graphics/BitmapHelpers.h"
#include "platform/graphics/ColorizedPictures.h"
#include <QToolTip>

TQuorvixContactViewBase::TQuorvixContactViewBase(QWidget* parent) : QWidget(parent)
{
    // The hint appears 600 ms after the pointer settles on a row.
    HoverTimer.setInterval(600);
    HoverTimer.setSingleShot(true);
    connect(&HoverTimer, &QTimer::timeout, this, [this] { ShowPendingHint(); });
}

TQuorvixContactViewBase::~TQuorvixContactViewBase() = default;

int TQuorvixContactViewBase::GetStateRank(TQuorvixLoginState state)
{
    // A higher rank means more reachable: online 3, leave 2, offline and hidden 1, any other state
    // 0.
    switch (state) {
    case stOnline: return 3;
    case stLeave: return 2;
    case stOffline:
    case stHidden: return 1;
    }
    return 0;
}

std::array<bool, caAreaCount> TQuorvixContactViewBase::ShowFlags() const
{
    std::array<bool, caAreaCount> show{};
    show[caHeadImage] = ShowHeadImageButton;
    show[caCamera] = ShowCameraButton;
    show[caTelephone] = ShowTelButton;
    show[caMobilePhone] = ShowMobileButton;
    show[caEmail] = ShowEmailButton;
    show[caSMS] = ShowSMSButton;
    return show;
}

const QImage& TQuorvixContactViewBase::AreaIcon(TContactArea area) const
{
    switch (area) {
    case caCamera: return CameraIcon;
    case caTelephone: return TelephoneIcon;
    case caMobilePhone: return MobilePhoneIcon;
    case caEmail: return EmailIcon;
    // Any other area, the head image included, gets the SMS icon.
    default: return SMSIcon;
    }
}

void TQuorvixContactViewBase::ChangeColor(TColor color)
{
    for (TColor* c : {&FrameFlatColor, &FrameLightColor, &FrameDarkColor, &HeadImageBorderColor,
                      &HeadImageBackColor, &SelectedItemBorderColor, &SelectedItemBorderInnerColor,
                      &SelectedItemBackColor})
        *c = ColorizeColor(*c, color);
    RecolorPicture(SelectedItemBackgroud, color);
    // Every scroll picture is recoloured in all three states, so the hover and pressed looks match
    // the new colour too.
    for (int part = 0; part < spPartCount; ++part)
        for (int state = 0; state < 3; ++state)
            RecolorPicture(ScrollPictures.Get(TScrollPart(part), TScrollPictureState(state)), color,
                           part == spUpArrow || part == spDownArrow);  // the arrows are drawn transparent
    // The scroll bar takes the pictures again only after all of them are recoloured.
    ChangeOwnPictures(color);
    PictureScrollBar()->RetakePictures();
    RepaintInner();
}

void TQuorvixContactViewBase::RecolorPicture(QImage& picture, TColor color, bool keyed)
{
    // With shared pictures the colouring goes through them; otherwise each picture is coloured in
    // place.
    if (SharedPictures)
        keyed ? SharedPictures->ColorizeKeyed(picture, color) : SharedPictures->Colorize(picture, color);
    else if (keyed)
        ColorizeKeyedPicture(picture, color);
    else
        ColorizeImage(&picture, color);
}

void TQuorvixContactViewBase::StartHoverHint(int index)
{
    HoverIndex = index;
    // When a hint is already shown, moving to another row switches at once instead of waiting
    // again.
    if (!m_hintText.isEmpty())
        ShowPendingHint();
    else
        HoverTimer.start();
}

void TQuorvixContactViewBase::ShowHintText(const QString& text, const QPoint& globalPos)
{
    // With hints off or a blank text nothing is shown, and m_hintText keeps its old value.
    if (!ShowHint || text.trimmed().isEmpty())
        return;
    m_hintText = text;
    QToolTip::showText(globalPos, text, this);
}

void TQuorvixContactViewBase::HideHoverHint()
{
    HoverIndex = -1;
    HoverTimer.stop();
    // The tooltip is hidden only when this view showed one.
    if (!m_hintText.isEmpty())
        QToolTip::hideText();
    m_hintText.clear();
}

QString ContactCaptionHint(const QString& loginName, TQuorvixLoginState state, const QString& leaveMessage,
                           const QString& displayName, const QString& watchword)
{
    // Each state shows its own name; a hidden contact is not shown as offline.
    static const char* const names[] = {"离线", "在线", "离开", "隐身"};
    // The state name is looked up by the state's numeric value. Leave shows the leave message
    // instead, and values of 4 and above add nothing.
    QString text = loginName;
    if (state == stLeave)
        text += QStringLiteral("（") + leaveMessage + QStringLiteral("）");
    else if (int(state) < 4)
        text += QStringLiteral("（") + QString::fromUtf8(names[int(state)]) + QStringLiteral("）");
    if (!displayName.trimmed().isEmpty())
        text += QStringLiteral("\r\n") + displayName;
    if (!watchword.trimmed().isEmpty())
        text += QStringLiteral("\r\n") + watchword;
    return text;
}
