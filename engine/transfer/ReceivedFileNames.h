#pragma once
// Where a received file may land. Names offered by the other side are only
// names (SafeLeafName): folders, drive letters and "." / ".." never reach a path.
#include <QString>

namespace ReceivedFileNames {

// Suffix of a file while it is being received; it gets its name only once
// it is complete, so a partial file never passes for a finished one.
inline const QString PartSuffix = QStringLiteral(".qxpart");

// folder + name when no file of that name exists (compared without regard
// to case); otherwise the first free "stem(n).ext".
QString FreeFileName(const QString& folder, const QString& name);

}  // namespace ReceivedFileNames
