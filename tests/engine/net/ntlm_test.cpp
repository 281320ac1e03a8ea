// NTLM messages against the published examples (the NTLM protocol document's
// NTLMv1 example and the classic Davenport examples).
#include "engine/net/Ntlm.h"

#include <gtest/gtest.h>

namespace {

// Turns a hex text into its raw bytes.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Reads a little-endian 32-bit value at offset at. For example, the bytes 03 00 00 00 give 3.
quint32 U32(const QByteArray& b, int at)
{
    return quint8(b[at]) | (quint8(b[at + 1]) << 8) | (quint8(b[at + 2]) << 16) | (quint32(quint8(b[at + 3])) << 24);
}

// Reads an NTLM field descriptor at offset at: a 16-bit length, then a 32-bit offset at at+4. It
// returns that slice of the message, and mid clips an offset or length beyond the end.
QByteArray Field(const QByteArray& msg, int at)
{
    const int len = quint8(msg[at]) | (quint8(msg[at + 1]) << 8);
    return msg.mid(int(U32(msg, at + 4)), len);
}

// All fields except password are hex texts. Each hash goes into NtlmResponse with the challenge to
// give the matching response.
struct Vector {
    const char* password;
    const char* challenge;
    const char* lmHash;
    const char* ntHash;
    const char* lmResponse;
    const char* ntResponse;
};

const Vector kVectors[] = {
    // Protocol document, NTLMv1 without extended session security.
    {"Password", "0123456789abcdef", "e50ad92fe673450930a80f8c0a5b027b", "a46ecfd7d3e5be03630ec990b6f5164d",
     "98def7b87f88aa5dafe2df779688a172def11c7d5ccdef13", "67c43011f30298a2ad35ece64f16331c44bdbed927841f94"},
    // Davenport: user "user", password "SecREt01".
    {"SecREt01", "0123456789abcdef", "ffb99a489e5a092e6c94ed0020378c6a", "cdfe2430207e0329cd75ea68cb2ba2b5",
     "c337cd5cbd44fc9782a667af6d427c6de67c20c2d3e77c56", "25a98c1c31e81847466b29b2df4680f39958fb8c213a9cc6"},
};

}  // namespace

TEST(Ntlm, HashesAndResponsesMatchPublishedVectors)
{
    // SCOPED_TRACE labels every failure with the password of the vector being checked.
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.password);
        EXPECT_EQ(NtlmLmHash(QString::fromLatin1(v.password)).toHex(), QByteArray(v.lmHash));
        EXPECT_EQ(NtlmNtHash(QString::fromLatin1(v.password)).toHex(), QByteArray(v.ntHash));
        // The LM and NT responses come from the same function; only the hash fed in differs.
        EXPECT_EQ(NtlmResponse(Hex(v.lmHash), Hex(v.challenge)).toHex(), QByteArray(v.lmResponse));
        EXPECT_EQ(NtlmResponse(Hex(v.ntHash), Hex(v.challenge)).toHex(), QByteArray(v.ntResponse));
    }
}

TEST(Ntlm, Type1MatchesDavenportExample)
{
    // The built message is compared as base64 text, so any byte that differs fails the test.
    EXPECT_EQ(NtlmGetMessage1(QStringLiteral("workstation"), QStringLiteral("domain")),
              QStringLiteral("TlRMTVNTUAABAAAABzIAAAYABgArAAAACwALACAAAABXT1JLU1RBVElPTkRPTUFJTg=="));
}

TEST(Ntlm, Type2DavenportExampleDecodes)
{
    const TNTLM_Msg2_Info info = NtlmGetMessage2(QStringLiteral(
        "TlRMTVNTUAACAAAADAAMADAAAAABAoEAASNFZ4mrze8AAAAAAAAAAGIAYgA8AAAARABPAE0AQQBJAE4AAgAMAEQATwBNAEEASQBOAAEADABTAEUA"
        "UgBWAEUAUgAEABQAZABvAG0AYQBpAG4ALgBjAG8AbQADACIAcwBlAHIAdgBlAHIALgBkAG8AbQBhAGkAbgAuAGMAbwBtAAAAAAA="));
    // Besides the flags and the challenge, it checks that the domain name is read as UTF-16 and
    // that the target info is taken at its declared size.
    ASSERT_TRUE(info.Valid);
    EXPECT_EQ(info.Flags, 0x00810201u);
    EXPECT_EQ(info.Challenge.toHex(), QByteArray("0123456789abcdef"));
    EXPECT_EQ(info.Domain, QStringLiteral("DOMAIN"));
    EXPECT_EQ(info.TargetInfo.size(), 0x62);
}

