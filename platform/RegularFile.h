#pragma once
// Reading a settings or data file whole, without ever waiting on it: a pipe,
// a device or a folder planted under a file's name is refused at once (a
// pipe would block the reader forever, a device would never end).
#include <QByteArray>
#include <QString>

// Reads fileName into bytes. False, with the reason in error, when it is
// missing, not a regular file, or cannot be read.
bool ReadRegularFile(const QString& fileName, QByteArray& bytes, QString* error = nullptr);
