#pragma once
// Data utilities of the web services: Base64 decoding and the zlib file
// streams of the favourites transfer.
#include <QByteArray>
#include <QString>

// Standard-alphabet Base64 of a text, as CP936 bytes decoded to text. Never
// reads past the end: an incomplete last group yields the whole bytes it holds.
QString DecodeBase64(const QString& text);
QByteArray DecodeBase64Bytes(const QByteArray& text);

// The largest file an inflated favourites stream may give.
constexpr qint64 MaxInflatedBytes = 32LL * 1024 * 1024;

// Writes the zlib stream (default level) of the whole source file to target.
// Throws std::runtime_error saying what failed.
void CompressFileToFile(const QString& source, const QString& target);
// Inflates the zlib stream of source into target, written atomically. The
// stream must end properly (its Adler-32 checked) and give at most maxBytes;
// otherwise std::runtime_error is thrown and target stays as it was.
void DecompressFileToFile(const QString& source, const QString& target, qint64 maxBytes = MaxInflatedBytes);
