#pragma once
// Folder names as the programs join them with file names.
#include <QString>

// The folder with a trailing "/" (an empty folder becomes "/").
QString WithSlash(const QString& folder);
