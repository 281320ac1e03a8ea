/*
 * Reads a frame body field by field: every read goes through Take, which checks the count against
 * the bytes left and advances the position, or throws EProtocolError naming the command and the
 * kind of field when the body is too short. Integers are put together little-endian byte by byte,
 * and texts carry a 1-byte or 2-byte length prefix and are decoded with FromAnsi.
 */
#include "PacketReader.h"

#include "engine/protocol/ProtocolError.h"
#include "platform/AnsiText.h"

#include <cstring>

namespace {

// The value is built in the unsigned type so the shifts are well defined, then cast back; bytes
// 0x34 0x12 give 0x1234.
template <typename T>
T GetLE(const char* src)
{
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        u |= U(uint8_t(src[i])) << (8 * i);
    return T(u);
}

}  // namespace

// A negative size is clamped to 0, so any read of one byte or more throws instead of reading.
TPacketReader::TPacketReader(const char* body, int size, uint8_t code)
    : fData(body), fSize(size < 0 ? 0 : size), fCode(code)
{
}

const char* TPacketReader::Take(int count, const char* what)
{
    // Comparing against fSize - fPos cannot overflow the way fPos + count could; a negative count,
    // as from ReadBytes(-1), is refused too.
    if (count < 0 || count > fSize - fPos)
        throw EProtocolError(QStringLiteral("命令 0x%1 的包体太短：读取%2需要 %3 字节，只剩 %4 字节")
                                 .arg(fCode, 2, 16, QLatin1Char('0'))
                                 .arg(QString::fromUtf8(what))
                                 .arg(count)
                                 .arg(fSize - fPos));
    const char* p = fData + fPos;
    fPos += count;
    return p;
}

uint8_t TPacketReader::ReadByte() { return uint8_t(*Take(1, "byte")); }

bool TPacketReader::ReadFlag() { return ReadByte() == 1; }

uint16_t TPacketReader::ReadWord() { return GetLE<uint16_t>(Take(2, "2-byte")); }

int16_t TPacketReader::ReadSmallInt() { return GetLE<int16_t>(Take(2, "2-byte")); }

uint32_t TPacketReader::ReadCardinal() { return GetLE<uint32_t>(Take(4, "4-byte")); }

int32_t TPacketReader::ReadInteger() { return GetLE<int32_t>(Take(4, "4-byte")); }

int64_t TPacketReader::ReadInt64() { return GetLE<int64_t>(Take(8, "8-byte")); }

double TPacketReader::ReadTime()
{
    // The eight bytes are a little-endian double, and memcpy moves the bit pattern without
    // breaking aliasing rules.
    const uint64_t bits = GetLE<uint64_t>(Take(8, "time"));
    double days;
    std::memcpy(&days, &bits, sizeof(days));
    return days;
}

QByteArray TPacketReader::ReadShortBytes()
{
    // The length byte is taken as unsigned, so a prefix of 0xC8 means 200 bytes, not a negative
    // count.
    const int n = uint8_t(*Take(1, "short text length"));
    const char* p = Take(n, "short text");
    return QByteArray(p, n);
}

QString TPacketReader::ReadShortText() { return FromAnsi(ReadShortBytes()); }

void TPacketReader::SkipShortText()
{
    const int n = uint8_t(*Take(1, "short text length"));
    Take(n, "short text");
}

QByteArray TPacketReader::ReadLongBytes()
{
    const int n = GetLE<uint16_t>(Take(2, "long text length"));
    const char* p = Take(n, "long text");
    return QByteArray(p, n);
}

QString TPacketReader::ReadLongText() { return FromAnsi(ReadLongBytes()); }

QByteArray TPacketReader::ReadBytesToEnd()
{
    // With nothing left this gives an empty array: Take(0) succeeds.
    const int n = Remaining();
    return QByteArray(Take(n, "rest"), n);
}

QString TPacketReader::ReadTextToEnd() { return FromAnsi(ReadBytesToEnd()); }

QByteArray TPacketReader::ReadBytes(int count)
{
    const char* p = Take(count, "bytes");
    return QByteArray(p, count);
}

void TPacketReader::Skip(int count) { Take(count, "bytes"); }
