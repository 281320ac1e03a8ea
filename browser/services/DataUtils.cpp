/*
 * Decodes standard-alphabet Base64 and moves whole files through zlib. Both file functions read
 * the source fully into memory, build the whole result in memory, and only then hand it to
 * WriteFileAtomically, so every failure throws std::runtime_error before target is touched.
 * Inflation is checked against a byte limit one chunk at a time.
 */
#include "DataUtils.h"

#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <stdexcept>
#include <zlib.h>

namespace {

// Maps one character of the standard alphabet to its 6-bit value; for example 'a' gives 26 and '9'
// gives 61.
int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;  // outside the alphabet: decoded as zero bits, not rejected
}

QByteArray ReadWholeFile(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(name, f.errorString()).toStdString());
    return f.readAll();
}

}  // namespace

QByteArray DecodeBase64Bytes(const QByteArray& text)
{
    QByteArray out;
    // Reserves three bytes per four characters plus room for a short last group; for example 10
    // characters reserve 10/4*3+3 = 9.
    out.reserve(text.size() / 4 * 3 + 3);
    // Each group of up to four characters fills a 24-bit word from the top, character k at bit
    // 18-6k. For example "QQ" gives 16<<18 | 16<<12 = 0x410000, and with two characters only bits
    // >> 16 = 0x41 is emitted.
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const qsizetype n = std::min<qsizetype>(4, text.size() - i);
        quint32 bits = 0;
        int chars = 0;
        for (qsizetype k = 0; k < n && text[i + k] != '='; ++k, ++chars)
            bits |= quint32(Base64Value(text[i + k])) << (18 - 6 * k);
        // 2 characters carry one byte, 3 carry two, 4 carry three.
        if (chars >= 2)
            out += char(bits >> 16);
        if (chars >= 3)
            out += char((bits >> 8) & 0xFF);
        if (chars >= 4)
            out += char(bits & 0xFF);
        // A group cut short by '=' stops decoding. A short last group without '=' has chars == n,
        // and the loop ends anyway.
        if (chars < n)
            break;  // "=" ends the text
    }
    return out;
}

QString DecodeBase64(const QString& text)
{
    // Base64 text is ASCII, so Latin-1 keeps every character as one byte; FromAnsi then turns the
    // decoded bytes into text.
    return FromAnsi(DecodeBase64Bytes(text.toLatin1()));
}

void CompressFileToFile(const QString& source, const QString& target)
{
    const QByteArray data = ReadWholeFile(source);
    // compressBound is the worst-case output size, so one compress2 call always has room.
    // compress2 sets size to the real length, which the resize below trims to.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION)
        != Z_OK)
        throw std::runtime_error("cannot compress " + source.toStdString());
    out.resize(qsizetype(size));
    QString why;
    if (!WriteFileAtomically(target, out, &why))
        throw std::runtime_error(why.toStdString());
}

void DecompressFileToFile(const QString& source, const QString& target, qint64 maxBytes)
{
    const QByteArray data = ReadWholeFile(source);
    // Zero-initialisation leaves zalloc, zfree and opaque null, so zlib uses its default
    // allocator.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::runtime_error("cannot start inflating");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    QByteArray out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    // Inflates 64 KiB at a time. The limit is checked before each chunk is appended, so out never
    // grows past maxBytes. Any result other than Z_OK, such as Z_DATA_ERROR or Z_STREAM_END,
    // leaves the loop.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        const qsizetype got = qsizetype(sizeof chunk - z.avail_out);
        if (out.size() + got > maxBytes) {
            inflateEnd(&z);
            throw std::runtime_error(source.toStdString() + " inflates past the size limit");
        }
        out.append(chunk, got);
        // With no input left and no progress possible, the stream is truncated. rc stays
        // Z_BUF_ERROR, so the check below throws.
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;  // input ended before the stream did
    }
    // Frees zlib's state on the normal path; the limit check above frees it itself before
    // throwing.
    inflateEnd(&z);
    // Z_STREAM_END comes only after the Adler-32 trailer matched.
    if (rc != Z_STREAM_END)
        throw std::runtime_error(source.toStdString() + " is no complete zlib stream");
    QString why;
    if (!WriteFileAtomically(target, out, &why))
        throw std::runtime_error(why.toStdString());
}
