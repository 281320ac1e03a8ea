#pragma once
// Writes a whole file so that a crash never leaves it half-written:
// a temporary file beside it, flushed, then renamed over the old one.
#include <QByteArray>
#include <QString>

bool WriteFileAtomically(const QString& fileName, const QByteArray& data, QString* error = nullptr);
