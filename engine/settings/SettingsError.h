#pragma once
// Raised when a settings or cache file cannot be read or written; the message
// says which file and what failed.
#include <QString>
#include <stdexcept>

class ESettingsError : public std::runtime_error {
public:
    explicit ESettingsError(const QString& message)
        : std::runtime_error(message.toStdString()), fMessage(message) {}
    const QString& Message() const { return fMessage; }

private:
    QString fMessage;
};
