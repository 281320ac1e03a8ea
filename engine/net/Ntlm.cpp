// MD4 and single DES come from libcrypto's low-level interface: NTLM needs
// them and OpenSSL 3 keeps them out of its default provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "engine/net/Ntlm.h"

#include "platform/AnsiText.h"

#include <openssl/des.h>
#include <openssl/md4.h>

#include <cstring>

namespace {

// Header copies these 8 bytes to offset 0 and NtlmGetMessage2 compares them, so both depend on the
// terminating zero being counted.
const char kSignature[] = "NTLMSSP";  // with its terminating zero: 8 bytes

// Little-endian writes at fixed offsets inside a message that Header has already sized.
void PutU16(QByteArray& b, int at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void PutU32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Little-endian reads. Callers check that the bytes lie inside the message first.
quint16 GetU16(const QByteArray& b, int at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

quint32 GetU32(const QByteArray& b, int at)
{
    return quint32(GetU16(b, at)) | (quint32(GetU16(b, at + 2)) << 16);
}

// Appends data to the message and points the security buffer at 'field' to it.
void AddField(QByteArray& msg, int field, const QByteArray& data)
{
    // A security buffer is length, the same length again, and a 32-bit offset. The offset is the
    // message size before the append, so the order of the AddField calls fixes the order of the
    // payloads. Example: in a 32-byte type 1 message, Host "PC" gets length 2 and offset 32, and
    // the next field starts at 34.
    PutU16(msg, field, quint16(data.size()));
    PutU16(msg, field + 2, quint16(data.size()));
    PutU32(msg, field + 4, quint32(msg.size()));
    msg.append(data);
}

// A security buffer's bytes; empty when it points outside the message.
QByteArray ReadField(const QByteArray& msg, int field)
{
    // The 8-byte descriptor itself must lie inside the message.
    if (field + 8 > msg.size())
        return {};
    // Only the first length word is used; the second is ignored.
    const quint32 len = GetU16(msg, field), offset = GetU32(msg, field + 4);
    // Compares len with the room left after offset, so offset + len cannot wrap. Example: offset
    // 40 and length 30 in a 64-byte message gives 30 > 24, so the result is empty.
    if (offset > quint32(msg.size()) || len > quint32(msg.size()) - offset)
        return {};
    return msg.mid(int(offset), int(len));
}

QByteArray Header(quint32 type, int size)
{
    // Zero-filled fixed part: 32 bytes for type 1 and 64 for type 3. Unset fields stay zero.
    QByteArray msg(size, '\0');
    std::memcpy(msg.data(), kSignature, 8);
    PutU32(msg, 8, type);
    return msg;
}

// Low byte first, per UTF-16 code unit. Characters outside the basic plane stay two units.
QByteArray Unicode(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Seven key bytes spread over eight DES key bytes with odd parity.
void DesEncrypt(const unsigned char* key7, const unsigned char* in8, unsigned char* out8)
{
    // Each DES key byte carries seven of the 56 key bits in its upper bits. Example: key[1] is the
    // lowest bit of key7[0] followed by the top six bits of key7[1]. DES_set_odd_parity then sets
    // each lowest bit.
    DES_cblock key;
    key[0] = key7[0];
    for (int i = 1; i < 7; ++i)
        key[i] = (unsigned char)((key7[i - 1] << (8 - i)) | (key7[i] >> i));
    key[7] = (unsigned char)(key7[6] << 1);
    DES_set_odd_parity(&key);
    DES_key_schedule schedule;
    // Unchecked because parity has just been set, and a weak key is not refused here.
    DES_set_key_unchecked(&key, &schedule);
    DES_cblock input;
    std::memcpy(input, in8, 8);
    DES_ecb_encrypt(&input, reinterpret_cast<DES_cblock*>(out8), &schedule, DES_ENCRYPT);
}

}  // namespace

QByteArray NtlmLmHash(const QString& Password)
{
    // Uppercased, converted to ANSI, and cut to 14 bytes. A shorter password is padded with zeros,
    // so an empty one gives 14 zero bytes. Each 7-byte half then encrypts the same fixed 8-byte
    // block.
    QByteArray pw = ToAnsi(Password.toUpper()).left(14);
    pw.append(QByteArray(14 - pw.size(), '\0'));
    static const unsigned char kMagic[8] = {'K', 'G', 'S', '!', '@', '#', '$', '%'};
    QByteArray hash(16, '\0');
    DesEncrypt(reinterpret_cast<const unsigned char*>(pw.constData()), kMagic,
               reinterpret_cast<unsigned char*>(hash.data()));
    DesEncrypt(reinterpret_cast<const unsigned char*>(pw.constData()) + 7, kMagic,
               reinterpret_cast<unsigned char*>(hash.data()) + 8);
    return hash;
}

QByteArray NtlmNtHash(const QString& Password)
{
    // Unlike the LM hash, there is no uppercasing and no length limit: MD4 runs over the UTF-16LE
    // bytes.
    const QByteArray pw = Unicode(Password);
    QByteArray hash(MD4_DIGEST_LENGTH, '\0');
    MD4(reinterpret_cast<const unsigned char*>(pw.constData()), size_t(pw.size()),
        reinterpret_cast<unsigned char*>(hash.data()));
    return hash;
}

QByteArray NtlmResponse(const QByteArray& Hash16, const QByteArray& Challenge8)
{
    // A key of 16 bytes is padded to 21: three 7-byte DES keys, each encrypting the 8-byte
    // challenge into 8 of the 24 output bytes. A short or empty challenge is padded with zeros.
    QByteArray key = Hash16.left(16);
    key.append(QByteArray(21 - key.size(), '\0'));
    QByteArray challenge = Challenge8.left(8);
    challenge.append(QByteArray(8 - challenge.size(), '\0'));
    QByteArray out(24, '\0');
    for (int i = 0; i < 3; ++i)
        DesEncrypt(reinterpret_cast<const unsigned char*>(key.constData()) + 7 * i,
                   reinterpret_cast<const unsigned char*>(challenge.constData()),
                   reinterpret_cast<unsigned char*>(out.data()) + 8 * i);
    return out;
}

QString NtlmGetMessage1(const QString& Host, const QString& Domain)
{
    // Flags are at offset 12, the domain buffer at 16 and the workstation buffer at 24. Host is
    // appended first, so its bytes start at 32 and the domain follows. Both are uppercased ANSI,
    // whatever the Unicode flag says.
    QByteArray msg = Header(1, 32);
    PutU32(msg, 12, NTLM_NEGOTIATE_UNICODE | NTLM_NEGOTIATE_OEM | NTLM_REQUEST_TARGET | NTLM_NEGOTIATE_NTLM |
                        NTLM_NEGOTIATE_DOMAIN_SUPPLIED | NTLM_NEGOTIATE_WORKSTATION_SUPPLIED);
    AddField(msg, 24, ToAnsi(Host.toUpper()));
    AddField(msg, 16, ToAnsi(Domain.toUpper()));
    return QString::fromLatin1(msg.toBase64());
}

TNTLM_Msg2_Info NtlmGetMessage2(const QString& Base64Text)
{
    TNTLM_Msg2_Info info;
    const QByteArray msg = QByteArray::fromBase64(Base64Text.trimmed().toLatin1());
    // The fixed fields read below reach offset 31: the target buffer at 12, flags at 20 and the
    // challenge at 24..31.
    if (msg.size() < 32 || std::memcmp(msg.constData(), kSignature, 8) != 0 || GetU32(msg, 8) != 2)
        return info;
    info.Flags = GetU32(msg, 20);
    info.Challenge = msg.mid(24, 8);
    const QByteArray target = ReadField(msg, 12);
    // The challenge's own Unicode flag picks the decoding. An odd trailing byte is dropped.
    if (info.Flags & NTLM_NEGOTIATE_UNICODE) {
        QString s;
        for (int i = 0; i + 1 < target.size(); i += 2)
            s.append(QChar(GetU16(target, i)));
        info.Domain = s;
    } else {
        info.Domain = FromAnsi(target);
    }
    // The target-info buffer at 40 is read only when the fixed part reaches byte 48.
    if (msg.size() >= 48)
        info.TargetInfo = ReadField(msg, 40);
    info.Valid = true;
    return info;
}

QString NtlmGetMessage3(const QString& Domain, const QString& Host, const QString& User, const QString& Password,
                        const TNTLM_Msg2_Info& Msg2)
{
    // The server's Unicode flag chooses the encoding of the domain, user and host sent back.
    const bool unicode = Msg2.Flags & NTLM_NEGOTIATE_UNICODE;
    auto text = [unicode](const QString& s) { return unicode ? Unicode(s) : ToAnsi(s); };
    // Buffers at LM 12, NT 20, domain 28, user 36, host 44, and an empty session key at 52; flags
    // are at 60. Payloads follow in call order: domain, user, host, LM, NT.
    QByteArray msg = Header(3, 64);
    AddField(msg, 28, text(Domain));
    AddField(msg, 36, text(User));
    AddField(msg, 44, text(Host.toUpper()));
    AddField(msg, 12, NtlmResponse(NtlmLmHash(Password), Msg2.Challenge));
    AddField(msg, 20, NtlmResponse(NtlmNtHash(Password), Msg2.Challenge));
    AddField(msg, 52, QByteArray());
    // ALWAYS_SIGN is repeated only when the challenge set it.
    PutU32(msg, 60, (unicode ? NTLM_NEGOTIATE_UNICODE : NTLM_NEGOTIATE_OEM) | NTLM_REQUEST_TARGET |
                        NTLM_NEGOTIATE_NTLM | (Msg2.Flags & NTLM_NEGOTIATE_ALWAYS_SIGN));
    return QString::fromLatin1(msg.toBase64());
}
