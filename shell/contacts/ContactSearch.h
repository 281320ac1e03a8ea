#pragma once
// What the contact filter matches a keyword against: the show name, login
// and signature (upper-cased in ASCII only), and the pinyin initials of
// each. The texts are kept per login and made again only when one of the
// three fields changed, so a keystroke over thousands of contacts does
// substring tests only.
#include <QHash>
#include <QString>
#include <vector>

// text with its ASCII letters upper-cased; nothing else changes.
QString AsciiUpper(const QString& text);
// Trimmed of blanks and control characters at both ends.
QString TrimBlanksAndControls(const QString& text);

struct TContactSearchTexts {
    QString ShowName, LoginName, Watchword;  // the sources, to see a change
    QString Joined;  // upper-cased fields with nothing between them (pruning)
    QString Spaced;  // upper-cased fields with one blank between each two (adding)
    QString NameInitials, LoginInitials, WatchwordInitials;
    // Joined and Spaced, each followed by the three initials, with
    // kSeparator between: one substring test instead of four.
    QString JoinedAll, SpacedAll;
    static constexpr char16_t kSeparator = 1;

    // keyword is already upper-cased. joined: the pruning test, else the adding test.
    bool Matches(const QString& keyword, bool joined) const;
};

class TContactSearchCache {
public:
    static constexpr int kLists = 3;  // friends, strangers, blacklist

    const TContactSearchTexts& Get(const QString& loginName, const QString& showName, const QString& watchword);
    // Get(...).Matches(keyword, joined) for the contact at `slot` of contact
    // list `list` (0 <= list < kLists). A pass walking a list finds the texts
    // without a lookup: the slot, small and in one array, is trusted while
    // its three fields are unchanged and refilled through Get when the list
    // or the contact changed.
    bool MatchesAt(int list, int slot, const QString& loginName, const QString& showName, const QString& watchword,
                   const QString& keyword, bool joined);
    // The same for a contact found through its record (a row on the search
    // page): a pointer lookup instead of hashing the login.
    bool MatchesFor(const void* record, const QString& loginName, const QString& showName, const QString& watchword,
                    const QString& keyword, bool joined);
    void Clear();
    int Size() const { return int(fTexts.size()); }

private:
    QHash<QString, TContactSearchTexts> fTexts;  // by login
    struct TSlot {
        QString LoginName, ShowName, Watchword;  // held, so an unchanged field keeps its buffer
        QString JoinedAll, SpacedAll;
    };
    bool Test(TSlot& t, const QString& loginName, const QString& showName, const QString& watchword,
              const QString& keyword, bool joined);
    std::vector<TSlot> fSlots[kLists];
    QHash<const void*, TSlot> fByRecord;
};
