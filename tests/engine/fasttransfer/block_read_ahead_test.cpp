#include "engine/transfer/fast/BlockReadAhead.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class BlockReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fFile.setFileName(fDir.filePath(QStringLiteral("source.bin")));
        ASSERT_TRUE(fFile.open(QIODevice::ReadWrite));
        for (int i = 0; i < kSize; ++i)
            fContent.append(char(i % 251));
        ASSERT_EQ(fFile.write(fContent), kSize);
        ASSERT_TRUE(fFile.flush());
    }

    QByteArray Expected(int64_t offset, int length) const { return fContent.mid(offset, length); }

    static constexpr int kSize = 10000;  // 20 blocks of 480 and a short one of 400
    static constexpr int kBlock = 480;
    QTemporaryDir fDir;
    QFile fFile;
    QByteArray fContent;
};

// Blocks in order come from few reads; blocks sent again from behind, in the
// middle of the run, are the file's own bytes and do not disturb the run.
TEST_F(BlockReadAheadTest, InOrderAndResentBlocksAreTheFilesBytes)
{
    TBlockReadAhead source(fFile.handle(), kSize, 4 * kBlock);
    const int blocks = kSize / kBlock + 1;
    for (int i = 0; i < blocks; ++i) {
        const int64_t offset = int64_t(i) * kBlock;
        const int length = int(std::min<int64_t>(kBlock, kSize - offset));
        EXPECT_EQ(QByteArray(source.Bytes(offset, length), length), Expected(offset, length)) << "block " << i;
        if (i % 5 == 4) {
            // Four blocks back: behind the piece now being served.
            const int64_t back = offset - 4 * kBlock;
            EXPECT_EQ(QByteArray(source.Bytes(back, kBlock), kBlock), Expected(back, kBlock)) << "again " << i;
        }
    }
    // 21 blocks in pieces of 4, and the 4 sent again: 6 + 4 reads, not 25.
    EXPECT_EQ(source.Reads(), 10);
}

TEST_F(BlockReadAheadTest, AShortFileIsAFailureNotStaleBytes)
{
    // The announced size is larger than the file: the tail cannot be read.
    TBlockReadAhead source(fFile.handle(), kSize + 1000, 8 * kBlock);
    EXPECT_EQ(QByteArray(source.Bytes(0, kBlock), kBlock), Expected(0, kBlock));
    EXPECT_THROW(source.Bytes(int64_t(kSize / kBlock) * kBlock, kBlock), std::runtime_error);
    // Nothing of the failed piece is served afterwards.
    EXPECT_THROW(source.Bytes(int64_t(kSize / kBlock) * kBlock + kBlock, kBlock), std::runtime_error);
    TBlockReadAhead closed(-1, kSize, kBlock);
    EXPECT_THROW(closed.Bytes(0, kBlock), std::runtime_error);
}

}  // namespace
