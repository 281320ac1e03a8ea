#pragma once
// The rules of the browser's protocol commands ("gxbrowserprotocol://" field
// lists forwarded as code 9010), free of windows so they can be checked
// directly: reading the action, which addresses may be opened, the other-IM
// links, the favourite item caption and the texts sent to the messenger.
#include <QString>

inline const QString BrowserProtocolScheme = QStringLiteral("gxbrowserprotocol");
// The key that enciphers other-IM account ids handed between the programs.
inline const QString OtherIMKey = QStringLiteral("QZRQWZRQZRZNHW2508836459720584390-8264719305");

// Who asked for a command. A page's command arrives only when the page's
// navigation policy found it caused by a fresh press in the current tab;
// those from the command line (another process) act as they come.
enum class TCommandSource { CommandLine, ClickedPage, UnclickedPage };

// The "action=" value: -1 when it is empty or no number (nothing happens).
int ProtocolAction(const QString& command);
// Whether a command from the source may run: a page that was not pressed runs nothing.
bool ProtocolActionAllowed(TCommandSource source);
// Only http and https addresses are opened for a page.
bool IsOpenableWebAddress(const QString& url);
// The command text of a protocol address as the engine gave it: its escapes
// of non-ASCII characters undone (ASCII escapes stay as they were).
QString CommandTextFromUrl(const QString& url);
// The link for an other-IM conversation: the ciphered id deciphered with the
// other-IM key, Base64-decoded, percent-encoded and put into the template's
// placeholder ("%s"). Empty when the cipher text does not decipher or the
// template is empty.
QString OtherIMLink(const QString& linkTemplate, const QString& cipheredId);
// The caption of a favourite menu item: the title, or its first 20 CP936
// bytes and "..." when it is longer than 40 bytes.
QString FavoriteItemCaption(const QString& title);
// The text of a page recommendation sent to the messenger.
QString RecommendationText(const QString& title, const QString& address);
// The address of action 16: the page-chosen base followed by the current
// page's address and title.
QString AboutPageAddress(const QString& base, const QString& address, const QString& title);

// A request that waits for the messenger to log in (9006, 9007 or 9029).
struct TPendingRequest {
    int Code = -1;
    QString Text;
    bool IsPending() const { return Code > 0; }
    void Clear()
    {
        Code = -1;
        Text.clear();
    }
};
