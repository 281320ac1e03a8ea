#include "UserFolders.h"

#include <QDir>
#include <QFile>

namespace qxtest {

bool TUserFolders::Make(const QString& base, std::initializer_list<const char*> names)
{
    bool ok = true;
    for (const char* name : names) {
        const QString dir = base + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        ok = QDir().mkpath(dir) && ok;
        // The runtime folder must be private or Qt refuses it.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        fFolders.append({name, dir});
        fOld.append({name, qgetenv(name)});
        qputenv(name, QFile::encodeName(dir));
    }
    return ok;
}

void TUserFolders::Restore()
{
    // Latest first, so a variable set twice ends as it began.
    for (auto it = fOld.crbegin(); it != fOld.crend(); ++it) {
        if (it->second.isNull())
            qunsetenv(it->first.constData());
        else
            qputenv(it->first.constData(), it->second);
    }
    fOld.clear();
    fFolders.clear();
}

void TUserFolders::AddTo(QProcessEnvironment& env) const
{
    for (const auto& [name, dir] : fFolders)
        env.insert(QString::fromLatin1(name), dir);
}

}  // namespace qxtest
