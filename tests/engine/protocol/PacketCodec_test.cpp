/*
 * Tests how TPacketWriter and TPacketReader encode fields. A table of cases writes one field into
 * a frame, checks the exact body bytes, and reads them back to the same value with nothing left
 * over. Integers are little-endian, times are 8-byte doubles, and text is CP936 bytes with a
 * one-byte, two-byte or no length prefix. Further tests pin the flag rule and the 255-byte
 * short-text and 32767-byte frame limits, which throw EFieldTooLong naming the field and leave the
 * frame unchanged. They also check that the reader refuses to read past its body, throwing
 * EProtocolError that names the code.
 */
#include "engine/protocol/FieldTooLong.h"
#include "engine/protocol/PacketReader.h"
#include "engine/protocol/PacketWriter.h"
#include "engine/protocol/ProtocolError.h"
#include "platform/AnsiText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// One row: how a field is written, the body bytes it must produce, and a
// check that reading those bytes gives the value back.
struct CodecCase {
    const char* Name;
    std::function<void(TPacketWriter&)> Write;
    QByteArray Body;
    std::function<void(TPacketReader&)> ReadBack;
};

}  // namespace

TEST(PacketCodec, EveryFieldKindWritesAndReadsItsEncoding)
{
    // Two characters that take 4 CP936 bytes, used in the text cases.
    const QString chinese = QStringLiteral("中文");
    const std::vector<CodecCase> cases = {
        {"byte", [](auto& w) { w.WriteByte(0xAB); }, Hex("ab"), [](auto& r) { EXPECT_EQ(r.ReadByte(), 0xAB); }},
        {"flag", [](auto& w) { w.WriteFlag(true); }, Hex("01"), [](auto& r) { EXPECT_TRUE(r.ReadFlag()); }},
        {"word", [](auto& w) { w.WriteWord(0x1234); }, Hex("3412"), [](auto& r) { EXPECT_EQ(r.ReadWord(), 0x1234); }},
        {"smallint", [](auto& w) { w.WriteSmallInt(-2); }, Hex("feff"),
         [](auto& r) { EXPECT_EQ(r.ReadSmallInt(), -2); }},
        {"cardinal", [](auto& w) { w.WriteCardinal(0xDEADBEEF); }, Hex("efbeadde"),
         [](auto& r) { EXPECT_EQ(r.ReadCardinal(), 0xDEADBEEFu); }},
        {"integer", [](auto& w) { w.WriteInteger(-1); }, Hex("ffffffff"),
         [](auto& r) { EXPECT_EQ(r.ReadInteger(), -1); }},
        {"int64", [](auto& w) { w.WriteInt64(0x0102030405060708LL); }, Hex("0807060504030201"),
         [](auto& r) { EXPECT_EQ(r.ReadInt64(), 0x0102030405060708LL); }},
        {"time", [](auto& w) { w.WriteTime(1.5); }, Hex("000000000000f83f"),
         [](auto& r) { EXPECT_DOUBLE_EQ(r.ReadTime(), 1.5); }},
        {"short text", [](auto& w) { w.WriteShortText(QStringLiteral("abc"), "f"); }, Hex("03616263"),
         [](auto& r) { EXPECT_EQ(r.ReadShortText(), QStringLiteral("abc")); }},
        {"short text CP936", [&](auto& w) { w.WriteShortText(chinese, "f"); }, Hex("04d6d0cec4"),
         [&](auto& r) { EXPECT_EQ(r.ReadShortText(), chinese); }},
        {"skipped short text", [&](auto& w) { w.WriteShortText(chinese, "f").WriteByte(7); }, Hex("04d6d0cec407"),
         [](auto& r) { r.SkipShortText(); EXPECT_EQ(r.ReadByte(), 7); }},
        {"empty short text", [](auto& w) { w.WriteShortText(QString(), "f"); }, Hex("00"),
         [](auto& r) { EXPECT_TRUE(r.ReadShortText().isEmpty()); }},
        {"long text", [&](auto& w) { w.WriteLongText(chinese, "f"); }, Hex("0400d6d0cec4"),
         [&](auto& r) { EXPECT_EQ(r.ReadLongText(), chinese); }},
        {"text to the end", [](auto& w) { w.WriteTextToEnd(QStringLiteral("好a"), "f"); }, Hex("bac361"),
         [](auto& r) { EXPECT_EQ(r.ReadTextToEnd(), QStringLiteral("好a")); }},
    };
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPacketWriter w(0x3A);
        c.Write(w);
        const QByteArray frame = w.Frame();
        // A frame is the 3-byte header and the body, nothing more.
        ASSERT_EQ(frame.size(), 3 + c.Body.size());
        EXPECT_EQ(uint8_t(frame[0]), 0x3A);
        // Bytes 1 and 2 hold the total frame length, low byte first; a 1-byte body gives 4, stored
        // as 04 00.
        EXPECT_EQ(uint8_t(frame[1]) | uint8_t(frame[2]) << 8, frame.size());
        EXPECT_EQ(frame.mid(3).toHex(), c.Body.toHex());
        // The reader gets only the body, with code 0x3A for its error texts.
        TPacketReader r(c.Body, 0x3A);
        c.ReadBack(r);
        // Reading must consume exactly the bytes that were written.
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(PacketCodec, FlagIsTrueOnlyForExactlyOne)
{
    // Only 0x01 reads as true; 0x00, 0x02 and 0xFF all read as false.
    const QByteArray body = Hex("000102ff");
    TPacketReader r(body);
    EXPECT_FALSE(r.ReadFlag());
    EXPECT_TRUE(r.ReadFlag());
    EXPECT_FALSE(r.ReadFlag());
    EXPECT_FALSE(r.ReadFlag());
}

TEST(PacketCodec, ShortTextOf255CP936BytesFitsAnd256IsRefusedNamingTheField)
{
    const QString fits = QString(127, QChar(0x4E2D)) + QLatin1Char('a');  // 127 × "中" + "a"
    // Each of the 127 characters takes 2 bytes: 127 × 2 + 1 = 255, the most a one-byte length can
    // hold.
    ASSERT_EQ(AnsiLength(fits), 255);
    TPacketWriter w(0x01);
    w.WriteShortText(fits, "ServerExponent");
    const QByteArray body = w.Frame().mid(3);
    EXPECT_EQ(uint8_t(body[0]), 255);
    TPacketReader r(body);
    EXPECT_EQ(r.ReadShortText(), fits);

    // 128 × 2 = 256 bytes, one more than the limit.
    const QString over = QString(128, QChar(0x4E2D));
    TPacketWriter w2(0x01);
    // One byte goes in first so the check at the end can show the length is still 4 (3 + 1) after
    // the refusal.
    w2.WriteByte(7);
    try {
        w2.WriteShortText(over, "Watchword");
        FAIL() << "a 256-byte short text was accepted";
    } catch (const EFieldTooLong& e) {
        EXPECT_EQ(e.Field(), QStringLiteral("Watchword"));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Watchword")));
        // The message names both the field and the refused byte count, 256.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("256")));
    }
    // The refused field left the frame as it was.
    EXPECT_EQ(w2.Length(), 4);
}

TEST(PacketCodec, LongTextThatWouldOverflowTheFrameIsRefused)
{
    // 3 header + 2 length bytes + 32762 text bytes = 32767, the largest frame.
    TPacketWriter fits(0x3A);
    // The 2-byte length prefix makes 3 + 2 + 32762 = 32767.
    fits.WriteLongBytes(QByteArray(32762, 'x'), "Text");
    EXPECT_EQ(fits.Length(), 32767);
    EXPECT_EQ(uint8_t(fits.Frame()[1]) | uint8_t(fits.Frame()[2]) << 8, 32767);

    TPacketWriter over(0x3A);
    // One text byte more, 32768 in all, is refused.
    EXPECT_THROW(over.WriteLongText(QString(32763, QLatin1Char('x')), "Text"), EFieldTooLong);
    TPacketWriter way(0x3A);
    try {
        // 70000 is more than a 2-byte length can hold, and the field name is still reported.
        way.WriteLongText(QString(70000, QLatin1Char('x')), "Content");
        FAIL();
    } catch (const EFieldTooLong& e) {
        EXPECT_EQ(e.Field(), QStringLiteral("Content"));
    }
    // Integers after a big field are checked too.
    TPacketWriter full(0x3A);
    // 3 + 32764 = 32767 fills the frame, so no 4-byte integer can follow.
    full.WriteBytes(QByteArray(32764, 'x'), "Data");
    EXPECT_THROW(full.WriteCardinal(1, "Count"), EFieldTooLong);
    EXPECT_EQ(full.Length(), 32767);
}

TEST(PacketCodec, ReaderNeverReadsPastTheBody)
{
    const QByteArray body = Hex("0a616263");  // short text claims 10 bytes, 3 follow
    // Each read overruns the 4-byte body in its own way: a 10-byte text with 3 bytes behind it, a
    // long-text length of 0x610A, 4 + 1 bytes, 8 bytes, 5 bytes and a negative count.
    const std::vector<std::pair<const char*, std::function<void(TPacketReader&)>>> reads = {
        {"short text", [](auto& r) { r.ReadShortText(); }},
        {"skipped short text", [](auto& r) { r.SkipShortText(); }},
        {"long text", [](auto& r) { r.ReadLongText(); }},
        {"cardinal+byte", [](auto& r) { r.ReadCardinal(); r.ReadByte(); }},
        {"int64", [](auto& r) { r.ReadInt64(); }},
        {"time", [](auto& r) { r.ReadTime(); }},
        {"bytes", [](auto& r) { r.ReadBytes(5); }},
        {"negative bytes", [](auto& r) { r.ReadBytes(-1); }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        TPacketReader r(body, 0x3A);
        try {
            read(r);
            FAIL() << "read past the body";
        } catch (const EProtocolError& e) {
            // The error names the frame code as 0x3a.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("0x3a"))) << e.what();
        }
        // A failed read leaves the position inside the body.
        EXPECT_LE(r.Position(), r.Size());
    }
    const QByteArray none;
    // With an empty body, text to the end is just empty, while a one-byte read throws.
    TPacketReader empty(none, 0x1E);
    EXPECT_TRUE(empty.ReadTextToEnd().isEmpty());
    EXPECT_THROW(empty.ReadByte(), EProtocolError);
}
