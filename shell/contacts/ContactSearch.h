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

    // keyword is already upper-cased. joined: the pruning test, else the adding test.
    bool Matches(const QString& keyword, bool joined) const;
};

class TContactSearchCache {
public:
    static constexpr int kLists = 3;  // friends, strangers, blacklist

    const TContactSearchTexts& Get(const QString& loginName, const QString& showName, const QString& watchword);
    // The same texts for the contact at `slot` of contact list `list`
    // (0 <= list < kLists). A pass walking a list finds them without a
    // lookup: the slot is trusted while its three fields are unchanged and
    // refilled through Get when the list or the contact changed.
    const TContactSearchTexts& GetAt(int list, int slot, const QString& loginName, const QString& showName,
                                     const QString& watchword);
    void Clear();
    int Size() const { return int(fTexts.size()); }

private:
    QHash<QString, TContactSearchTexts> fTexts;  // by login
    std::vector<TContactSearchTexts> fSlots[kLists];
};
