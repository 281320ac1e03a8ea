/*
 * Builds and caches the texts a contact keyword is matched against: upper-cased fields and their
 * pinyin initials. Get makes them once per login; MatchesAt and MatchesFor keep per-slot and
 * per-record copies of the two combined texts, so a repeated pass over unchanged contacts skips
 * hashing the login. A keyword without the separator needs one substring test on a combined text,
 * while one containing it falls back to the per-field test.
 */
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
    // Code points up to 32, the blank and the C0 controls, are trimmed; DEL and Unicode spaces
    // stay.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

bool TContactSearchTexts::Matches(const QString& keyword, bool joined) const
{
    // A keyword without kSeparator cannot span one, so the combined text contains it exactly when
    // one of its parts does.
    if (!keyword.contains(QChar(kSeparator)))
        return (joined ? JoinedAll : SpacedAll).contains(keyword);
    // A keyword holding the separator is tested against each part alone, never against the
    // combined text.
    return (joined ? Joined : Spaced).contains(keyword) || LoginInitials.contains(keyword) ||
           NameInitials.contains(keyword) || WatchwordInitials.contains(keyword);
}

namespace {
// True when kept holds the same text as now. Equal texts in different
// buffers are made to share one, so the next check is a pointer compare.
bool SameText(QString& kept, const QString& now)
{
    // The same buffer and length mean equal texts without comparing characters.
    if (kept.constData() == now.constData() && kept.size() == now.size())
        return true;
    if (kept != now)
        return false;
    // kept now shares now's buffer, so the next call takes the pointer test above.
    kept = now;
    return true;
}
}  // namespace

bool TContactSearchCache::MatchesAt(int list, int slot, const QString& loginName, const QString& showName,
                                    const QString& watchword, const QString& keyword, bool joined)
{
    std::vector<TSlot>& row = fSlots[list];
    // Slots grow on demand; a new one has a null JoinedAll and is filled on first use.
    if (size_t(slot) >= row.size())
        row.resize(size_t(slot) + 1);
    return Test(row[size_t(slot)], loginName, showName, watchword, keyword, joined);
}

bool TContactSearchCache::MatchesFor(const void* record, const QString& loginName, const QString& showName,
                                     const QString& watchword, const QString& keyword, bool joined)
{
    return Test(fByRecord[record], loginName, showName, watchword, keyword, joined);
}

bool TContactSearchCache::Test(TSlot& t, const QString& loginName, const QString& showName, const QString& watchword,
                               const QString& keyword, bool joined)
{
    if (keyword.contains(QChar(TContactSearchTexts::kSeparator)))
        return Get(loginName, showName, watchword).Matches(keyword, joined);
    // A null JoinedAll marks an unfilled slot; Get never yields a null one, because the initials
    // part always holds separators.
    if (t.JoinedAll.isNull() || !SameText(t.LoginName, loginName) || !SameText(t.ShowName, showName) ||
        !SameText(t.Watchword, watchword)) {
        const TContactSearchTexts& texts = Get(loginName, showName, watchword);
        // The slot keeps only the three sources and the two combined texts that the fast test
        // needs.
        t = {loginName, showName, watchword, texts.JoinedAll, texts.SpacedAll};
    }
    return (joined ? t.JoinedAll : t.SpacedAll).contains(keyword);
}

void TContactSearchCache::Clear()
{
    fTexts.clear();
    for (auto& list : fSlots)
        list.clear();
    fByRecord.clear();
}

const TContactSearchTexts& TContactSearchCache::Get(const QString& loginName, const QString& showName,
                                                    const QString& watchword)
{
    // Keyed by the login as the engine spells it: one record, one spelling,
    // and no folding on every keystroke.
    TContactSearchTexts& t = fTexts[loginName];
    // A null Joined marks an entry just created by the hash lookup.
    if (t.Joined.isNull() || t.ShowName != showName || t.LoginName != loginName || t.Watchword != watchword) {
        t.ShowName = showName;
        t.LoginName = loginName;
        t.Watchword = watchword;
        t.Joined = AsciiUpper(showName + loginName + watchword);
        t.Spaced = AsciiUpper(showName + QLatin1Char(' ') + loginName + QLatin1Char(' ') + watchword);
        t.NameInitials = GetPinyinInitials(showName);
        t.LoginInitials = GetPinyinInitials(loginName);
        t.WatchwordInitials = GetPinyinInitials(watchword);
        // Never null, so a slot filled from it is told from an empty one.
        const QString initials = QChar(TContactSearchTexts::kSeparator) + t.NameInitials +
                                 QChar(TContactSearchTexts::kSeparator) + t.LoginInitials +
                                 QChar(TContactSearchTexts::kSeparator) + t.WatchwordInitials;
        t.JoinedAll = t.Joined + initials;
        t.SpacedAll = t.Spaced + initials;
    }
    return t;
}
