#pragma once
// One team found by a team search, alive only while the search result event
// runs; handlers copy what they keep.
#include <QString>

struct TSearchTeamResultRecord {
    QString TeamID;  // decimal text, as the server sends it
    QString Caption;
    QString Intro;
    QString Creator;
};
