/*
 * Checks the RSA layer: generated keys and cipher texts stay within 254 upper-case hex digits,
 * decryption inverts the randomised encryption, and bad inputs end in std::runtime_error.
 * GenerateCheckedKeyPair is also driven through an RsaOperations set of replaceable generate,
 * encrypt and decrypt functions, to show that it retries a set number of times and then gives up
 * with a message. Most tests share one key pair, built on first use.
 */
#include "engine/crypto/RsaCipher.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {
const RsaKeyPair& Pair() {
    // A function-local static is built once, on first call, so the costly key generation runs once
    // for all tests.
    static const RsaKeyPair pair = [] {
        RsaKeyPair p;
        GetDNE(p.D, p.N, p.E);
        return p;
    }();
    return pair;
}
}  // namespace

TEST(RsaCipher, KeysAndCipherTextsFitShortTexts) {
    const QRegularExpression hex("^[0-9A-F]+$");
    for (const QString* v : {&Pair().D, &Pair().N, &Pair().E}) {
        EXPECT_LE(v->size(), 254);
        EXPECT_TRUE(hex.match(*v).hasMatch()) << v->toStdString();
    }
    // 254 hex digits times 4 bits each is 1016 bits.
    EXPECT_EQ(Pair().N.size(), 254);  // 1016 bits
    // Even at the largest allowed plain text, the cipher text is exactly the modulus width.
    const QString c = QuorvixRSAEncrypt(QString(kRsaMaxPlainBytes, 'x'), Pair().E, Pair().N);
    EXPECT_EQ(c.size(), 254);
    EXPECT_TRUE(hex.match(c).hasMatch());
}

TEST(RsaCipher, DecryptInvertsEncrypt) {
    // Empty text, multi-byte text and the maximum length must all round-trip.
    const QString texts[] = {"1234567890", "", QString::fromUtf8("登录密码：abc"), QString(kRsaMaxPlainBytes, 'q')};
    for (const QString& t : texts) {
        const QString c = QuorvixRSAEncrypt(t, Pair().E, Pair().N);
        EXPECT_EQ(QuorvixRSADecrypt(c, Pair().D, Pair().N), t);
        // Randomised padding: the same text enciphers differently each time.
        EXPECT_NE(c, QuorvixRSAEncrypt(t, Pair().E, Pair().N));
    }
    // Blanks around the values (as read from fixed buffers) are tolerated.
    EXPECT_EQ(QuorvixRSADecrypt(" " + QuorvixRSAEncrypt("abc", Pair().E + " ", Pair().N), Pair().D, Pair().N + " "),
              "abc");
}

TEST(RsaCipher, BadInputsAreErrors) {
    EXPECT_THROW(QuorvixRSAEncrypt(QString(kRsaMaxPlainBytes + 1, 'x'), Pair().E, Pair().N), std::runtime_error);
    EXPECT_THROW(QuorvixRSAEncrypt("a", "10001", "12345"), std::runtime_error);  // not a 1016-bit modulus
    EXPECT_THROW(QuorvixRSAEncrypt("a", "XYZ", Pair().N), std::runtime_error);
    const QString c = QuorvixRSAEncrypt("secret", Pair().E, Pair().N);
    EXPECT_THROW(QuorvixRSADecrypt("not hex", Pair().D, Pair().N), std::runtime_error);
    // A cipher value equal to the modulus is out of range and refused.
    EXPECT_THROW(QuorvixRSADecrypt(Pair().N, Pair().D, Pair().N), std::runtime_error);  // >= modulus
    RsaKeyPair other;
    GetDNE(other.D, other.N, other.E);
    // Another pair's private exponent with this modulus must throw, not return text.
    EXPECT_THROW(QuorvixRSADecrypt(c, other.D, Pair().N), std::runtime_error);
}

TEST(RsaCipher, CheckedKeyPairRoundTripsAndGivesUpWhenBroken) {
    // Three tries are allowed here; a working layer needs only one.
    const RsaKeyPair p = GenerateCheckedKeyPair(3, 0);
    EXPECT_EQ(QuorvixRSADecrypt(QuorvixRSAEncrypt("1234567890", p.E, p.N), p.D, p.N), "1234567890");

    int calls = 0;
    // Each generation is counted, and decryption always throws, so every check fails.
    RsaOperations broken{[&](QString& d, QString& n, QString& e) {
                             ++calls;
                             GetDNE(d, n, e);
                         },
                         &QuorvixRSAEncrypt,
                         [](const QString&, const QString&, const QString&) -> QString {
                             throw std::runtime_error("decipher failed");
                         }};
    try {
        GenerateCheckedKeyPair(broken, 3, 0);
        FAIL() << "a broken layer must not yield a key pair";
    } catch (const std::runtime_error& e) {
        // The final error names the number of tries and carries the last underlying message.
        EXPECT_NE(std::string(e.what()).find("3 tries"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("decipher failed"), std::string::npos) << e.what();
    }
    // One key generation per try.
    EXPECT_EQ(calls, 3);

    // A layer that returns the wrong text (no exception) gives up the same way.
    calls = 0;
    // A decrypt that returns wrong text without throwing must count as a failed check too.
    broken.decrypt = [](const QString&, const QString&, const QString&) { return QString("garbage"); };
    EXPECT_THROW(GenerateCheckedKeyPair(broken, 2, 0), std::runtime_error);
    EXPECT_EQ(calls, 2);

    // Blanks around generated values are trimmed before use.
    broken.getDNE = [](QString& d, QString& n, QString& e) {
        GetDNE(d, n, e);
        d = " " + d + "  ";
        n += " ";
        e = "\t" + e;
    };
    broken.decrypt = &QuorvixRSADecrypt;
    const RsaKeyPair t = GenerateCheckedKeyPair(broken, 1, 0);
    EXPECT_EQ(t.D, t.D.trimmed());
    EXPECT_EQ(t.E, t.E.trimmed());
}
