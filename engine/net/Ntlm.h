#pragma once
// NTLM (v1) messages for HTTP proxy authentication: type 1 (negotiate), the
// decoding of a type 2 challenge and type 3 (authenticate), as Base64 texts.
#include <QByteArray>
#include <QString>
#include <cstdint>

struct TNTLM_Msg2_Info {
    bool Valid = false;
    uint32_t Flags = 0;
    QByteArray Challenge;   // 8 bytes
    QString Domain;         // target name from the challenge
    QByteArray TargetInfo;
};

constexpr uint32_t NTLM_NEGOTIATE_UNICODE = 0x00000001;
constexpr uint32_t NTLM_NEGOTIATE_OEM = 0x00000002;
constexpr uint32_t NTLM_REQUEST_TARGET = 0x00000004;
constexpr uint32_t NTLM_NEGOTIATE_NTLM = 0x00000200;
constexpr uint32_t NTLM_NEGOTIATE_DOMAIN_SUPPLIED = 0x00001000;
constexpr uint32_t NTLM_NEGOTIATE_WORKSTATION_SUPPLIED = 0x00002000;
constexpr uint32_t NTLM_NEGOTIATE_ALWAYS_SIGN = 0x00008000;

// Base64 of a type 1 message naming the workstation Host and the Domain.
QString NtlmGetMessage1(const QString& Host, const QString& Domain);
// Decodes the Base64 challenge text; Valid is false when it is not a type 2.
TNTLM_Msg2_Info NtlmGetMessage2(const QString& Base64Text);
// Base64 of a type 3 message answering the challenge.
QString NtlmGetMessage3(const QString& Domain, const QString& Host, const QString& User,
                        const QString& Password, const TNTLM_Msg2_Info& Msg2);

// Building blocks, exposed for the published test vectors.
QByteArray NtlmLmHash(const QString& Password);          // LMOWFv1, 16 bytes
QByteArray NtlmNtHash(const QString& Password);          // NTOWFv1 (MD4), 16 bytes
QByteArray NtlmResponse(const QByteArray& Hash16, const QByteArray& Challenge8);  // 24 bytes
