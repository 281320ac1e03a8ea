#pragma once
// Text that leaves the process is code page 936 (GBK). Convert only at that
// boundary. Lengths and cuts of wire texts count CP936 bytes.
#include <QByteArray>
#include <QString>

// QString -> CP936 bytes. Characters CP936 cannot hold become '?'.
QByteArray ToAnsi(const QString& text);
// CP936 bytes -> QString. Invalid sequences become U+FFFD.
QString FromAnsi(const QByteArray& bytes);
// Length of text in CP936 bytes.
int AnsiLength(const QString& text);
// The longest prefix of text whose CP936 form is at most maxBytes; never splits a character.
QString AnsiLeft(const QString& text, int maxBytes);
// Same cut on raw CP936 bytes: never leaves half of a double-byte character.
QByteArray AnsiLeftBytes(const QByteArray& bytes, int maxBytes);
// Bytes in any charset iconv knows (e.g. "GB18030") -> QString; invalid bytes
// become U+FFFD. *ok is false when the charset is unknown.
QString FromCharset(const QByteArray& bytes, const char* charset, bool* ok = nullptr);
