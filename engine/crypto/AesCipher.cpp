/*
 * Encrypts and decrypts texts with OpenSSL's AES-256-CBC. Both key and IV come from the SHA-512
 * digest of the key text's ANSI bytes: the first 32 digest bytes are the key and the next 16 are
 * the IV. Encryption returns the cipher bytes as upper-case hex; decryption checks the hex,
 * deciphers it and converts the bytes back to text.
 */
#include "engine/crypto/AesCipher.h"

#include "engine/crypto/HexText.h"
#include "platform/AnsiText.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <memory>
#include <stdexcept>

namespace {

struct KeyAndIv {
    unsigned char key[32];
    unsigned char iv[16];
};

// Both key and IV come from the key text alone, which is what makes the
// cipher text of a given text and key always the same.
KeyAndIv DeriveKey(const QString& keyText) {
    const QByteArray k = ToAnsi(keyText);
    unsigned char digest[SHA512_DIGEST_LENGTH];
    SHA512(reinterpret_cast<const unsigned char*>(k.constData()), static_cast<size_t>(k.size()), digest);
    KeyAndIv out;
    std::copy(digest, digest + 32, out.key);
    std::copy(digest + 32, digest + 48, out.iv);
    return out;
}

QByteArray RunCipher(const QByteArray& in, const QString& keyText, bool encrypt) {
    const KeyAndIv k = DeriveKey(keyText);
    // The context is freed on every path, the throwing ones included.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k.key, k.iv, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("AES: cannot set up the cipher");
    // Padding adds at most one 16-byte block, so 32 spare bytes always suffice; a 5-byte input
    // gives 16 cipher bytes.
    QByteArray out(in.size() + 32, '\0');
    int n1 = 0, n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(in.constData()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1)
        throw std::runtime_error(encrypt ? "AES: encryption failed"
                                         : "AES: the cipher text is damaged or the key is wrong");
    out.truncate(n1 + n2);
    return out;
}

}  // namespace

QString AESEncryptStr(const QString& plainText, const QString& keyText) {
    return QString::fromLatin1(RunCipher(ToAnsi(plainText), keyText, true).toHex().toUpper());
}

QString AESDecyptStr(const QString& cipherHex, const QString& keyText) {
    const QString hex = cipherHex.trimmed();
    // Encrypting an empty text still yields 32 hex digits, one padding block, so only empty input
    // returns empty here.
    if (hex.isEmpty())
        return QString();
    const auto bytes = StrictHexToBytes(hex);
    // CBC with padding always gives a nonzero multiple of 16 bytes, so, for example, 20 hex digits
    // (10 bytes) are refused before deciphering.
    if (!bytes || bytes->isEmpty() || bytes->size() % 16)
        throw std::runtime_error("AES: the cipher text is not valid hexadecimal text");
    return FromAnsi(RunCipher(*bytes, keyText, false));
}
