/*
 * Generates, uses and checks RSA key pairs held as hex text, through OpenSSL. Encryption builds a
 * public-key object from E and N and pads with PKCS#1 v1.5. Decryption does the modular
 * exponentiation with D and N directly and removes the padding by hand. Every hex input passes
 * HexToBn, which refuses empty, non-hex or zero values. GenerateCheckedKeyPair ties the three
 * together and keeps a pair only after a probe text survives a round trip.
 */
#include "engine/crypto/RsaCipher.h"

#include "engine/crypto/HexText.h"
#include "platform/AnsiText.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// 1016 bits is 127 bytes; PKCS#1 v1.5 padding takes 11 of them, which is why kRsaMaxPlainBytes is
// 116.
constexpr int kKeyBits = 1016;
constexpr int kModulusBytes = kKeyBits / 8;  // 127: cipher texts are 254 hex digits

using Bn = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
using BnCtx = std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)>;
using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("RSA: ") + what);
}

Bn NewBn() {
    Bn b(BN_new(), &BN_free);
    if (!b)
        Fail("out of memory");
    return b;
}

// A positive number from hex text; anything else is refused rather than read
// as far as it goes.
Bn HexToBn(const QString& text, const char* what) {
    const QString t = text.trimmed();
    // Whitespace is trimmed first, and odd lengths get a leading zero: "ABC" becomes "0ABC", bytes
    // 0A BC, which is 2748. An empty text would decode to no bytes, so it is refused separately.
    QString even = t.size() % 2 ? QStringLiteral("0") + t : t;
    const auto bytes = StrictHexToBytes(even);
    if (t.isEmpty() || !bytes)
        throw std::runtime_error(std::string("RSA: ") + what + " is not hexadecimal text");
    Bn b(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes->constData()),
                   static_cast<int>(bytes->size()), nullptr),
         &BN_free);
    if (!b)
        Fail("out of memory");
    if (BN_is_zero(b.get()))
        throw std::runtime_error(std::string("RSA: ") + what + " is zero");
    return b;
}

QString BnToHex(const BIGNUM* b) {
    // BN_bn2hex uses upper-case digits and allocates the string, so it is freed with OPENSSL_free
    // after copying.
    char* s = BN_bn2hex(b);
    if (!s)
        Fail("out of memory");
    QString out = QString::fromLatin1(s);
    OPENSSL_free(s);
    return out;
}

// OpenSSL allocates the returned BIGNUM, and the Bn takes ownership of it.
Bn GetParam(EVP_PKEY* key, const char* name) {
    BIGNUM* b = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &b) != 1)
        Fail("cannot read the generated key");
    return Bn(b, &BN_free);
}

void CheckModulus(const BIGNUM* n) {
    // BN_num_bytes counts significant bytes, so a modulus must have exactly 127. A 1024-bit
    // modulus (128 bytes) is refused here.
    if (BN_num_bytes(n) != kModulusBytes)
        Fail("the modulus is not a 1016-bit number");
}

}  // namespace

void GetDNE(QString& D, QString& N, QString& E) {
    // The bit count is passed through a variadic argument that must be a size_t, hence the cast.
    PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(kKeyBits)), &EVP_PKEY_free);
    if (!key)
        Fail("key generation failed");
    D = BnToHex(GetParam(key.get(), OSSL_PKEY_PARAM_RSA_D).get());
    N = BnToHex(GetParam(key.get(), OSSL_PKEY_PARAM_RSA_N).get());
    E = BnToHex(GetParam(key.get(), OSSL_PKEY_PARAM_RSA_E).get());
}

