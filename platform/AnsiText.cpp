#include "AnsiText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace {

// One converter per direction, shared under a lock: iconv_t is not thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : fCd(iconv_open(to, from))
    {
        if (fCd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(fCd); }

    // Converts in; on an unconvertible input unit writes 'bad' and skips
    // 'skipBytes' input bytes (0 = the whole UTF-16 unit or GBK byte).
    QByteArray Run(const char* in, size_t inLen, const QByteArray& bad, size_t badInputUnit)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        iconv(fCd, nullptr, nullptr, nullptr, nullptr);
        QByteArray out;
        out.resize(int(inLen * 2 + 16));
        char* src = const_cast<char*>(in);
        size_t srcLeft = inLen;
        char* dst = out.data();
        size_t dstLeft = size_t(out.size());
        while (srcLeft > 0) {
            size_t r = iconv(fCd, &src, &srcLeft, &dst, &dstLeft);
            if (r != size_t(-1))
                break;
            if (errno == E2BIG) {
                size_t used = size_t(dst - out.data());
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = size_t(out.size()) - used;
                continue;
            }
            // EILSEQ or EINVAL: replace one input unit and go on.
            size_t used = size_t(dst - out.data());
            if (dstLeft < size_t(bad.size())) {
                out.resize(out.size() * 2 + bad.size());
                dst = out.data() + used;
                dstLeft = size_t(out.size()) - used;
            }
            memcpy(dst, bad.constData(), size_t(bad.size()));
            dst += bad.size();
            dstLeft -= size_t(bad.size());
            size_t skip = std::min(badInputUnit, srcLeft);
            src += skip;
            srcLeft -= skip;
            iconv(fCd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(int(dst - out.data()));
        return out;
    }

private:
    iconv_t fCd;
    std::mutex fMutex;
};

Converter& ToGbk()
{
    static Converter c("GBK", "UTF-16LE");
    return c;
}

Converter& FromGbk()
{
    static Converter c("UTF-16LE", "GBK");
    return c;
}

// Decodes into UTF-16; invalid bytes become U+FFFD.
QString DecodeWith(Converter& c, const QByteArray& bytes)
{
    static const QByteArray replacement("\xFD\xFF", 2);  // U+FFFD in UTF-16LE
    const QByteArray u16 = c.Run(bytes.constData(), size_t(bytes.size()), replacement, 1);
    return QString(reinterpret_cast<const QChar*>(u16.constData()), u16.size() / 2);
}

}  // namespace

QByteArray ToAnsi(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    // Surrogate pairs outside GBK are two units; each becomes one '?'.
    return ToGbk().Run(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2,
                       QByteArray("?"), 2);
}

QString FromAnsi(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    return DecodeWith(FromGbk(), bytes);
}

int AnsiLength(const QString& text)
{
    return int(ToAnsi(text).size());
}

QByteArray AnsiLeftBytes(const QByteArray& bytes, int maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    if (bytes.size() <= maxBytes)
        return bytes;
    // Walk whole characters: a lead byte 0x81..0xFE starts a two-byte character.
    int i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const int w = (c >= 0x81 && c <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        if (i + w > maxBytes)
            break;
        i += w;
    }
    return bytes.left(i);
}

QString AnsiLeft(const QString& text, int maxBytes)
{
    const QByteArray a = ToAnsi(text);
    if (a.size() <= maxBytes)
        return text;
    // Walk the text and its CP936 form side by side and cut the text itself,
    // so characters CP936 lacks stay as they were. A lead byte >= 0x81 is a
    // two-byte character; anything else (ASCII or the '?' put in place of a
    // missing character) is one byte per UTF-16 unit.
    int bytes = 0;
    int units = 0;
    while (units < text.size()) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size()
                          && text[units + 1].isLowSurrogate();
        const int charUnits = pair ? 2 : 1;
        int charBytes = 0;
        for (int u = 0; u < charUnits; ++u) {
            const int at = bytes + charBytes;
            charBytes += (at < a.size() && static_cast<unsigned char>(a[at]) >= 0x81) ? 2 : 1;
        }
        if (bytes + charBytes > maxBytes)
            break;
        bytes += charBytes;
        units += charUnits;
    }
    return text.left(units);
}

QString FromCharset(const QByteArray& bytes, const char* charset, bool* ok)
{
    if (ok)
        *ok = false;
    try {
        Converter c("UTF-16LE", charset);
        if (ok)
            *ok = true;
        if (bytes.isEmpty())
            return QString();
        return DecodeWith(c, bytes);
    } catch (const std::runtime_error&) {
        return QString();
    }
}
