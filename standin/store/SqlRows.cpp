/*
 * Runs one statement on a named connection and flattens its rows into one list.
 */
#include "SqlRows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

QVariantList SqlRows(const QString& connection, const QString& sql, const QVariantList& binds, int columns)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw std::runtime_error(QStringLiteral("bad query %1: %2").arg(sql, q.lastError().text()).toStdString());
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw std::runtime_error(QStringLiteral("query failed %1: %2").arg(sql, q.lastError().text()).toStdString());
    QVariantList out;
    // A columns value of zero or less skips reading, which is how statements without results are
    // run; forward-only keeps Qt from caching rows already read.
    while (columns > 0 && q.next())
        for (int c = 0; c < columns; ++c)
            out << q.value(c);
    return out;
}
