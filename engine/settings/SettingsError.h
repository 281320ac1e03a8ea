#pragma once
// Raised when a settings or cache file cannot be read or written; the message
// says which file and what failed. FileName, when known, is the file at fault,
// so a caller can tell a damaged user copy from a damaged template.
#include <QString>
#include <stdexcept>

class ESettingsError : public std::runtime_error {
public:
    explicit ESettingsError(const QString& message, const QString& fileName = QString())
        : std::runtime_error(message.toStdString()), fMessage(message), fFileName(fileName) {}
    const QString& Message() const { return fMessage; }
    const QString& FileName() const { return fFileName; }

private:
    QString fMessage;
    QString fFileName;
};
