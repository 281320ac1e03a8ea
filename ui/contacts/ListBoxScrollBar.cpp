/*
 * Adapts a TNoScrollListBox to the picture scroll bar. Content height and scroll position are
 * derived from the row count, the row height and the top index. Every step or drag moves the list
 * box's top index in whole rows.
 */
#include "ui/contacts/ListBoxScrollBar.h"
#include "ui/contacts/NoScrollListBox.h"

TListBoxScrollBar::TListBoxScrollBar(QWidget* view, const TScrollBarPictures* pictures, TNoScrollListBox* listBox)
    : TPictureScrollBar(view, pictures, 50), m_listBox(listBox)
{
}

int TListBoxScrollBar::ContentHeight() const
{
    // For example, 40 rows of 27 pixels give 1080 pixels of content.
    return m_listBox->Count() * m_listBox->ItemHeight();
}

int TListBoxScrollBar::ItemHeight() const
{
    return m_listBox->ItemHeight();
}

int TListBoxScrollBar::Scrolled() const
{
    return m_listBox->TopIndex() * m_listBox->ItemHeight();
}

void TListBoxScrollBar::PlaceInner(int width)
{
    m_listBox->setGeometry(0, 0, width, View()->height());
}

bool TListBoxScrollBar::LineStep(int direction)
{
    m_listBox->SetTopIndex(m_listBox->TopIndex() + direction);
    return true;
}

bool TListBoxScrollBar::PageStep(int direction)
{
    // A page step moves the top index by one screen of rows in the given direction.
    m_listBox->SetTopIndex(m_listBox->TopIndex() + direction * m_listBox->VisibleRows());
    return true;
}

void TListBoxScrollBar::DragBy(int pixels)
{
    // Whole rows: a remainder over half a row rounds away from zero.
    const int h = m_listBox->ItemHeight();
    // With 20-pixel rows a drag of 55 leaves a remainder of 15, which is over half a row, so it
    // becomes 60, or 3 rows; a drag of 45 becomes 40, or 2 rows.
    const int r = pixels % h;
    if (r != 0 && r > h / 2)
        pixels += h - r;
    else
        pixels -= r;
    int top = m_listBox->TopIndex() + pixels / h;
    // Kept within 0..Count-1, which is 0 on an empty list.
    top = std::clamp(top, 0, std::max(0, m_listBox->Count() - 1));
    m_listBox->SetTopIndex(top);
    RelayoutDuringDrag();
}
