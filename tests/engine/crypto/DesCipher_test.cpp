#include "engine/crypto/DesCipher.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/des.h>

#include <random>
#include <stdexcept>

namespace {

// OpenSSL's own DES as the reference for one block.
QByteArray OpenSslEcb(const QByteArray& block8, const QByteArray& key8, bool encrypt) {
    DES_cblock key;
    memcpy(key, key8.constData(), 8);
    DES_key_schedule ks;
    // The unchecked setter accepts any 8 bytes, including weak keys or keys with bad parity, which
    // random keys often are.
    DES_set_key_unchecked(&key, &ks);
    DES_cblock in, out;
    memcpy(in, block8.constData(), 8);
    DES_ecb_encrypt(&in, &out, &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
    return QByteArray(reinterpret_cast<const char*>(out), 8);
}

// A fixed seed makes every failing key and block reproducible; only the low byte of each draw is
// used.
QByteArray RandomBytes(std::mt19937& rng, int n) {
    QByteArray b(n, '\0');
    for (auto& c : b)
        c = static_cast<char>(rng() & 0xFF);
    return b;
}

// Returns the message of a std::runtime_error, or an empty string when fn does not throw; any
// other exception type passes through.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

}  // namespace
#pragma GCC diagnostic pop

TEST(DesCipher, BlocksMatchOpenSslAndKnownAnswer) {
    // Classic worked example of the standard.
    EXPECT_EQ(WNDES::EncryptStr(QByteArray::fromHex("0123456789ABCDEF"), QByteArray::fromHex("133457799BBCDFF1"))
                  .toHex()
                  .toUpper(),
              QByteArray("85E813540F0AB405"));
    std::mt19937 rng(46);
    // Five hundred random key and block pairs; ASSERT stops at the first mismatch and prints the
    // key.
    for (int i = 0; i < 500; ++i) {
        const QByteArray key = RandomBytes(rng, 8);
        const QByteArray block = RandomBytes(rng, 8);
        const auto keys = WNDES::DesKeySchedule(key);
        QByteArray enc = block;
        // Mode 0 enciphers and mode 1 deciphers the 8 bytes in place, using the schedule built
        // once per key.
        WNDES::DesBlock(0, reinterpret_cast<uint8_t*>(enc.data()), keys);
        ASSERT_EQ(enc.toHex(), OpenSslEcb(block, key, true).toHex()) << key.toHex().constData();
        QByteArray dec = block;
        WNDES::DesBlock(1, reinterpret_cast<uint8_t*>(dec.data()), keys);
        ASSERT_EQ(dec.toHex(), OpenSslEcb(block, key, false).toHex()) << key.toHex().constData();
    }
}

TEST(DesCipher, HexFormAndPadding) {
    // Empty text gives empty hex, with no padding block added.
    EXPECT_EQ(EncryptStrToHex(QString(), "k"), QString());
    EXPECT_EQ(DecryptHexToStr(QString(), "k"), QString());
    // 1 byte pads to one block (16 digits), 8 bytes fill one block exactly with nothing added, and
    // 9 bytes need two blocks (32 digits).
    EXPECT_EQ(EncryptStrToHex("a", "k").size(), 16);
    EXPECT_EQ(EncryptStrToHex("abcdefgh", "k").size(), 16);
    EXPECT_EQ(EncryptStrToHex("abcdefghi", "k").size(), 32);

    const QString hex = EncryptStrToHex("GatewaySecret proxy pass", "GatewaySecret");
    EXPECT_EQ(hex, hex.toUpper());
    // Multi-block ECB equals OpenSSL block by block, zero padding included.
    const QByteArray plain("0123456789", 10);
    const QByteArray cipher = WNDES::EncryptStr(plain, "abc");
    // The key "abc" is filled with five zero bytes, and the second block of the 10-byte text is
    // "89" followed by six zeros.
    const QByteArray key8("abc\0\0\0\0\0", 8);
    EXPECT_EQ(cipher.left(8), OpenSslEcb("01234567", key8, true));
    EXPECT_EQ(cipher.mid(8), OpenSslEcb(QByteArray("89\0\0\0\0\0\0", 8), key8, true));

    // Lower-case hex decodes the same as upper case.
    EXPECT_EQ(DecryptHexToStr(hex.toLower(), "GatewaySecret"), "GatewaySecret proxy pass");
}

TEST(DesCipher, RoundTripsTextsAndKeys) {
    const QString md5Key = "0cc175b9c0f1b6a831c399e269772661";
    const struct {
        QString text, key;
    } cases[] = {
        {"x", ""},
        {"密码123", "GatewaySecret"},
        {QString::fromUtf8("用户的个人说明，含有中文。"), md5Key},
        {QString(QChar(0)) + "inner" + QChar(0) + "zero", "k"},
        {QString(40, 'z'), "12345678"},
    };
    // The cases include an empty key, a 32-character key, and zero characters inside the text,
    // which survive because only a trailing zero is refused.
    for (const auto& c : cases)
        EXPECT_EQ(DecryptHexToStr(EncryptStrToHex(c.text, c.key), c.key), c.text) << c.text.toStdString();

    std::mt19937 rng(7);
    for (int len = 1; len < 40; ++len) {
        QByteArray t = RandomBytes(rng, len);
        // A last zero byte would be refused by EncryptStr, as the last test shows, so it is
        // replaced with 1.
        if (t.back() == '\0')
            t.back() = 1;
        EXPECT_EQ(WNDES::DecryptHexToStr(WNDES::EncryptStrToHex(t, "key"), "key"), t);
    }
}

TEST(DesCipher, KeyUsesOnlyFirstEightBytesZeroPadded) {
    EXPECT_EQ(EncryptStrToHex("hello", "12345678AAAA"), EncryptStrToHex("hello", "12345678BBBB"));
    EXPECT_EQ(WNDES::EncryptStr("hello", "abc"), WNDES::EncryptStr("hello", QByteArray("abc\0\0\0\0\0", 8)));
    EXPECT_EQ(WNDES::EncryptStr("hello", ""), WNDES::EncryptStr("hello", QByteArray(8, '\0')));
    // A 32-character key behaves exactly like its first 8 characters.
    EXPECT_EQ(EncryptStrToHex("v", "0cc175b9c0f1b6a831c399e269772661"), EncryptStrToHex("v", "0cc175b9"));
    EXPECT_NE(EncryptStrToHex("hello", "12345678"), EncryptStrToHex("hello", "22345678"));
    // The low bit of each key byte is parity, dropped by PC-1.
    EXPECT_EQ(EncryptStrToHex("hello", "12345678"), EncryptStrToHex("hello", "12345679"));
    // A wrong key gives other text, not an error.
    EXPECT_NE(DecryptHexToStr(EncryptStrToHex("hello", "right"), "wrong"), "hello");
}

TEST(DesCipher, ShortInputsAreCut) {
    const QByteArray hex = WNDES::EncryptStrToHex("abcdefghij", "k");  // 32 digits
    // A stray odd digit after whole blocks is ignored.
    EXPECT_EQ(WNDES::DecryptHexToStr(hex + "F", "k"), QByteArray("abcdefghij"));
    // 30 digits: the second block is partial and dropped.
    EXPECT_EQ(WNDES::DecryptHexToStr(hex.left(30), "k"), QByteArray("abcdefgh"));
}

TEST(DesCipher, RefusesTrailingZeroAndNonHex) {
    EXPECT_EQ(ErrorOf([] { WNDES::EncryptStr(QByteArray("ab\0", 3), "k"); }),
              "Error: the last char is NULL char.");
    EXPECT_EQ(ErrorOf([] { EncryptStrToHex(QString("ab") + QChar(0), "k"); }),
              "Error: the last char is NULL char.");
    for (const char* bad : {"0x1F", "G0", "00 0", "AB-C"})
        EXPECT_EQ(ErrorOf([&] { DecryptHexToStr(QString::fromLatin1(bad), "k"); }), "Error: not a Hex String")
            << bad;
    // A full-width letter is refused even though it looks like hex.
    EXPECT_EQ(ErrorOf([] { DecryptHexToStr(QString::fromUtf8("Ａ0"), "k"); }), "Error: not a Hex String");
    // HexToInt gives 0 for empty input and accepts either letter case.
    EXPECT_EQ(WNDES::HexToInt(""), 0u);
    EXPECT_EQ(WNDES::HexToInt("fF"), 255u);
    EXPECT_EQ(WNDES::HexToInt("1a2B"), 0x1A2Bu);
}
