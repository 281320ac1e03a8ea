#pragma once
// Raised when the history file cannot be opened, read or written; the message
// names the file and what failed.
#include <QString>
#include <stdexcept>

class EHistoryError : public std::runtime_error {
public:
    explicit EHistoryError(const QString& message)
        : std::runtime_error(message.toStdString()), fMessage(message) {}
    const QString& Message() const { return fMessage; }

private:
    QString fMessage;
};
