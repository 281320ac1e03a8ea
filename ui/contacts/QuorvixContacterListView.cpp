/*
 * Owns an inner list box, a picture scroll bar and the Items adapter. The list box passes its
 * mouse events in through the List* methods, in its own coordinates. Moving the mouse hit-tests
 * the row layout to track one hot row and area, fires caption enter and leave events, and starts
 * the base's hover timer. ShowPendingHint later checks that the same row is still under the mouse.
 * On release, the hot area chooses between the icon-button event and the row click. Bulk updates
 * leave sorting and painting to the outermost EndUpdate.
 */
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/ListBoxScrollBar.h"
#include "ui/contacts/NoScrollListBox.h"

TQuorvixContacterListView::TQuorvixContacterListView(QWidget* parent)
    : TQuorvixContactViewBase(parent), m_items(this)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The list box is made before the scroll bar, which is handed it. SetStyle comes last because
    // it uses both.
    m_listBox = new TNoScrollListBox(this);
    m_scrollBar = new TListBoxScrollBar(this, &ScrollPictures, m_listBox);
    resize(200, 300);
    SetStyle(lsMiddleHeadImage);
}

void TQuorvixContacterListView::EndUpdate()
{
    // An EndUpdate at depth 0 is ignored, and the inner calls of nested pairs only count down;
    // only the call that brings the depth to zero sorts and paints.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    if (AdjustPosition) {
        // One sort replaces the per-row placement skipped during the update; the second callback
        // tells the list box which rows were already placed.
        m_listBox->SortRows(
            [this](const TQuorvixContacterListItem* a, const TQuorvixContacterListItem* b) {
                return Order().Less(a->SortKey(), b->SortKey());
            },
            [](const TQuorvixContacterListItem* item) { return item->Placed; });
        // From here on every row is placed, so later name or state changes take the one-row
        // binary-search path.
        for (int i = 0; i < m_listBox->Count(); ++i)
            m_listBox->Row(i)->Placed = true;
    }
    m_scrollBar->UpdateScrollBar();
    m_listBox->update();
}

TQuorvixContacterListView::~TQuorvixContacterListView()
{
    // Rows leave the online count and stop their flashes before the list box goes.
    m_items.Clear();
}

TPictureScrollBar* TQuorvixContacterListView::PictureScrollBar() const
{
    return m_scrollBar;
}

void TQuorvixContacterListView::RepaintInner()
{
    m_listBox->update();
}

void TQuorvixContacterListView::resizeEvent(QResizeEvent*)
{
    m_scrollBar->UpdateScrollBar();
}

void TQuorvixContacterListView::SetStyle(TQuorvixContacterListItemStyle style)
{
    m_style = style;
    // The row height follows the style; RefreshItems then resizes the scroll bar range and
    // repaints.
    m_listBox->SetItemHeight(ContactRowHeight(style));
    RefreshItems();
}

void TQuorvixContacterListView::SetCaptionStyle(TQuorvixContacterListItemCaptionStyle style)
{
    m_captionStyle = style;
    RefreshItems();
}

void TQuorvixContacterListView::RefreshItems()
{
    m_scrollBar->UpdateScrollBar();
    m_listBox->update();
}

int TQuorvixContacterListView::GetTopIndex() const
{
    return m_listBox->TopIndex();
}

void TQuorvixContacterListView::SetTopIndex(int index)
{
    m_listBox->SetTopIndex(index);
    m_scrollBar->UpdateScrollBar();
}

int TQuorvixContacterListView::GetSelCount() const
{
    return m_listBox->SelCount();
}

void TQuorvixContacterListView::ForgetItem(TQuorvixContacterListItem* item)
{
    // The hover state must not keep a pointer to a row that is being destroyed.
    if (m_hotItem == item) {
        m_hotItem = nullptr;
        HideHoverHint();
    }
}

TQuorvixContacterListItem* TQuorvixContacterListView::RowAt(const QPoint& p) const
{
    const int index = m_listBox->RowAt(p);
    return index < 0 ? nullptr : m_listBox->Row(index);
}

TQuorvixContacterListItemIconButtonType TQuorvixContacterListView::ButtonType(TContactHotArea area)
{
    switch (area) {
    case TContactHotArea::Camera: return ltCamera;
    case TContactHotArea::Telephone: return ltTel;
    case TContactHotArea::MobilePhone: return ltMobile;
    case TContactHotArea::Email: return ltEmail;
    case TContactHotArea::SMS: return ltSMS;
    default: return ltHeadImage;
    }
}

void TQuorvixContacterListView::SetHot(TQuorvixContacterListItem* item, TContactHotArea area)
{
    // Setting the same area again neither repaints nor changes m_hotItem.
    if (item->HotArea == area)
        return;
    if (IsButtonArea(item->HotArea) || IsButtonArea(area))
        item->Repaint();  // the raised border comes or goes with the paint
    item->HotArea = area;
    // None releases m_hotItem only when it is this row; any other area makes this row the hot one.
    // Example: with row A hot, SetHot(B, None) leaves A hot.
    m_hotItem = area == TContactHotArea::None ? (m_hotItem == item ? nullptr : m_hotItem) : item;
}

