#include "ReceivedFileNames.h"

#include "engine/settings/UserFolders.h"

#include <QFileInfo>
#include <algorithm>

namespace ReceivedFileNames {

QString BaseName(const QString& offered)
{
    QString name = offered;
    const qsizetype cut = std::max({name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')),
                                    name.lastIndexOf(QLatin1Char(':'))});
    if (cut >= 0)
        name = name.mid(cut + 1);
    name = name.trimmed();
    for (const QChar c : name)
        if (c.unicode() < 0x20)
            return QString();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QString FreeFileName(const QString& folder, const QString& name)
{
    auto taken = [&](const QString& candidate) { return QFileInfo::exists(TUserFolders::ResolvePath(folder, candidate)); };
    if (!taken(name))
        return folder + name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(ext);
        if (!taken(candidate))
            return folder + candidate;
    }
}

}  // namespace ReceivedFileNames
