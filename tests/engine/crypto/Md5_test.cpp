/*
 * Checks the MD5 helpers against known digests, in lower- and upper-case hex, and checks that
 * hashing a file read in chunks matches hashing the same bytes in memory.
 */
#include "engine/crypto/Md5.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Md5, Rfc1321VectorsAndFiles) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Md5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Larger than one read chunk, so the chunked path is exercised.
    QByteArray data;
    // 200000 bytes; the char cast wraps i*7 modulo 256, so every byte value occurs.
    for (int i = 0; i < 200000; ++i)
        data.append(static_cast<char>(i * 7));
    QFile f(dir.filePath("big.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    EXPECT_EQ(Md5HexOfFile(f.fileName()), Md5Hex(data));
    // A file that cannot be opened gives an empty string rather than an exception.
    EXPECT_EQ(Md5HexOfFile(dir.filePath("missing")), QString());
}
