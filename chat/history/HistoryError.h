#pragma once
// Raised when the history file cannot be opened, read or written; the message
// names the file and what failed.
#include <QString>
#include <stdexcept>

class EHistoryError : public std::runtime_error {
public:
    enum TKind { Other, Damaged, NoSpace };
    explicit EHistoryError(const QString& message, TKind kind = Other)
        : std::runtime_error(message.toStdString()), fMessage(message), fKind(kind) {}
    const QString& Message() const { return fMessage; }
    // Damaged: the file is no database or no history, or cannot be opened.
    // NoSpace: a write failed for want of disk space (or a write error).
    TKind Kind() const { return fKind; }

private:
    QString fMessage;
    TKind fKind;
};
