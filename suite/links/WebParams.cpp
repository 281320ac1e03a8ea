/*
 * Builds and reads the parameter texts of web requests. One form encoder serves two entry points
 * that differ only in the bytes they encode: UTF-8, or the ANSI bytes from ToAnsi. A decoder
 * reverses the encoding, and MD5 and Base64 helpers work over the ANSI bytes. The encoders trim
 * the text first but the decoder does not, and SaltedMD5Hex is MD5Hex over the text with a fixed
 * suffix appended.
 */
#include "WebParams.h"

#include "platform/AnsiText.h"

#include <QCryptographicHash>
#include <stdexcept>

namespace {

// SaltedMD5Hex appends this to the text before the ANSI conversion, so it enters the digest as
// ANSI bytes too.
const QString kMessageSalt = QStringLiteral("5E07A3F9B26C");

// char may be signed, so bytes 0x80 and up are negative, match none of these ranges and are
// percent-encoded. That includes every byte of a UTF-8 Chinese character.
bool KeptAsIs(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("*@._-$!'()").contains(c);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QString FormEncode(const QByteArray& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (KeptAsIs(c))
            out += QLatin1Char(c);
        else if (c == ' ')
            out += QLatin1Char('+');
        else {
            // The cast to unsigned makes the shift give 0..15 for high bytes as well: 0xE5 becomes
            // "%E5".
            const auto b = static_cast<unsigned char>(c);
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 15]);
        }
    }
    return out;
}

}  // namespace

QString EncodeUrlParam(const QString& text)
{
    return FormEncode(text.trimmed().toUtf8());
}

QString EncodeUrlText(const QString& text)
{
    // There is no UTF-8 step, so any non-ASCII text comes out differently from EncodeUrlParam.
    return FormEncode(ToAnsi(text.trimmed()));
}

QString DecodeUrlParam(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else if (i + 1 < in.size() && in[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            // A "%" at the end, or with one character left after it, reads -1 here, so "%4" throws
            // rather than reading past the end.
            const int hi = i + 1 < in.size() ? HexValue(in[i + 1]) : -1;
            const int lo = i + 2 < in.size() ? HexValue(in[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                throw std::invalid_argument("malformed %-sequence in a form-encoded text");
            // Example: "%2B" gives hi 2 and lo 11, which is byte 43 ("+"), and i then skips the
            // two digits.
            out += char(hi * 16 + lo);
            i += 2;
        }
    }
    return QString::fromUtf8(out);
}

QString MD5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(ToAnsi(text), QCryptographicHash::Md5).toHex().toUpper());
}

QString SaltedMD5Hex(const QString& text) { return MD5Hex(text + kMessageSalt); }

QString EncodeBase64(const QString& text) { return QString::fromLatin1(ToAnsi(text).toBase64()); }
