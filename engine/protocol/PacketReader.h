#pragma once
// Reads the fields of one frame body in order. It never reads past the body:
// a body shorter than the fields asked for throws EProtocolError.
#include <QByteArray>
#include <QString>
#include <cstdint>

class TPacketReader {
public:
    // The bytes must outlive the reader.
    TPacketReader(const char* body, int size, uint8_t code = 0);
    // code is an int so that a plain number picks this constructor over the
    // one above (through QByteArray's conversion to const char*).
    explicit TPacketReader(const QByteArray& body, int code = 0)
        : TPacketReader(body.constData(), int(body.size()), uint8_t(code))
    {
    }
    // The reader keeps a pointer into the bytes: a temporary would be freed
    // before the first read.
    explicit TPacketReader(QByteArray&& body, int code = 0) = delete;

    uint8_t ReadByte();
    // A flag is true only when its byte is exactly 1.
    bool ReadFlag();
    uint16_t ReadWord();
    int16_t ReadSmallInt();
    uint32_t ReadCardinal();
    int32_t ReadInteger();
    int64_t ReadInt64();
    double ReadTime();
    QString ReadShortText();
    QByteArray ReadShortBytes();
    // Passes over a short text without decoding it: the hot paths that ignore
    // a field spare the character conversion.
    void SkipShortText();
    QString ReadLongText();
    QByteArray ReadLongBytes();
    QString ReadTextToEnd();
    QByteArray ReadBytesToEnd();
    QByteArray ReadBytes(int count);
    void Skip(int count);

    uint8_t Code() const { return fCode; }
    int Size() const { return fSize; }
    int Position() const { return fPos; }
    int Remaining() const { return fSize - fPos; }
    bool AtEnd() const { return fPos >= fSize; }
    const char* Data() const { return fData; }

private:
    const char* Take(int count, const char* what);
    const char* fData;
    int fSize;
    int fPos = 0;
    uint8_t fCode;
};
