#pragma once
// Logins are one account whatever their letter case: the stores key their
// records by the case-folded login, and the services compare logins so.
#include "engine/model/PlausibleLogin.h"

#include <QString>

inline QString LoginKey(const QString& login)
{
    return login.toCaseFolded();
}
