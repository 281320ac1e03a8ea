#pragma once
// Every name, hash or path that a server or a peer sends and that ends up on
// disk goes through here, for writing and for deleting alike: whatever it
// spells, it names one file directly inside the folder it is meant for.
#include <QString>

// The last component of an offered name, without any folder, drive letter,
// surrounding spaces or control character; empty when nothing usable is
// left ("", ".", "..", "a/", a control character inside the name, a name
// longer than a file system allows).
QString SafeLeafName(const QString& offered);

// folder + SafeLeafName(offered), with one '/' between them; empty when the
// name is refused or there is no folder.
QString SafeLeafPath(const QString& folder, const QString& offered);