void TQuorvixContacterListView::ListMouseMove(const QPoint& p)
{
    m_lastMouse = p;
    TQuorvixContacterListItem* row = RowAt(p);
    // The row under the mouse changed: the old hot row is cleared first, and the leave event fires
    // only if its caption was hot.
    if (m_hotItem && m_hotItem != row) {
        TQuorvixContacterListItem* old = m_hotItem;
        const bool captionWasHot = old->HotArea == TContactHotArea::Caption;
        SetHot(old, TContactHotArea::None);
        if (captionWasHot && OnItemMouseLeave)
            OnItemMouseLeave(old);
    }
    if (!row) {
        HideHoverHint();
        return;
    }
    const TContactHotArea old = row->HotArea;
    // The row is hit-tested against its layout at its current place, so the buttons shown depend
    // on style, state and the Show flags.
    const TContactHotArea now = row->Layout().HitTest(p);
    if (now == old)
        return;
    // Leaving an area or the caption hides the hint; entering one starts it.
    if (old != TContactHotArea::None)
        HideHoverHint();
    SetHot(row, now);
    if (now == TContactHotArea::Caption && OnItemMouseEnter)
        OnItemMouseEnter(row);
    // The hint is keyed by the row index; ShowPendingHint compares it with HoverIndex when the
    // timer fires.
    if (now != TContactHotArea::None)
        StartHoverHint(row->ItemIndex());
}

void TQuorvixContacterListView::ListMouseLeave()
{
    HideHoverHint();
    // Buttons lose their border; a hot caption stays hot and fires nothing.
    if (m_hotItem && IsButtonArea(m_hotItem->HotArea))
        SetHot(m_hotItem, TContactHotArea::None);
}

void TQuorvixContacterListView::ListMouseDown(const QPoint& p, Qt::MouseButton button,
                                              Qt::KeyboardModifiers modifiers)
{
    // Any press hides the hint.
    HideHoverHint();
    if (button == Qt::LeftButton)
        m_listBox->LeftButtonDown = true;
    TQuorvixContacterListItem* row = RowAt(p);
    if (!row) {
        // Right or middle clicks on empty space clear the selection; a left click there changes
        // nothing.
        if (button == Qt::RightButton || button == Qt::MiddleButton)
            m_listBox->ClearSelection();
        return;
    }
    if (button == Qt::LeftButton) {
        const TContactHotArea area = row->Layout().HitTest(p);
        if (IsButtonArea(area)) {
            // A press on a button makes it hot even if no mouse move marked it before.
            SetHot(row, area);
            row->Repaint();  // pressed look
        }
        m_listBox->SelectWithMouse(row->ItemIndex(), modifiers);
    } else if (!row->GetSelected()) {
        // The pop-up menu acts on the row under the mouse.
        m_listBox->ClearSelection();
        m_listBox->SelectWithMouse(row->ItemIndex(), Qt::NoModifier);
    }
}

void TQuorvixContacterListView::ListMouseUp(const QPoint& p, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // An event fires only if the press also started in this list box, because ListMouseDown sets
    // LeftButtonDown; a release alone only repaints the button.
    const bool wasDown = m_listBox->LeftButtonDown;
    m_listBox->LeftButtonDown = false;
    TQuorvixContacterListItem* row = RowAt(p);
    if (!row)
        return;
    if (IsButtonArea(row->HotArea))
        row->Repaint();  // back to raised
    if (!wasDown)
        return;
    // A left click: the hot area decides which event.
    if (IsButtonArea(row->HotArea)) {
        if (OnItemIconButtonClick)
            OnItemIconButtonClick(this, row, ButtonType(row->HotArea));
    } else if (OnItemClick) {
        OnItemClick(row);
    }
}

void TQuorvixContacterListView::ListDoubleClick(const QPoint& p)
{
    TQuorvixContacterListItem* row = RowAt(p);
    if (!row)
        return;
    if (IsButtonArea(row->HotArea)) {
        if (OnItemIconButtonDblClick)
            OnItemIconButtonDblClick(this, row, ButtonType(row->HotArea));
        return;
    }
    // Double-clicking the row body stops the head picture flashing before the event fires.
    row->StopFlashImage();
    if (OnItemDoubleClick)
        OnItemDoubleClick(row);
}

void TQuorvixContacterListView::ShowPendingHint()
{
    TQuorvixContacterListItem* row = RowAt(m_lastMouse);
    if (!row || row->ItemIndex() != HoverIndex)
        return;
    QString text;
    if (row->HotArea == TContactHotArea::Caption)
        text = ContactCaptionHint(row->LoginName, row->LoginState(), row->LeaveMessage, row->DisplayName(),
                                  row->Watchword());
    else if (IsButtonArea(row->HotArea))
        text = row->AreaHint(TContactArea(int(row->HotArea) - 1));
    const QRect r = m_listBox->ItemRect(row->ItemIndex());
    const QPoint origin = m_listBox->mapToGlobal(QPoint(0, 0));
    // The hint sits 20 pixels right of the cursor and 10 pixels below the bottom of the row, in
    // global coordinates.
    ShowHintText(text, QPoint(m_listBox->mapToGlobal(m_lastMouse).x() + 20,
                              origin.y() + r.top() + m_listBox->ItemHeight() + 10));
}