QString QuorvixRSAEncrypt(const QString& plainText, const QString& E, const QString& N) {
    const QByteArray plain = ToAnsi(plainText);
    // The length is checked before the key is parsed, so an overlong text fails the same way with
    // any key.
    if (plain.size() > kRsaMaxPlainBytes)
        Fail("the text is too long to encipher");
    Bn e = HexToBn(E, "the public exponent");
    Bn n = HexToBn(N, "the modulus");
    CheckModulus(n.get());

    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(),
                                                                       &OSSL_PARAM_BLD_free);
    if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
        Fail("out of memory");
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()),
                                                                  &OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> fctx(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* raw = nullptr;
    // Creates a public-only key from N and E; a malformed pair fails here rather than at
    // encryption.
    if (!params || !fctx || EVP_PKEY_fromdata_init(fctx.get()) != 1 ||
        EVP_PKEY_fromdata(fctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        Fail("the public key is malformed");
    PKey key(raw, &EVP_PKEY_free);

    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                    &EVP_PKEY_CTX_free);
    unsigned char out[kModulusBytes];
    size_t outLen = sizeof out;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), out, &outLen, reinterpret_cast<const unsigned char*>(plain.constData()),
                         static_cast<size_t>(plain.size())) != 1)
        Fail("encryption failed");
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<int>(outLen));
    // Left-pads to 127 bytes, so every cipher text is exactly 254 hex digits.
    if (bytes.size() < kModulusBytes)
        bytes.prepend(kModulusBytes - bytes.size(), '\0');
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The private key is only D and N, which OpenSSL's key objects do not accept
// without E, so the exponentiation and the PKCS#1 v1.5 check are done here.
QString QuorvixRSADecrypt(const QString& cipherHex, const QString& D, const QString& N) {
    Bn d = HexToBn(D, "the private exponent");
    Bn n = HexToBn(N, "the modulus");
    CheckModulus(n.get());
    Bn c = HexToBn(cipherHex, "the cipher text");
    // The exponentiation works modulo n, so a value at or above n cannot be a cipher text made
    // with this key.
    if (BN_cmp(c.get(), n.get()) >= 0)
        Fail("the cipher text does not fit the key");

    BnCtx bctx(BN_CTX_new(), &BN_CTX_free);
    Bn m = NewBn();
    BN_set_flags(d.get(), BN_FLG_CONSTTIME);
    if (!bctx || BN_mod_exp_mont_consttime(m.get(), c.get(), d.get(), n.get(), bctx.get(), nullptr) != 1)
        Fail("decryption failed");
    unsigned char em[kModulusBytes];
    // Left-pads m to 127 bytes so em[0] is the top byte, which must be 0 for valid padding.
    if (BN_bn2binpad(m.get(), em, kModulusBytes) != kModulusBytes)
        Fail("decryption failed");

    // 00 02 <at least 8 non-zero bytes> 00 <message>
    int sep = -1;
    if (em[0] == 0 && em[1] == 2) {
        for (int i = 2; i < kModulusBytes; ++i) {
            if (em[i] == 0) {
                sep = i;
                break;
            }
        }
    }
    // sep stays -1 when the header is not 00 02 or no zero follows. Requiring sep >= 10 means at
    // least 8 non-zero bytes fill indexes 2..9. With sep = 10, the message starts at index 11 and
    // has 116 bytes.
    if (sep < 10)
        Fail("the cipher text is damaged or the key is wrong");
    return FromAnsi(QByteArray(reinterpret_cast<const char*>(em + sep + 1), kModulusBytes - sep - 1));
}

// Each attempt makes a fresh pair and trims surrounding whitespace. If maxTries is zero or less,
// no attempt is made and it throws at once. A wrong round trip retries immediately; only an
// exception triggers the wait, and never after the last attempt.
RsaKeyPair GenerateCheckedKeyPair(const RsaOperations& ops, int maxTries, int retryDelayMs) {
    static const QString kProbe = QStringLiteral("1234567890");
    QString lastError = QStringLiteral("the test text did not come back");
    for (int attempt = 0; attempt < maxTries; ++attempt) {
        try {
            RsaKeyPair pair;
            ops.getDNE(pair.D, pair.N, pair.E);
            pair.D = pair.D.trimmed();
            pair.N = pair.N.trimmed();
            pair.E = pair.E.trimmed();
            if (ops.decrypt(ops.encrypt(kProbe, pair.E, pair.N), pair.D, pair.N) == kProbe)
                return pair;
            // Resets the reason, so the final message reports the last attempt's cause and not an
            // earlier exception.
            lastError = QStringLiteral("the test text did not come back");
        } catch (const std::exception& e) {
            lastError = QString::fromUtf8(e.what());
            if (attempt + 1 < maxTries && retryDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(retryDelayMs));
        }
    }
    throw std::runtime_error(
        QStringLiteral("The RSA cipher layer is broken: no working key pair after %1 tries (%2)")
            .arg(maxTries)
            .arg(lastError)
            .toStdString());
}

RsaKeyPair GenerateCheckedKeyPair(int maxTries, int retryDelayMs) {
    // Wires the module's own three functions into the general version.
    return GenerateCheckedKeyPair(RsaOperations{&GetDNE, &QuorvixRSAEncrypt, &QuorvixRSADecrypt}, maxTries,
                                  retryDelayMs);
}
