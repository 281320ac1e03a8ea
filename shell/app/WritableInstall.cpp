#include "shell/app/WritableInstall.h"

#include "platform/UserNotice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

QString FirstUnwritableFolder(const QString& programFolder)
{
    const QString program = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    const QString root = QFileInfo(program).absolutePath();  // HostConfig, UserHostConfig
    const QString users = program + QStringLiteral("/Users");
    for (const QString& folder : {root, program, users}) {
        if (!QFileInfo(folder).isDir())
            continue;  // Users/ is made at the first login, in the program folder checked before it
        // access() asks the kernel with this process's own user: permissions and read-only mounts both count.
        if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
            return folder;
    }
    return QString();
}

bool TellIfInstallUnwritable(const QString& programFolder)
{
    const QString folder = FirstUnwritableFolder(programFolder);
    if (folder.isEmpty())
        return false;
    NoticeUser(QStringLiteral("install-unwritable"),
               QStringLiteral("安装目录 %1 不可写：设置和消息记录无法保存。请把程序安装到当前用户可写的位置，"
                              "或请管理员给予写入权限。")
                   .arg(QDir::toNativeSeparators(folder)));
    return true;
}
