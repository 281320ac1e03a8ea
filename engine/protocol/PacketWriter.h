#pragma once
// Builds one frame: command byte, 16-bit little-endian total length (header
// included), then the body fields in order. Every field encoding of the server
// protocol lives here; builders write fields only through it.
#include <QByteArray>
#include <QString>
#include <cstdint>

class TPacketWriter {
public:
    static constexpr int HeaderLength = 3;
    static constexpr int MaxFrameLength = 32767;
    static constexpr int MaxShortText = 255;
    static constexpr int MaxLongText = 65535;

    // bodyHint: expected body size, so that the frame is allocated once.
    explicit TPacketWriter(uint8_t code, int bodyHint = 0);

    TPacketWriter& WriteByte(uint8_t value, const char* field = "byte");
    TPacketWriter& WriteFlag(bool value, const char* field = "flag");
    TPacketWriter& WriteWord(uint16_t value, const char* field = "2-byte");
    TPacketWriter& WriteSmallInt(int16_t value, const char* field = "2-byte");
    TPacketWriter& WriteCardinal(uint32_t value, const char* field = "4-byte");
    TPacketWriter& WriteInteger(int32_t value, const char* field = "4-byte");
    TPacketWriter& WriteInt64(int64_t value, const char* field = "8-byte");
    // Days since 30 December 1899 as a little-endian IEEE double.
    TPacketWriter& WriteTime(double days, const char* field = "time");
    // 1-byte length + CP936 bytes. Throws EFieldTooLong over 255 bytes.
    TPacketWriter& WriteShortText(const QString& text, const char* field);
    TPacketWriter& WriteShortBytes(const QByteArray& bytes, const char* field);
    // 2-byte length + CP936 bytes. Throws EFieldTooLong when it cannot fit.
    TPacketWriter& WriteLongText(const QString& text, const char* field);
    TPacketWriter& WriteLongBytes(const QByteArray& bytes, const char* field);
    // CP936 text filling the rest of the body; must be the last field.
    TPacketWriter& WriteTextToEnd(const QString& text, const char* field);
    // Raw bytes without a length (binary payloads, the last field).
    TPacketWriter& WriteBytes(const char* data, int size, const char* field);
    TPacketWriter& WriteBytes(const QByteArray& bytes, const char* field)
    {
        return WriteBytes(bytes.constData(), int(bytes.size()), field);
    }

    int Length() const { return int(fFrame.size()); }
    uint8_t Code() const { return uint8_t(fFrame[0]); }
    // The finished frame (the length field is kept up to date by every write).
    const QByteArray& Frame() const { return fFrame; }

private:
    char* Grow(qsizetype bytes, const char* field);
    QByteArray fFrame;
};
