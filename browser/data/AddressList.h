#pragma once
// The address box's list of typed addresses, kept in the registry store under
// the typed-URL key as "Url0".."Url24", newest first, and the rules that turn
// typed text into an address.
#include <QString>
#include <QStringList>

class Registry;

namespace AddressRules {

inline const QString kTypedUrlsKey = QStringLiteral("HKCU\\Software\\Microsoft\\Internet Explorer\\TypedURLs");
constexpr int kMaxTypedUrls = 25;

// True for a text that names a scheme the browser opens (http, https, ftp,
// file, about, data, mailto, view-source and our own protocol).
bool IsValidUrlText(const QString& text);
// "about:blank" stays; a text without such a scheme gets "http://" in front.
QString CompleteUrl(const QString& text);
// Words to search for: the text holds none of "/", ":" and ".".
bool IsSearchWords(const QString& text);
// The box takes the secure-site colour: a non-empty text starting "https" (case as typed).
bool IsSecureSiteText(const QString& text);
// The grey search hint fits: text bytes × 12 < box width − hint width − 15,
// and the hint takes less than half the box.
bool SearchHintFits(const QString& text, int boxWidth, int hintWidth);

}  // namespace AddressRules

class TAddressList {
public:
    // Reads Url0..Url24 that exist, in that order, trimmed.
    void LoadTypedUrls(const Registry& reg);
    // Writes the first 25 items as Url<position>; empty items are skipped.
    void SaveTypedUrls(Registry& reg) const;
    // Completes the text, moves it (with its title) to the top or inserts it
    // there, and saves the list. Returns the completed text; nothing for an empty text.
    QString AddTextToList(const QString& text, Registry& reg);
    // Empties the list and deletes the registry key.
    void ClearItems(Registry& reg);

    QStringList Items;
    QStringList Titles;  // parallel to Items, may be shorter
};
