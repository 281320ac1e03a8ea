/*
 * Checks the text cipher in both directions: AESEncryptStr must give the same upper-case hex for
 * the same text and key, in whole 32-digit groups (one 16-byte block each), and AESDecyptStr must
 * restore the text from either letter case. Damaged or malformed cipher text must end in a
 * std::runtime_error or in text other than the original, never in a crash.
 */
#include "engine/crypto/AesCipher.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <stdexcept>

TEST(AesCipher, RoundTripIsDeterministicUpperHex) {
    const QString key = QString::fromUtf8("机器密钥GenuineIntel-12345");
    // The cases are empty, one character, mixed Chinese with a non-CP936 letter, and 300
    // characters spanning many blocks; the pattern's "+" means even empty text yields at least one
    // 32-digit block.
    for (const QString& text : {QString(), QString("p"), QString::fromUtf8("口令：中文 password ä"),
                                QString(300, 'x')}) {
        const QString c1 = AESEncryptStr(text, key);
        EXPECT_EQ(c1, AESEncryptStr(text, key));
        EXPECT_TRUE(QRegularExpression("^([0-9A-F]{32})+$").match(c1).hasMatch()) << c1.toStdString();
        // A character outside CP936 is stored as '?', like every CP936 boundary.
        QString expected = text;
        expected.replace(QString::fromUtf8("ä"), "?");
        EXPECT_EQ(AESDecyptStr(c1, key), expected);
        EXPECT_EQ(AESDecyptStr(c1.toLower(), key), expected);
    }
    EXPECT_NE(AESEncryptStr("secret", "key1"), AESEncryptStr("secret", "key2"));
}

TEST(AesCipher, WrongKeyOrDamageNeverCrashes) {
    const QString c = AESEncryptStr("my saved password", "right key");
    // A wrong key either fails the padding check or gives other text.
    try {
        EXPECT_NE(AESDecyptStr(c, "wrong key"), "my saved password");
    } catch (const std::runtime_error&) {
    }
    QString flipped = c;
    // Changes only the final hex digit, so just the last block is damaged.
    flipped[flipped.size() - 1] = flipped.back() == 'A' ? 'B' : 'A';
    try {
        EXPECT_NE(AESDecyptStr(flipped, "right key"), "my saved password");
    } catch (const std::runtime_error&) {
    }
    // Refused inputs: non-hex letters, an odd digit count, 30 digits (short of a block), and a
    // non-hex prefix.
    for (const QString& bad : {QString("XYZ"), c.left(c.size() - 1), c.left(30), QString("zz") + c})
        EXPECT_THROW(AESDecyptStr(bad, "right key"), std::runtime_error) << bad.toStdString();
    EXPECT_EQ(AESDecyptStr("", "right key"), QString());
}
