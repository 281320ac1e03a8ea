#pragma once
// Utility routines the messenger and the browser both carry.
#include <QString>

// Value of key in section of an INI file; def when the file, section or key is missing.
QString ReadIniString(const QString& fileName, const QString& section, const QString& key, const QString& def);
// Writes the key, creating the file and the section when missing. False when
// the file cannot be written.
bool WriteIniString(const QString& fileName, const QString& section, const QString& key, const QString& value);
