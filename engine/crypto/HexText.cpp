/*
 * Every character is checked before decoding, because QByteArray::fromHex skips invalid characters
 * instead of failing; odd lengths are refused outright.
 */
#include "engine/crypto/HexText.h"

std::optional<QByteArray> StrictHexToBytes(const QString& hex) {
    if (hex.size() % 2)
        return std::nullopt;
    for (QChar c : hex) {
        const char16_t u = c.unicode();
        const bool digit = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
        if (!digit)
            return std::nullopt;
    }
    return QByteArray::fromHex(hex.toLatin1());
}
