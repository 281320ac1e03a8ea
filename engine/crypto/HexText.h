#pragma once
// Strict hexadecimal decoding shared by the cipher layers.
#include <QByteArray>
#include <QString>
#include <optional>

// Bytes of an even-length text of hex digits (either case); nothing when any
// character is not a hex digit or the length is odd.
std::optional<QByteArray> StrictHexToBytes(const QString& hex);
