/*
 * Computes MD5 through OpenSSL's EVP interface. NewMd5 makes a context initialised with the cached
 * method, data is fed through EVP_DigestUpdate, and FinishHex turns the digest into lower-case
 * hex. Every failure returns an empty QString rather than throwing.
 */
#include "engine/crypto/Md5.h"

#include <QFile>
#include <openssl/evp.h>

#include <memory>

const EVP_MD* Md5Method()
{
    // The static is initialised once, on first call. If the fetch yields null, the built-in
    // EVP_md5() method is used instead.
    static EVP_MD* const method = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return method ? method : EVP_md5();
}

namespace {

using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

MdCtx NewMd5() {
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // A context whose init failed is freed here, so callers only need to test for null.
    if (ctx && EVP_DigestInit_ex(ctx.get(), Md5Method(), nullptr) != 1)
        ctx.reset();
    return ctx;
}

QString FinishHex(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &len) != 1)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(digest), static_cast<int>(len)).toHex());
}

}  // namespace

QString Md5Hex(const QByteArray& data) {
    MdCtx ctx = NewMd5();
    if (!ctx || EVP_DigestUpdate(ctx.get(), data.constData(), static_cast<size_t>(data.size())) != 1)
        return QString();
    return FinishHex(ctx.get());
}

QString Md5HexUpper(const QByteArray& data) {
    return Md5Hex(data).toUpper();
}

QString Md5HexOfFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    MdCtx ctx = NewMd5();
    if (!ctx)
        return QString();
    // One 64 KiB buffer is reused for the whole file. read() returns 0 at the end of the file and
    // a negative value on error.
    QByteArray buf(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(buf.data(), buf.size());
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), buf.constData(), static_cast<size_t>(n)) != 1)
            return QString();
    }
    return FinishHex(ctx.get());
}
