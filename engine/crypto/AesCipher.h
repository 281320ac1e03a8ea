#pragma once
// Symmetric cipher for short texts (saved passwords): AES-256-CBC with PKCS#7
// padding. Key and IV are derived from the key text's CP936 bytes, so one text
// under one key always gives the same cipher text; stored look-ups rely on it.
#include <QString>

// Plain text and key text are converted to CP936 bytes. The result is the
// cipher bytes as upper-case hexadecimal text (printable, fits XML text).
QString AESEncryptStr(const QString& plainText, const QString& keyText);

// Inverse of AESEncryptStr under the same key text. Throws std::runtime_error
// when the text is not hex or does not decipher (damaged text, wrong key);
// a wrong key may also yield other text, never a crash.
QString AESDecyptStr(const QString& cipherHex, const QString& keyText);
