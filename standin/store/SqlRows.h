#pragma once
// One prepared statement on a named QtSql connection: binds the values in
// order, runs it, and returns the first 'columns' values of every row, flat.
// Failures throw std::runtime_error naming the statement.
#include <QString>
#include <QVariantList>

QVariantList SqlRows(const QString& connection, const QString& sql, const QVariantList& binds, int columns);
