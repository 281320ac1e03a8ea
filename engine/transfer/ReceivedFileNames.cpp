/*
 * Picks a name for a received file that clashes with no existing file, checking each candidate's
 * path through TUserFolders::ResolvePath and returning it as folder + name.
 */
#include "ReceivedFileNames.h"

#include "engine/settings/UserFolders.h"

#include <QFileInfo>

namespace ReceivedFileNames {

QString FreeFileName(const QString& folder, const QString& name)
{
    auto taken = [&](const QString& candidate) { return QFileInfo::exists(TUserFolders::ResolvePath(folder, candidate)); };
    if (!taken(name))
        return folder + name;
    // The extension starts at the last dot. A name with no dot, or with its only dot at index 0,
    // keeps its whole text as the stem. Examples: "a.b.txt" tries "a.b(1).txt", then "a.b(2).txt";
    // ".profile" tries ".profile(1)".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    // No upper bound: the loop ends at the first free n.
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(ext);
        if (!taken(candidate))
            return folder + candidate;
    }
}

}  // namespace ReceivedFileNames
