#pragma once
// Opens a folder in the desktop's file manager (xdg-open), the folder handed
// over as one argument, never through a shell. False when nothing started.
#include <QString>

bool OpenFolderInFileManager(const QString& folder);
