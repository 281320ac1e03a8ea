#include "ContactSearch.h"

#include "shell/util/ShellUtils.h"

QString AsciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return result;
}

QString TrimBlanksAndControls(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

bool TContactSearchTexts::Matches(const QString& keyword, bool joined) const
{
    return (joined ? Joined : Spaced).contains(keyword) || LoginInitials.contains(keyword) ||
           NameInitials.contains(keyword) || WatchwordInitials.contains(keyword);
}

namespace {
// True when kept holds the same text as now. Equal texts in different
// buffers are made to share one, so the next check is a pointer compare.
bool SameText(QString& kept, const QString& now)
{
    if (kept.constData() == now.constData() && kept.size() == now.size())
        return true;
    if (kept != now)
        return false;
    kept = now;
    return true;
}
}  // namespace

const TContactSearchTexts& TContactSearchCache::GetAt(int list, int slot, const QString& loginName,
                                                      const QString& showName, const QString& watchword)
{
    std::vector<TContactSearchTexts>& texts = fSlots[list];
    if (size_t(slot) >= texts.size())
        texts.resize(size_t(slot) + 1);
    TContactSearchTexts& t = texts[size_t(slot)];
    if (t.Joined.isNull() || !SameText(t.LoginName, loginName) || !SameText(t.ShowName, showName) ||
        !SameText(t.Watchword, watchword))
        t = Get(loginName, showName, watchword);
    return t;
}

void TContactSearchCache::Clear()
{
    fTexts.clear();
    for (auto& list : fSlots)
        list.clear();
}

const TContactSearchTexts& TContactSearchCache::Get(const QString& loginName, const QString& showName,
                                                    const QString& watchword)
{
    // Keyed by the login as the engine spells it: one record, one spelling,
    // and no folding on every keystroke.
    TContactSearchTexts& t = fTexts[loginName];
    if (t.Joined.isNull() || t.ShowName != showName || t.LoginName != loginName || t.Watchword != watchword) {
        t.ShowName = showName;
        t.LoginName = loginName;
        t.Watchword = watchword;
        t.Joined = AsciiUpper(showName + loginName + watchword);
        t.Spaced = AsciiUpper(showName + QLatin1Char(' ') + loginName + QLatin1Char(' ') + watchword);
        t.NameInitials = GetPinyinInitials(showName);
        t.LoginInitials = GetPinyinInitials(loginName);
        t.WatchwordInitials = GetPinyinInitials(watchword);
    }
    return t;
}
