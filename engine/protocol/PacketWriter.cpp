/*
 * Builds one outgoing frame: a 3-byte header (code, then total length little-endian) followed by
 * the fields in call order. Every write goes through Grow, which checks the frame limit, enlarges
 * the buffer and rewrites the length, so the header matches the bytes at every point. Texts are
 * converted with ToAnsi and given a 1-byte or 2-byte length prefix; a value that does not fit
 * throws EFieldTooLong before any byte of it is written, leaving the frame as it was.
 */
#include "PacketWriter.h"

#include "engine/protocol/FieldTooLong.h"
#include "platform/AnsiText.h"

#include <cstring>

namespace {

template <typename T>
void PutLE(char* dst, T value)
{
    using U = std::make_unsigned_t<T>;
    U u = U(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        dst[i] = char(uint8_t(u >> (8 * i)));
}

}  // namespace

TPacketWriter::TPacketWriter(uint8_t code, int bodyHint)
{
    // The hint only reserves room to spare reallocations; a negative hint counts as zero. The
    // length starts at HeaderLength, so a frame with no body is 3 bytes long.
    fFrame.reserve(HeaderLength + qMax(0, bodyHint));
    fFrame.resize(HeaderLength);
    fFrame[0] = char(code);
    PutLE<uint16_t>(fFrame.data() + 1, HeaderLength);
}

char* TPacketWriter::Grow(qsizetype bytes, const char* field)
{
    const qsizetype old = fFrame.size();
    // The limit reported is the room still left, MaxFrameLength minus the current size, not the
    // whole frame limit.
    if (old + bytes > MaxFrameLength)
        throw EFieldTooLong(QString::fromUtf8(field), bytes, MaxFrameLength - old);
    fFrame.resize(old + bytes);
    PutLE<uint16_t>(fFrame.data() + 1, uint16_t(fFrame.size()));
    // The pointer is valid only until the next Grow, since resize may move the buffer.
    return fFrame.data() + old;
}

TPacketWriter& TPacketWriter::WriteByte(uint8_t value, const char* field)
{
    *Grow(1, field) = char(value);
    return *this;
}

TPacketWriter& TPacketWriter::WriteFlag(bool value, const char* field) { return WriteByte(value ? 1 : 0, field); }

TPacketWriter& TPacketWriter::WriteWord(uint16_t value, const char* field)
{
    PutLE(Grow(2, field), value);
    return *this;
}

TPacketWriter& TPacketWriter::WriteSmallInt(int16_t value, const char* field)
{
    PutLE(Grow(2, field), value);
    return *this;
}

TPacketWriter& TPacketWriter::WriteCardinal(uint32_t value, const char* field)
{
    PutLE(Grow(4, field), value);
    return *this;
}

TPacketWriter& TPacketWriter::WriteInteger(int32_t value, const char* field)
{
    PutLE(Grow(4, field), value);
    return *this;
}

TPacketWriter& TPacketWriter::WriteInt64(int64_t value, const char* field)
{
    PutLE(Grow(8, field), value);
    return *this;
}

TPacketWriter& TPacketWriter::WriteTime(double days, const char* field)
{
    uint64_t bits;
    static_assert(sizeof(bits) == sizeof(days));
    std::memcpy(&bits, &days, sizeof(bits));
    PutLE(Grow(8, field), bits);
    return *this;
}

TPacketWriter& TPacketWriter::WriteShortText(const QString& text, const char* field)
{
    return WriteShortBytes(ToAnsi(text), field);
}

TPacketWriter& TPacketWriter::WriteShortBytes(const QByteArray& bytes, const char* field)
{
    // The check is on the encoded bytes, not on characters, and comes before Grow so a refused
    // text leaves the frame untouched.
    if (bytes.size() > MaxShortText)
        throw EFieldTooLong(QString::fromUtf8(field), bytes.size(), MaxShortText);
    // Grow can still throw when the text fits its field but the frame has no room left.
    char* dst = Grow(1 + bytes.size(), field);
    dst[0] = char(uint8_t(bytes.size()));
    // An empty value writes only the prefix byte 0.
    if (!bytes.isEmpty())
        std::memcpy(dst + 1, bytes.constData(), size_t(bytes.size()));
    return *this;
}

TPacketWriter& TPacketWriter::WriteLongText(const QString& text, const char* field)
{
    return WriteLongBytes(ToAnsi(text), field);
}

TPacketWriter& TPacketWriter::WriteLongBytes(const QByteArray& bytes, const char* field)
{
    if (bytes.size() > MaxLongText)
        throw EFieldTooLong(QString::fromUtf8(field), bytes.size(), MaxLongText);
    char* dst = Grow(2 + bytes.size(), field);
    PutLE<uint16_t>(dst, uint16_t(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(dst + 2, bytes.constData(), size_t(bytes.size()));
    return *this;
}

TPacketWriter& TPacketWriter::WriteTextToEnd(const QString& text, const char* field)
{
    // No length prefix is written, so the receiver can only take this as the rest of the body; it
    // must be the last field.
    const QByteArray bytes = ToAnsi(text);
    return WriteBytes(bytes.constData(), int(bytes.size()), field);
}

TPacketWriter& TPacketWriter::WriteBytes(const char* data, int size, const char* field)
{
    // A size of zero or below writes nothing and does not throw.
    if (size <= 0)
        return *this;
    std::memcpy(Grow(size, field), data, size_t(size));
    return *this;
}
