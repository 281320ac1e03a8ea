/*
 * Each row holds a contact's login state and display name together with a sort key built from
 * them. Changing either rebuilds the key, moves the row to its ordered place in the view's list
 * box and repaints it. A state change also keeps the view's online count and fires its online or
 * offline event, and it may start a caption flash whose callback recolours the caption. While the
 * view is in a bulk update, placing and painting are skipped and EndUpdate does them for every
 * row.
 */
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/ContactPainter.h"
#include "ui/contacts/NoScrollListBox.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixFlashCaption.h"
#include "ui/contacts/QuorvixFlashImage.h"

TQuorvixContacterListItem::TQuorvixContacterListItem(TQuorvixContacterListView* view, const QString& loginName)
    : ListView(view), LoginName(loginName)
{
    // The key exists from construction on, so a new row can be compared before any name or state
    // is set.
    UpdateKey();
}

// The flash timers die with the row: nothing to wait for.
TQuorvixContacterListItem::~TQuorvixContacterListItem() = default;

void TQuorvixContacterListItem::UpdateKey()
{
    // The key joins the state rank, the trimmed display name and the login; TContactOrder alone
    // decides how the three weigh against each other.
    m_key = TContactOrder::MakeKey(TQuorvixContactViewBase::GetStateRank(m_state), m_displayName, LoginName);
}

void TQuorvixContacterListItem::SetDisplayName(const QString& text)
{
    const QString trimmed = text.trimmed();
    // An unplaced row goes through placement even when the name is unchanged, so the first
    // SetDisplayName on a new row always puts it in order.
    if (trimmed == m_displayName && Placed)
        return;
    m_displayName = trimmed;
    UpdateKey();
    AdjustItemPosition();
    Repaint();
}

void TQuorvixContacterListItem::SetWatchword(const QString& text)
{
    m_watchword = text.trimmed();
}

void TQuorvixContacterListItem::SetLoginState(TQuorvixLoginState state)
{
    const TQuorvixLoginState old = m_state;
    // Same rule as for the name: an unplaced row is always placed, even when its state is
    // unchanged.
    if (state == old && Placed)
        return;
    m_state = state;
    UpdateKey();
    TQuorvixContacterListView* view = ListView;
    // Only a crossing between online and not online moves OnlineNumeric and fires an event; a
    // change between two states that IsOnline treats alike touches neither.
    const bool wasOnline = TContactPainter::IsOnline(old), isOnline = TContactPainter::IsOnline(state);
    if (isOnline && !wasOnline) {
        ++view->OnlineNumeric;
        if (view->OnItemOnline)
            view->OnItemOnline(this);
    } else if (!isOnline && wasOnline) {
        --view->OnlineNumeric;
        if (view->OnItemOffline)
            view->OnItemOffline(this);
    }
    // The caption flash belongs to stOnline only, so it stops on any other state, including one
    // that IsOnline may still count as online.
    if (state != stOnline && m_captionFlash)
        m_captionFlash->Terminate();
    AdjustItemPosition();
    Repaint();
    // The flash object is made once and restarted on later logins; its callback stores the flash
    // colour in CaptionColor and repaints the row.
    if (state == stOnline && view->FlashCaptionOnOnline) {
        if (!m_captionFlash)
            m_captionFlash = std::make_unique<TQuorvixFlashCaption>([this](TColor c) {
                CaptionColor = c;
                Repaint();
            });
        m_captionFlash->Start();
        if (view->OnItemFlashCaption)
            view->OnItemFlashCaption(this);
    }
}

void TQuorvixContacterListItem::AdjustItemPosition()
{
    // Placement waits while AdjustPosition is off, while the row has no index yet, and during a
    // bulk update; in that last case Placed stays false, so EndUpdate knows to sort the row.
    if (!ListView->AdjustPosition || m_index < 0 || ListView->Updating())
        return;
    Placed = true;
    TNoScrollListBox* box = ListView->ListBox();
    const int own = ItemIndex();
    // Binary search over the other rows, which stay in order.
    const int pos = ListView->Order().UpperBound(m_key, 0, box->Count() - 1, [&](int j) -> const TContactSortKey& {
        return box->Row(j < own ? j : j + 1)->m_key;
    });
    box->MoveRow(own, pos);
}

void TQuorvixContacterListItem::SetSelected(bool value)
{
    // Setting the same value repaints nothing and fires no event.
    if (value == m_selected)
        return;
    m_selected = value;
    Repaint();
    if (ListView->OnSelectItemChanged)
        ListView->OnSelectItemChanged(this);
}

int TQuorvixContacterListItem::ItemIndex() const
{
    return ListView->ListBox()->RowIndex(this);
}

void TQuorvixContacterListItem::MoveToTop()
{
    ListView->ListBox()->MoveRow(ItemIndex(), 0);
    Repaint();
}

void TQuorvixContacterListItem::Repaint()
{
    if (ListView->Updating())
        return;  // EndUpdate paints the whole list
    ListView->ListBox()->RepaintRow(ItemIndex());
}

void TQuorvixContacterListItem::StartFlashImage(std::uint8_t mode)
{
    // The mode is replaced even while a flash runs, and Start is called again on the existing
    // flash object.
    FlashMode = mode;
    if (!m_imageFlash)
        m_imageFlash = std::make_unique<TQuorvixFlashImage>([this](int step) {
            FlashStep = step;
            Repaint();
        });
    m_imageFlash->Start();
}

void TQuorvixContacterListItem::StopFlashImage()
{
    if (m_imageFlash)
        m_imageFlash->Terminate();
}

bool TQuorvixContacterListItem::CaptionFlashing() const
{
    return m_captionFlash && m_captionFlash->IsRunning();
}

bool TQuorvixContacterListItem::ImageFlashing() const
{
    return m_imageFlash && m_imageFlash->IsRunning();
}

TContactRowLayout TQuorvixContacterListItem::Layout() const
{
    TContactRowInput in;
    in.Style = ListView->Style();
    in.Row = ListView->ListBox()->ItemRect(ItemIndex());
    // The camera button is offered only while the contact is online, whatever HasCamera says.
    in.Has[caCamera] = HasCamera && TContactPainter::IsOnline(m_state);
    in.Has[caTelephone] = HasTelephone;
    in.Has[caMobilePhone] = HasMobilePhone;
    in.Has[caEmail] = HasEmail;
    in.Has[caSMS] = HasSMS;
    in.Show = ListView->ShowFlags();
    return LayoutContactRow(in);
}

const QString& TQuorvixContacterListItem::AreaHint(TContactArea area) const
{
    const QString* hints[] = {&HeadImageHint, &CameraHint, &TelephoneHint, &MobilePhoneHint, &EmailHint, &SMSHint};
    // The area indexes this array directly, so the order of the hints must match the order of the
    // TContactArea values.
    return *hints[area];
}
