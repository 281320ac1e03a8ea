#include "platform/AnsiText.h"

#include <gtest/gtest.h>

TEST(AnsiText, RoundTripsCharactersOutsideGb2312)
{
    // 鎔 and 喆 are GBK but not GB2312; 㐀 (U+3400) and an emoji are not CP936 at all.
    const QString text = QStringLiteral("a中文鎔喆b");
    const QByteArray bytes = ToAnsi(text);
    EXPECT_EQ(bytes, QByteArray("a\xD6\xD0\xCE\xC4\xE6g\x86\xB4" "b"));
    EXPECT_EQ(FromAnsi(bytes), text);
    EXPECT_EQ(AnsiLength(text), 10);

    EXPECT_EQ(ToAnsi(QStringLiteral("x㐀y")), QByteArray("x?y"));
    EXPECT_EQ(ToAnsi(QString()), QByteArray());
    EXPECT_EQ(FromAnsi(QByteArray()), QString());
    // A broken lead byte at the end decodes to a replacement, never a crash.
    EXPECT_EQ(FromAnsi(QByteArray("ab\xD6")), QStringLiteral("ab") + QChar(0xFFFD));
}

TEST(AnsiText, LeftNeverSplitsADoubleByteCharacter)
{
    const QString text = QStringLiteral("ab中文cd");  // 2 + 4 + 2 bytes
    const struct {
        int max;
        const char16_t* expected;
    } cases[] = {
        {-1, u""}, {0, u""}, {2, u"ab"}, {3, u"ab"}, {4, u"ab中"}, {5, u"ab中"},
        {6, u"ab中文"}, {7, u"ab中文c"}, {8, u"ab中文cd"}, {100, u"ab中文cd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiLeft(text, c.max), QString::fromUtf16(c.expected)) << c.max;
        EXPECT_LE(AnsiLength(AnsiLeft(text, c.max)), std::max(c.max, 0)) << c.max;
    }
    // Characters CP936 lacks are kept, not replaced by '?'; a surrogate pair stays whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(AnsiLeft(QStringLiteral("㐀中x"), 3), QStringLiteral("㐀中"));
    EXPECT_EQ(AnsiLeft(emoji + QStringLiteral("ab"), 1), QString());
    EXPECT_EQ(AnsiLeft(emoji + QStringLiteral("ab"), 3), emoji + QStringLiteral("a"));

    EXPECT_EQ(AnsiLeftBytes(QByteArray("a\xD6\xD0" "b"), 2), QByteArray("a"));
    EXPECT_EQ(AnsiLeftBytes(QByteArray("a\xD6\xD0" "b"), 3), QByteArray("a\xD6\xD0"));
    // 鎔 is E6 67: its trail byte looks like 'g' and must stay with its lead byte.
    EXPECT_EQ(AnsiLeftBytes(QByteArray("\xE6g\x86\xB4"), 3), QByteArray("\xE6g"));
    EXPECT_EQ(AnsiLeft(QStringLiteral("鎔喆"), 3), QStringLiteral("鎔"));
}

TEST(AnsiText, DecodesNamedCharsets)
{
    bool ok = false;
    EXPECT_EQ(FromCharset(QByteArray("\x81\x30\x81\x30"), "GB18030", &ok), QStringLiteral("\u0080"));
    EXPECT_TRUE(ok);
    FromCharset(QByteArray("x"), "NO-SUCH-CHARSET", &ok);
    EXPECT_FALSE(ok);
}
