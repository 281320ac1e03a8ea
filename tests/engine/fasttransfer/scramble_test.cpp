#include "engine/transfer/fast/FastStreamSendState.h"

#include <gtest/gtest.h>
#include <vector>

// The peer unscrambles by the rule itself: the key is XORed into the last
// byte and every second byte before it, whatever the length and alignment.
TEST(ScrambleBlock, KeysTheLastByteAndEverySecondBeforeIt)
{
    for (const int offset : {0, 1, 3}) {
        for (const int length : {0, 1, 2, 7, 8, 9, 15, 16, 17, 479, 480, 4095, 4096}) {
            std::vector<char> original(size_t(offset + length));
            for (size_t i = 0; i < original.size(); ++i)
                original[i] = char(i * 37 + 11);
            std::vector<char> data = original;
            const uint8_t key = 0xA5;
            ScrambleBlock(data.data() + offset, length, key);
            for (int i = 0; i < length; ++i) {
                const bool keyed = (length - 1 - i) % 2 == 0;
                const char expected = keyed ? char(uint8_t(original[size_t(offset + i)]) ^ key) : original[size_t(offset + i)];
                ASSERT_EQ(data[size_t(offset + i)], expected) << "offset " << offset << ", length " << length << ", byte " << i;
            }
            for (int i = 0; i < offset; ++i)
                ASSERT_EQ(data[size_t(i)], original[size_t(i)]);
            ScrambleBlock(data.data() + offset, length, key);
            EXPECT_EQ(data, original) << "length " << length;
        }
    }
}
