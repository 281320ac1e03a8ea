#pragma once
// The parameter forms of the service's web requests, shared by the messenger
// and the browser: form encoding of values (UTF-8 on the wire, CP936 in the
// programs' files), the request signature "MessageR", password digests and
// Base64.
#include <QString>

// Trims, converts to UTF-8 and form-encodes: A-Z a-z 0-9 and * @ . _ - $ ! ' ( )
// stay, a blank becomes "+", any other byte "%XX" (upper-case hex).
QString EncodeUrlParam(const QString& text);
// The same form encoding of the text's CP936 bytes (no UTF-8 step).
QString EncodeUrlText(const QString& text);
// Form-decodes ("+" a blank, "%XX" that byte, "%%" a "%") and reads the bytes
// as UTF-8. A "%" followed by anything else throws std::invalid_argument.
QString DecodeUrlParam(const QString& text);
// 32 upper-case hex digits of the MD5 of the text's CP936 bytes.
QString MD5Hex(const QString& text);
// MD5Hex of the text followed by the service's fixed salt: the value of every
// "MessageR" parameter.
QString SaltedMD5Hex(const QString& text);
// Standard Base64 (RFC 4648, "=" padding, no line breaks) of the CP936 bytes.
QString EncodeBase64(const QString& text);
