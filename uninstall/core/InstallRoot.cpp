/*
 * Turns the uninstaller's program path into the folder it may delete. Links are resolved first.
 * The folder is then refused when it is /, the home folder or an ancestor of home, or when
 * HostConfig (a file) and GXQM (a real folder, not a link) are not both inside it.
 */
#include "uninstall/core/InstallRoot.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Refuse(QString* whyNot, const QString& reason)
{
    if (whyNot)
        *whyNot = reason;
    return QString();
}

}  // namespace

QString TInstallRoot::FromProgram(const QString& programFile, QString* whyNot)
{
    // canonicalFilePath is empty when the file does not exist, so a vanished program file leads to
    // a refusal instead of a root.
    const QString real = QFileInfo(programFile).canonicalFilePath();
    if (real.isEmpty())
        return Refuse(whyNot, QStringLiteral("the program file %1 cannot be found").arg(programFile));
    const QString root = QFileInfo(real).absolutePath();

    // Home is resolved the same way, so it is compared like for like with the resolved root; the
    // cleaned path is used only when resolving fails.
    QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (home.isEmpty())
        home = QDir::cleanPath(QDir::homePath());
    // Example: root /home is refused because /home/user starts with "/home/".
    if (root == QLatin1String("/") || root == home || home.startsWith(root + QLatin1Char('/')))
        return Refuse(whyNot, QStringLiteral("%1 holds the home folder; only an installation folder is removed").arg(root));

    const QFileInfo hostConfig(root + QStringLiteral("/HostConfig"));
    const QFileInfo messenger(root + QStringLiteral("/GXQM"));
    if (!hostConfig.isFile() || !messenger.isDir() || messenger.isSymLink())
        return Refuse(whyNot, QStringLiteral("%1 is no installation: HostConfig and the folder GXQM are not beside the uninstaller").arg(root));
    return root;
}
