#pragma once
// A friend group of the user, keyed by its id in the engine's Groups list.
#include <QString>

class TGroup {
public:
    QString ID;
    QString Name;
};
