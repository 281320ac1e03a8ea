#pragma once
// MD5 digests (RFC 1321) as hexadecimal text. Callers that hash a text hash
// its CP936 bytes (ToAnsi) so peers and servers compute the same value.
#include <QByteArray>
#include <QString>

// 32 lower-case hex digits of the MD5 of data.
QString Md5Hex(const QByteArray& data);
// 32 upper-case hex digits of the MD5 of data.
QString Md5HexUpper(const QByteArray& data);
// OpenSSL's MD5 method, fetched once: with EVP_md5() every init looks the
// method up again under the provider store's lock, which costs more than
// hashing a small block.
const struct evp_md_st* Md5Method();

// Lower-case hex MD5 of a file's contents, read in chunks (any size); empty
// text when the file cannot be read.
QString Md5HexOfFile(const QString& fileName);
