/*
 * Implements single DES in ECB mode over byte strings, with hex-text and QString wrappers around
 * it. DesKeySchedule turns the first 8 key bytes into sixteen 6-byte round keys. DesBlock uses
 * those keys to encipher or decipher one 8-byte block in place. EncryptStr pads the text with zero
 * bytes to whole blocks and runs DesBlock on each block. DecryptStr reverses this and strips the
 * trailing zeros. Every call rebuilds its round keys, and nothing is kept between calls.
 */
#include "engine/crypto/DesCipher.h"

#include "platform/AnsiText.h"

#include <stdexcept>

namespace {

// FIPS 46-3 tables; entries are 1-based bit numbers, bit 1 being the most
// significant bit of the input.
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr uint8_t kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                             38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                             36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                             34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                            12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                            22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Picks bits of 'in' (inBits wide) by a 1-based table into an outBits-wide value.
template <size_t N>
uint64_t Permute(uint64_t in, int inBits, const uint8_t (&table)[N]) {
    // Builds the result from its most significant bit downward, one bit per table entry, so the
    // output is N bits wide. Entry t selects input bit inBits - t counted from bit 0. With inBits
    // 64, an entry of 58 reads bit 6 and an entry of 1 reads bit 63, the top bit.
    uint64_t out = 0;
    for (size_t i = 0; i < N; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
    return out;
}

// The expanded half is XORed with the round key and then cut into eight 6-bit groups, starting
// from the top, so box 0 reads bits 47..42. Each group's outer two bits pick the row and its
// middle four bits pick the column. For six = 37 (100101), row = 2 | 1 = 3 and col = 18 & 15 = 2,
// which reads kS[box][50].
uint32_t Feistel(uint32_t r, uint64_t k48) {
    const uint64_t x = Permute(r, 32, kE) ^ k48;
    uint32_t s = 0;
    for (int box = 0; box < 8; ++box) {
        const unsigned six = (x >> (42 - 6 * box)) & 0x3F;
        const unsigned row = ((six >> 4) & 2) | (six & 1);
        const unsigned col = (six >> 1) & 0xF;
        s = (s << 4) | kS[box][row * 16 + col];
    }
    return static_cast<uint32_t>(Permute(s, 32, kP));
}

// Key texts longer than 8 bytes are cut to 8 and shorter ones are filled with zero bytes, so "abc"
// becomes a, b, c and five zero bytes.
QByteArray PrepareKey(const QByteArray& key) {
    QByteArray k = key.left(8);
    if (k.size() < 8)
        k.append(8 - k.size(), '\0');
    return k;
}

// Returns -1 for any character that is not a hex digit; HexToInt turns that into an exception.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

namespace WNDES {

// Key bytes are packed big-endian, and PC1 reduces them to 56 bits, split into 28-bit halves c and
// d. The shift counts sum to 28, so after round 16 both halves have turned a full cycle. Each
// round key is PC2 of c:d, stored as 6 bytes, most significant first.
RoundKeys DesKeySchedule(const QByteArray& key) {
    const QByteArray k = PrepareKey(key);
    uint64_t kv = 0;
    for (int i = 0; i < 8; ++i)
        kv = (kv << 8) | static_cast<uint8_t>(k[i]);
    const uint64_t cd = Permute(kv, 64, kPC1);
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0xFFFFFFF;
    uint32_t d = static_cast<uint32_t>(cd) & 0xFFFFFFF;
    RoundKeys keys{};
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            // 28-bit left rotation: the bit shifted out of bit 27 comes back at bit 0, and the
            // mask drops bit 28. 0x8000001 becomes 0x0000003.
            c = ((c << 1) | (c >> 27)) & 0xFFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0xFFFFFFF;
        }
        const uint64_t k48 = Permute((uint64_t(c) << 28) | d, 56, kPC2);
        for (int b = 0; b < 6; ++b)
            keys[round][b] = static_cast<uint8_t>(k48 >> (40 - 8 * b));
    }
    return keys;
}

// The block is read and written big-endian. Mode 0 applies the round keys in order 0..15; any
// other mode applies them in order 15..0, which undoes the encipherment.
void DesBlock(int mode, uint8_t block[8], const RoundKeys& keys) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | block[i];
    v = Permute(v, 64, kIP);
    uint32_t l = static_cast<uint32_t>(v >> 32), r = static_cast<uint32_t>(v);
    for (int round = 0; round < 16; ++round) {
        const auto& rk = keys[mode == 0 ? round : 15 - round];
        uint64_t k48 = 0;
        for (uint8_t b : rk)
            k48 = (k48 << 8) | b;
        // Standard Feistel step: the new right half is the old left half XORed with F(right, key),
        // and the old right half becomes the new left half.
        const uint32_t next = l ^ Feistel(r, k48);
        l = r;
        r = next;
    }
    v = Permute((uint64_t(r) << 32) | l, 64, kFP);  // halves swapped after the last round
    // Writes the 64-bit value back starting from the last byte, which restores the big-endian
    // order used on input.
    for (int i = 7; i >= 0; --i, v >>= 8)
        block[i] = static_cast<uint8_t>(v);
}

