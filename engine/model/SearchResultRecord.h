#pragma once
// One hit of a user search, alive only while the search result event runs;
// handlers copy what they keep.
#include <QString>
#include <cstdint>

struct TSearchResultRecord {
    QString LoginName;
    QString DisplayName;
    QString Watchword;
    std::uint8_t State = 0;  // TQuorvixLoginState
    std::uint8_t Sex = 2;    // 0 male, 1 female, 2 not disclosed
};