TEST(Ntlm, Type2RejectsOtherMessagesAndBadOffsets)
{
    // An empty input and a type 1 message must both be rejected as challenges.
    EXPECT_FALSE(NtlmGetMessage2(QStringLiteral("")).Valid);
    EXPECT_FALSE(NtlmGetMessage2(NtlmGetMessage1(QStringLiteral("h"), QStringLiteral("d"))).Valid);
    // A target name pointing far outside the message decodes as empty, not out of bounds.
    QByteArray msg = QByteArray("NTLMSSP\0", 8) + Hex("02000000") + Hex("0c000c00ffffff00") + Hex("01020000") +
                     Hex("0123456789abcdef") + QByteArray(8, '\0');
    // The message is otherwise well formed, so it stays valid and only the out-of-range name
    // decodes as empty.
    const TNTLM_Msg2_Info info = NtlmGetMessage2(QString::fromLatin1(msg.toBase64()));
    ASSERT_TRUE(info.Valid);
    EXPECT_TRUE(info.Domain.isEmpty());
}

TEST(Ntlm, Type3CarriesNamesAndResponsesForTheChallenge)
{
    // The challenge is filled in by hand, so only the flags and challenge bytes steer
    // NtlmGetMessage3.
    TNTLM_Msg2_Info challenge;
    challenge.Valid = true;
    challenge.Flags = NTLM_NEGOTIATE_UNICODE | NTLM_NEGOTIATE_NTLM;
    challenge.Challenge = Hex("0123456789abcdef");
    const QByteArray msg = QByteArray::fromBase64(
        NtlmGetMessage3(QStringLiteral("DOMAIN"), QStringLiteral("workstation"), QStringLiteral("user"),
                        QStringLiteral("SecREt01"), challenge)
            .toLatin1());
    ASSERT_GE(msg.size(), 64);
    EXPECT_EQ(msg.left(8), QByteArray("NTLMSSP\0", 8));
    EXPECT_EQ(U32(msg, 8), 3u);
    // With the second vector's password and challenge, the LM field at 12 and the NT field at 20
    // must equal that vector's responses.
    EXPECT_EQ(Field(msg, 12).toHex(), QByteArray("c337cd5cbd44fc9782a667af6d427c6de67c20c2d3e77c56"));
    EXPECT_EQ(Field(msg, 20).toHex(), QByteArray("25a98c1c31e81847466b29b2df4680f39958fb8c213a9cc6"));
    // Under the Unicode flag the names are UTF-16LE. The domain and workstation are written in
    // upper case, while the user name keeps its case.
    EXPECT_EQ(Field(msg, 28), QByteArray("D\0O\0M\0A\0I\0N\0", 12));
    EXPECT_EQ(Field(msg, 36), QByteArray("u\0s\0e\0r\0", 8));
    EXPECT_EQ(Field(msg, 44), QByteArray("W\0O\0R\0K\0S\0T\0A\0T\0I\0O\0N\0", 22));
    // The flags sit at offset 60 and must carry the Unicode choice back.
    EXPECT_TRUE(U32(msg, 60) & NTLM_NEGOTIATE_UNICODE);

    challenge.Flags = NTLM_NEGOTIATE_OEM | NTLM_NEGOTIATE_NTLM;
    const QByteArray oem = QByteArray::fromBase64(
        NtlmGetMessage3(QStringLiteral("DOMAIN"), QStringLiteral("ws"), QStringLiteral("user"),
                        QStringLiteral("SecREt01"), challenge)
            .toLatin1());
    // Under the OEM flag the names are written as 8-bit text with no zero bytes.
    EXPECT_EQ(Field(oem, 36), QByteArray("user"));
    EXPECT_TRUE(U32(oem, 60) & NTLM_NEGOTIATE_OEM);
}