QByteArray EncryptStr(const QByteArray& text, const QByteArray& key) {
    // Trailing zeros are taken for padding on the way back, so they cannot be kept.
    if (!text.isEmpty() && text.back() == '\0')
        throw std::runtime_error("Error: the last char is NULL char.");
    // Throws before any work is done, so a rejected text costs no key schedule.
    const RoundKeys keys = DesKeySchedule(key);
    QByteArray out = text;
    // A 10-byte text gets 6 zero bytes and becomes two blocks. An 8-byte text gets none. An empty
    // text gives an empty result.
    if (out.size() % 8)
        out.append(8 - out.size() % 8, '\0');
    for (qsizetype i = 0; i < out.size(); i += 8)
        DesBlock(0, reinterpret_cast<uint8_t*>(out.data() + i), keys);
    return out;
}

// Whole blocks only: a 20-byte cipher is read as its first 16 bytes.
QByteArray DecryptStr(const QByteArray& cipher, const QByteArray& key) {
    const RoundKeys keys = DesKeySchedule(key);
    QByteArray out = cipher.left(cipher.size() / 8 * 8);
    for (qsizetype i = 0; i < out.size(); i += 8)
        DesBlock(1, reinterpret_cast<uint8_t*>(out.data() + i), keys);
    // This removes the padding along with any zero bytes the plain text ended with. EncryptStr
    // refuses such texts, so its output round-trips exactly.
    while (!out.isEmpty() && out.back() == '\0')
        out.chop(1);
    return out;
}

// Digits accumulate most significant first in unsigned 32-bit arithmetic, so more than eight
// digits keep only the value modulo 2^32. An empty text gives 0.
uint32_t HexToInt(const QByteArray& text) {
    uint32_t value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0)
            throw std::runtime_error("Error: not a Hex String");
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return value;
}

QByteArray EncryptStrToHex(const QByteArray& text, const QByteArray& key) {
    // Two upper-case hex digits per cipher byte, so a 10-byte text yields 32 digits.
    return EncryptStr(text, key).toHex().toUpper();
}

QByteArray DecryptHexToStr(const QByteArray& hexText, const QByteArray& key) {
    QByteArray bytes;
    bytes.reserve(hexText.size() / 2);
    // Reads digits in pairs, and a lone last digit is skipped: "0A1" gives the single byte 0x0A. A
    // pair such as "G1" makes HexToInt throw.
    for (qsizetype i = 0; i + 1 < hexText.size(); i += 2)
        bytes.append(static_cast<char>(HexToInt(hexText.mid(i, 2))));
    return DecryptStr(bytes, key);
}

}  // namespace WNDES

// The hex output is pure ASCII, so decoding it as Latin-1 reproduces it exactly.
QString EncryptStrToHex(const QString& text, const QString& key) {
    return QString::fromLatin1(WNDES::EncryptStrToHex(ToAnsi(text), ToAnsi(key)));
}

QString DecryptHexToStr(const QString& hexText, const QString& key) {
    // Non-Latin-1 characters are not hex digits; map them to one that fails.
    QByteArray hex;
    hex.reserve(hexText.size());
    for (QChar c : hexText)
        hex.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : 'G');
    return FromAnsi(WNDES::DecryptHexToStr(hex, ToAnsi(key)));
}
