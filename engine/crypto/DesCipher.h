#pragma once
// Single DES (FIPS 46-3) in ECB mode over byte strings, carried as hex text.
// Used for saved proxy passwords and cached profile values. Keys are the first
// 8 bytes of the key text, padded with zero bytes; plain texts are padded with
// zero bytes to whole blocks, and those trailing zeros are stripped again when
// deciphering (so a plain text may not end in a zero byte).
// No state outlives a call; every function is safe on any thread.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// Text and key are converted to CP936 bytes. Returns upper-case hex (two
// digits per cipher byte). Throws std::runtime_error
// "Error: the last char is NULL char." for a text ending in a zero byte.
QString EncryptStrToHex(const QString& text, const QString& key);

// Hex text (either case; an odd last digit is ignored) back to plain text,
// converted from CP936. Throws std::runtime_error "Error: not a Hex String"
// for any character that is not a hex digit. A wrong key yields other text.
QString DecryptHexToStr(const QString& hexText, const QString& key);

namespace WNDES {

using RoundKeys = std::array<std::array<uint8_t, 6>, 16>;

// Byte forms of the two operations above (hex is ASCII bytes here).
QByteArray EncryptStrToHex(const QByteArray& text, const QByteArray& key);
QByteArray DecryptHexToStr(const QByteArray& hexText, const QByteArray& key);

// Cipher bytes of text (zero-padded to whole blocks). Throws as EncryptStrToHex.
QByteArray EncryptStr(const QByteArray& text, const QByteArray& key);
// Plain bytes of whole 8-byte blocks of cipher (a trailing partial block is
// ignored), with trailing zero bytes removed.
QByteArray DecryptStr(const QByteArray& cipher, const QByteArray& key);

// Value of a hex text; empty gives 0. Throws "Error: not a Hex String".
uint32_t HexToInt(const QByteArray& text);

// The sixteen 48-bit round keys of an 8-byte key (only the first 8 bytes of
// key are used; shorter keys are padded with zero bytes).
RoundKeys DesKeySchedule(const QByteArray& key);

// One block in place: mode 0 enciphers, mode 1 deciphers.
void DesBlock(int mode, uint8_t block[8], const RoundKeys& keys);

}  // namespace WNDES
