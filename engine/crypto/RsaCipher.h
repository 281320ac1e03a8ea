#pragma once
// Public-key cipher for short texts exchanged with the server: RSA with
// 1016-bit keys and PKCS#1 v1.5 padding. D, N, E and cipher texts are
// upper-case hexadecimal texts of at most 254 characters, so each fits a
// short text on the wire.
#include <QString>
#include <functional>

// Largest plain text (CP936 bytes) that one cipher text can carry.
constexpr int kRsaMaxPlainBytes = 127 - 11;

// Generates a new key pair: private exponent D, modulus N, public exponent E.
// Throws std::runtime_error when the crypto library fails.
void GetDNE(QString& D, QString& N, QString& E);

// Enciphers plainText (as CP936 bytes) with the public key (E, N).
// Throws std::runtime_error on a malformed key or a text longer than
// kRsaMaxPlainBytes.
QString QuorvixRSAEncrypt(const QString& plainText, const QString& E, const QString& N);

// Deciphers a cipher text made by QuorvixRSAEncrypt with the private key
// (D, N) of the same pair. Throws std::runtime_error on malformed input or a
// wrong key.
QString QuorvixRSADecrypt(const QString& cipherHex, const QString& D, const QString& N);

struct RsaKeyPair {
    QString D, N, E;
};

// Makes a key pair and checks that "1234567890" survives a round trip; tries
// again up to maxTries times (waiting retryDelayMs after an exception) and then
// throws std::runtime_error saying the cipher layer is broken. Never loops
// forever.
RsaKeyPair GenerateCheckedKeyPair(int maxTries = 3, int retryDelayMs = 1000);

// The same with the three operations supplied, so a broken layer can be tested.
struct RsaOperations {
    std::function<void(QString&, QString&, QString&)> getDNE;
    std::function<QString(const QString&, const QString&, const QString&)> encrypt;
    std::function<QString(const QString&, const QString&, const QString&)> decrypt;
};
RsaKeyPair GenerateCheckedKeyPair(const RsaOperations& ops, int maxTries, int retryDelayMs);
