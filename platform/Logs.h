#pragma once
// Unhandled exceptions are appended to Logs.txt in the program folder, one
// line each: "yyyy-MM-dd hh:mm:ss" + "：" + message, in CP936. Never silent.
#include <QString>

// Appends one line to <folder>/Logs.txt; folder defaults to the program folder.
void AppendLog(const QString& message, const QString& folder = QString());
