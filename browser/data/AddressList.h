#pragma once
// The address box's list of typed addresses, kept in the registry store under
// the typed-URL key as "Url0".."Url24", newest first, and the rules that turn
// typed text into an address.
#include <QString>
#include <QStringList>
#include <Qt>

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

// Drop-down columns counted in CP936 bytes of 6 pixels each. PadColumn fills
// a short text with spaces up to the column; a text that does not fit (in
// either) keeps its first width / 6 - 3 bytes, never half a character, and "...".
QString PadColumn(const QString& text, int width);
QString CutColumn(const QString& text, int width);
// The title shown beside an address: five spaces and the history's title,
// nothing when that title is empty or itself an address.
QString ItemTitle(const QString& historyTitle);

// What a key does to the address box and its drop-down list. The list has
// room for 25 items; moving stops at its ends.
struct TAddressKeyAction {
    bool Handled = false;     // the key goes no further
    bool OpenList = false;
    bool CloseList = false;
    int Select = -1;          // list item to select and show in the box
    bool SelectedToTop = false;  // the selected item moves to the top and is opened
    bool SelectAll = false;
    bool CaretToEnd = false;
};
TAddressKeyAction AddressKey(bool listOpen, int key, Qt::KeyboardModifiers modifiers, int index, int count);

}  // namespace AddressRules

// What the box shows before the first page reports its address.
enum class TTextOnLoad { IELastVisited, IEHomePage, Blank, UserDefine };

namespace AddressRules {
inline const QString kIEMainKey = QStringLiteral("HKCU\\Software\\Microsoft\\Internet Explorer\\Main");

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
    // The box's text at load: the newest typed address (none for
    // UserDefine), replaced as TextOnLoad says, then completed to an address.
    QString ApplyTextOnLoad(const Registry& reg) const;
    // Moves item index (and its title) to the top; true when it moved.
    bool MoveToTop(int index);

    TTextOnLoad TextOnLoad = TTextOnLoad::IEHomePage;
    QString TextOnShow;  // the text for UserDefine

    QStringList Items;
    QStringList Titles;  // parallel to Items, may be shorter
};
