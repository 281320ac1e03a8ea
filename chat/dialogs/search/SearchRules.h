#pragma once
// The rules of the user and team search windows, free of widgets: which
// controls a criterion enables, what request a search sends, and what the
// paging buttons allow after a result.
#include <QString>
#include <cstdint>

enum class TUserSearchBy { Online = 0, LoginName = 1, DisplayName = 2 };

struct TUserSearchControls {
    bool KeywordEnabled = false;
    bool ExactEnabled = false;
    bool ExactChecked = false;
    bool SexEnabled = false;
};

// The state of the criteria controls after a change of criterion or keyword.
TUserSearchControls UserSearchControls(TUserSearchBy by, bool exactChecked);

// One search request, or the refusal the window shows instead (Error not empty).
struct TSearchRequest {
    uint8_t Type = 0;
    QString Key;
    uint8_t Fuzzy = 1;  // 0 exact, 1 fuzzy
    QString Error;
};

TSearchRequest UserSearchRequest(TUserSearchBy by, const QString& keyword, bool exactChecked);

enum class TTeamSearchBy { TeamID = 0, Caption = 1, Intro = 2, Creator = 3 };

// "精确匹配" after choosing a criterion: checked for all but the introduction;
// enabled for all but the team number.
bool TeamSearchExactChecked(TTeamSearchBy by);
bool TeamSearchExactEnabled(TTeamSearchBy by);
TSearchRequest TeamSearchRequest(TTeamSearchBy by, const QString& keyword, bool exactChecked);

struct TSearchPaging {
    bool PrevPage = false;
    bool NextPage = false;
    QString Info;
};

TSearchPaging SearchPaging(int recordCount, int pageCount, int pageIndex);
