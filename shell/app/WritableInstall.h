#pragma once
// The messenger keeps its settings, logs and each user's files in its own
// installation tree, so it must be able to write there. A tree it cannot
// write (installed by another user, on a read-only mount) is told at start,
// once, instead of every save failing unseen.
#include <QString>

// The first of the folders the messenger writes (the installation root, the
// program folder, its Users folder) that this process cannot write; empty
// when it can write them all.
QString FirstUnwritableFolder(const QString& programFolder);

// Tells the user once when FirstUnwritableFolder finds one; returns whether it did.
bool TellIfInstallUnwritable(const QString& programFolder);
