/*
 * Widget-free functions that decide the search windows' control states, build the requests they
 * send, and compute paging; the forms apply their results to widgets.
 */
#include "chat/dialogs/search/SearchRules.h"

TUserSearchControls UserSearchControls(TUserSearchBy by, bool exactChecked)
{
    TUserSearchControls c;
    switch (by) {
    case TUserSearchBy::Online:
        c.KeywordEnabled = false;
        c.ExactEnabled = false;
        // Online has no keyword, so the kept checkbox value only decides Fuzzy.
        c.ExactChecked = exactChecked;
        c.SexEnabled = true;
        break;
    case TUserSearchBy::LoginName:
        // An account is always looked up exactly; the sex does not apply.
        c.KeywordEnabled = true;
        c.ExactEnabled = false;
        c.ExactChecked = true;
        c.SexEnabled = false;
        break;
    case TUserSearchBy::DisplayName:
        c.KeywordEnabled = true;
        c.ExactEnabled = true;
        c.ExactChecked = false;
        c.SexEnabled = true;
        break;
    }
    return c;
}

TSearchRequest UserSearchRequest(TUserSearchBy by, const QString& keyword, bool exactChecked)
{
    TSearchRequest r;
    // Type is the enum's value: 0 online, 1 login name, 2 display name.
    r.Type = uint8_t(by);
    const QString key = keyword.trimmed();
    // Any criterion other than online refuses a keyword that is blank after trimming, such as "
    // ".
    if (by != TUserSearchBy::Online && key.isEmpty()) {
        r.Error = QStringLiteral("请输入关键字");
        return r;
    }
    r.Fuzzy = exactChecked ? 0 : 1;
    if (by != TUserSearchBy::Online)
        r.Key = key;
    return r;
}

bool TeamSearchExactChecked(TTeamSearchBy by) { return by != TTeamSearchBy::Intro; }

bool TeamSearchExactEnabled(TTeamSearchBy by) { return by != TTeamSearchBy::TeamID; }

TSearchRequest TeamSearchRequest(TTeamSearchBy by, const QString& keyword, bool exactChecked)
{
    TSearchRequest r;
    const QString key = keyword.trimmed();
    if (key.isEmpty()) {
        r.Error = QStringLiteral("请输入关键字！");
        return r;
    }
    if (by == TTeamSearchBy::TeamID) {
        bool ok = false;
        // The keyword must parse as an int: "12a" is refused, while " 123 " was trimmed to "123"
        // and passes.
        key.toInt(&ok);
        if (!ok) {
            r.Error = QStringLiteral("群号码必须是数字！");
            return r;
        }
    }
    r.Type = uint8_t(by);
    r.Fuzzy = exactChecked ? 0 : 1;
    r.Key = key;
    return r;
}

TSearchPaging SearchPaging(int recordCount, int pageCount, int pageIndex)
{
    TSearchPaging p;
    p.Info = QStringLiteral("%1 条记录。第 %2 页，共 %3 页").arg(recordCount).arg(pageIndex).arg(pageCount);
    p.NextPage = pageIndex < pageCount;
    // Prev is enabled from page 2 up; page 1 of 1 leaves both buttons off.
    p.PrevPage = pageIndex >= 2;
    return p;
}
