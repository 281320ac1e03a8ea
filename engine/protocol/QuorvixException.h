#pragma once
// Base of the engine's own exceptions: a message text (UTF-8 inside what()),
// so that callers can show it and std::exception handlers still see it.
#include <QString>
#include <stdexcept>

class EQuorvixException : public std::runtime_error {
public:
    explicit EQuorvixException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// The message of any exception as text, for reporting.
inline QString ExceptionMessage(const std::exception& e) { return QString::fromUtf8(e.what()); }
