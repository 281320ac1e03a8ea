#pragma once
// What the browser's login dialog checks and sends, without the dialog.
#include <QString>

// The key that enciphers the saved automatic-login password.
inline const QString AutoLoginKey = QStringLiteral("QZRQWZRQZRZNHW2508836459720584390-4927361950");

// The warning for a typed account and password, empty when they may be sent.
QString CheckLoginInput(const QString& account, const QString& password);
// "UserID=" enc(id) "&pd=" enc(MD5Hex(password)) "&MessageR=" enc(sig(id)).
QByteArray BrowserLoginBody(const QString& userId, const QString& password);
// The other-IM accounts as handed to the browser window: each non-empty
// account Base64-encoded and enciphered, joined by "#".
QString OtherIMAccountList(const QString& qq, const QString& msn, const QString& aliww);

struct TBrowserLoginReply {
    bool Accepted = false;
    QString OtherIMAccounts, DisplayName, HeadImageFile;
};
// Reads a login reply; a reply that does not decode is refused.
TBrowserLoginReply ParseBrowserLoginReply(const QString& reply);
