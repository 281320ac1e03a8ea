/*
 * Each list is a function-local static, built on first use and returned by reference, so edits
 * made through StateNames or SexNames change every later lookup.
 */
#include "engine/model/ContactNames.h"

QStringList& StateNames()
{
    static QStringList names{QStringLiteral("离线"), QStringLiteral("在线"), QStringLiteral("离开"),
                             QStringLiteral("隐身")};
    return names;
}

QStringList& SexNames()
{
    static QStringList names{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("保密")};
    return names;
}

QString StateName(int state) { return StateNames().value(state); }

QString SexName(int sex) { return SexNames().value(sex); }
