/*
 * Wraps the view's list box so rows are reached by index or looked up by login. Add skips a login
 * that is already listed. Every removal goes through Dispose, so the online count and the view's
 * hot row stay right. The scroll bar is refreshed after each change unless the view is in a bulk
 * update; in that case EndUpdate refreshes it.
 */
#include "ui/contacts/QuorvixContacterListItems.h"
#include "ui/contacts/ContactPainter.h"
#include "ui/contacts/ListBoxScrollBar.h"
#include "ui/contacts/NoScrollListBox.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include <stdexcept>

int TQuorvixContacterListItems::Count() const
{
    return m_view->ListBox()->Count();
}

QString TQuorvixContacterListItems::Get(int index) const
{
    return GetObject(index)->LoginName;
}

TQuorvixContacterListItem* TQuorvixContacterListItems::GetObject(int index) const
{
    // Any index outside 0 to Count() − 1 throws std::out_of_range instead of reaching the list
    // box.
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds");
    return m_view->ListBox()->Row(index);
}

int TQuorvixContacterListItems::Add(const QString& loginName)
{
    const int existing = IndexOf(loginName);
    if (existing >= 0)
        return existing;
    // A new row starts in stOffline, so adding a row leaves OnlineNumeric unchanged.
    const int index = m_view->ListBox()->Append(std::make_unique<TQuorvixContacterListItem>(m_view, loginName));
    if (!m_view->Updating())
        m_view->ScrollBar()->UpdateScrollBar();
    return index;
}

void TQuorvixContacterListItems::Move(int cur, int to)
{
    m_view->ListBox()->MoveRow(cur, to);
}

void TQuorvixContacterListItems::Delete(int index)
{
    // The range check throws before TakeRow, so a bad index removes nothing.
    GetObject(index);  // range check
    Dispose(m_view->ListBox()->TakeRow(index));
    if (!m_view->Updating())
        m_view->ScrollBar()->UpdateScrollBar();
}

int TQuorvixContacterListItems::DeleteIf(const std::function<bool(const TQuorvixContacterListItem*)>& drop)
{
    // All matching rows come out in one pass, and the scroll bar is refreshed at most once.
    auto taken = m_view->ListBox()->TakeRowsIf(drop);
    for (auto& item : taken)
        Dispose(std::move(item));
    if (!taken.empty() && !m_view->Updating())
        m_view->ScrollBar()->UpdateScrollBar();
    return int(taken.size());
}

void TQuorvixContacterListItems::Dispose(std::unique_ptr<TQuorvixContacterListItem> item)
{
    // The row leaves the online count and the view's references while it still exists; it is
    // destroyed when the unique_ptr goes out of scope at the end.
    if (TContactPainter::IsOnline(item->LoginState()))
        --m_view->OnlineNumeric;
    m_view->ForgetItem(item.get());
}

void TQuorvixContacterListItems::Clear()
{
    // Deleting from the end means each Delete takes the last row, so no index shifts under the
    // loop.
    while (Count() > 0)
        Delete(Count() - 1);
}

int TQuorvixContacterListItems::IndexOf(const QString& loginName) const
{
    return m_view->ListBox()->IndexOf(loginName);
}

TQuorvixContacterListItem* TQuorvixContacterListItems::Find(const QString& loginName) const
{
    const int index = IndexOf(loginName);
    return index < 0 ? nullptr : m_view->ListBox()->Row(index);
}
