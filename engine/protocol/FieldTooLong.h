#pragma once
// A builder refuses a value that does not fit its wire field (a short text over
// 255 bytes, a long text over 65535 bytes, or a frame over 32767 bytes) rather
// than writing a corrupt frame. The message names the field.
#include "engine/protocol/QuorvixException.h"

class EFieldTooLong : public EQuorvixException {
public:
    EFieldTooLong(const QString& field, qsizetype size, qsizetype limit)
        : EQuorvixException(QStringLiteral("“%1”太长：%2 字节，最多 %3 字节，请缩短后再试")
                                .arg(field).arg(size).arg(limit)),
          fField(field)
    {
    }
    QString Field() const { return fField; }

private:
    QString fField;
};
