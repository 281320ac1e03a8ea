/*
 * Moves an unreadable file to the first free ".bak" or ".bakN" name without ever overwriting an
 * existing copy, and can tell the user. SetFileAside tries numbers from firstNumber up to 1000
 * through RenameNoReplace. That function uses renameat2 with RENAME_NOREPLACE, or checks the name
 * and then renames plainly where the flag is unsupported. A taken name moves on to the next
 * number; any other error ends the search. SetFileAsideAndTell then passes the copy's absolute
 * path and a message to NoticeUser.
 */
#include "platform/FileSetAside.h"

#include "platform/UserNotice.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

// A copy made in the meantime by another program is never replaced.
bool RenameNoReplace(const QString& from, const QString& to, int& err)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    err = errno;
    // Only EINVAL or ENOSYS mean the flag itself is unsupported; any other error, EEXIST for a
    // taken name included, goes back to the caller.
    if (err != EINVAL && err != ENOSYS)
        return false;
    // A file system without the flag: checked, then renamed.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        err = EEXIST;
        return false;
    }
    if (std::rename(a.constData(), b.constData()) == 0)
        return true;
    err = errno;
    return false;
}

}  // namespace

QString SetAsideName(const QString& fileName, int n)
{
    // An n of 0 or below also gives ".bak"; n = 3 gives name + ".bak3".
    return fileName + (n <= 1 ? QStringLiteral(".bak") : QStringLiteral(".bak%1").arg(n));
}

QString SetFileAside(const QString& fileName, QString* error, int firstNumber)
{
    constexpr int MaxCopies = 1000;
    // If firstNumber exceeds MaxCopies the loop never runs and the message reports this ENOENT.
    int err = ENOENT;
    for (int n = std::max(firstNumber, 1); n <= MaxCopies; ++n) {
        const QString aside = SetAsideName(fileName, n);
        if (RenameNoReplace(fileName, aside, err))
            return aside;
        // When all 1000 names are taken, err stays EEXIST and the "too many copies" message is
        // chosen.
        if (err != EEXIST && err != ENOTEMPTY)
            break;
    }
    if (error) {
        *error = err == EEXIST || err == ENOTEMPTY
                     ? QStringLiteral("%1 已有 %2 个备份，无法再保留一份").arg(fileName).arg(MaxCopies)
                     : QStringLiteral("无法把 %1 移到一旁：%2").arg(fileName, QString::fromLocal8Bit(std::strerror(err)));
    }
    return QString();
}

QString SetFileAsideAndTell(const QString& fileName, const QString& startsAgain, QString* error, int firstNumber)
{
    const QString aside = SetFileAside(fileName, error, firstNumber);
    if (aside.isEmpty())
        return aside;
    const QString then = startsAgain.isEmpty() ? QStringLiteral("已恢复为默认设置") : startsAgain;
    NoticeUser(QStringLiteral("set-aside:") + QFileInfo(aside).absoluteFilePath(),
               QStringLiteral("文件 %1 已损坏或无法读取，已保存为 %2，%3。")
                   .arg(QFileInfo(fileName).fileName(), QFileInfo(aside).fileName(), then));
    return aside;
}
