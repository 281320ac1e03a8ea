#pragma once
// A statement text with "?" placeholders and the values bound to them, in
// order. No value is ever written into the text itself.
#include <QString>
#include <QVariant>
#include <QVariantList>

struct TSqlStatement {
    QString Text;
    QVariantList Bindings;

    bool operator==(const TSqlStatement&) const = default;
};
