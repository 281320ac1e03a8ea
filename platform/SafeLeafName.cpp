#include "platform/SafeLeafName.h"

#include <algorithm>

namespace {

// Longest file name, in bytes, that Linux file systems take.
constexpr qsizetype kMaxNameBytes = 255;

}  // namespace

QString SafeLeafName(const QString& offered)
{
    // A Windows peer may send a full path ("C:\\a\\b.txt"): its last part is the name.
    const qsizetype cut = std::max({offered.lastIndexOf(QLatin1Char('/')), offered.lastIndexOf(QLatin1Char('\\')),
                                    offered.lastIndexOf(QLatin1Char(':'))});
    const QString name = offered.mid(cut + 1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QString();
    if (name.toUtf8().size() > kMaxNameBytes)
        return QString();
    return name;
}

QString SafeLeafPath(const QString& folder, const QString& offered)
{
    const QString name = SafeLeafName(offered);
    if (name.isEmpty() || folder.isEmpty())
        return QString();
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
