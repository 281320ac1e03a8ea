#pragma once
// Reading and choosing entries of a list widget as the user sees them.
#include <QListWidget>
#include <QStringList>

namespace qxtest {

inline QStringList Entries(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Makes the one entry of that text the current one; false when there is not exactly one.
inline bool Select(QListWidget* list, const QString& name)
{
    const auto items = list->findItems(name, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    list->setCurrentItem(items.front());
    return true;
}

}  // namespace qxtest
