/*
 * Builds sort keys for contacts and compares them with one locale collator made when the
 * TContactOrder is constructed.
 */
#include "ui/contacts/ContactOrder.h"
#include <QLocale>

TContactOrder::TContactOrder() : m_collator(QLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseSensitive);
}

TContactSortKey TContactOrder::MakeKey(int rank, const QString& displayName, const QString& loginName)
{
    const QString name = displayName.trimmed();
    if (name.isEmpty())
        return {rank, true, loginName};
    // The text keeps the untrimmed display name; trimming only decides whether the contact is
    // named.
    return {rank, false, displayName};
}

bool TContactOrder::Less(const TContactSortKey& a, const TContactSortKey& b) const
{
    if (a.Rank != b.Rank)
        return a.Rank > b.Rank;
    if (a.Unnamed != b.Unnamed)
        return !a.Unnamed;
    return m_collator.compare(a.Text, b.Text) < 0;
}
