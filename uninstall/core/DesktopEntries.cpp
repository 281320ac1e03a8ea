/*
 * Removes the program's desktop entries at uninstall. Remove first deletes the fixed shortcut
 * files. It then deletes every .desktop file in the autostart and applications folders whose Exec
 * program resolves inside the install root. Finally it strips the removed applications-folder ids
 * from both mimeapps.list files. ExecValue and ParseExec read and split an entry's Exec line, and
 * RealPath compares paths after following links, even for files that are already gone.
 */
#include "uninstall/core/DesktopEntries.h"

#include "engine/settings/AutoStartEntry.h"
#include "platform/AtomicFile.h"
#include "suite/links/GXUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

const QString TDesktopEntries::BrowserShortcutName = QStringLiteral("翠鸣互动浏览器.desktop");
const QString TDesktopEntries::MenuFolderName = QStringLiteral("翠鸣");
const QString TDesktopEntries::UninstallShortcutName = QStringLiteral("卸载翠鸣.desktop");

namespace {

QString ConfigHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// The real path of a file that may be gone already: the deepest folder that
// still exists is resolved, the rest appended as written.
QString RealPath(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    // For /opt/app/gone/bin where only /opt/app exists, the loop peels off /bin and then /gone,
    // leaving rest as /gone/bin. A slash at index 0 falls back to the root folder.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// The Exec value of the [Desktop Entry] group.
QString ExecValue(const QString& desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header resets the flag, so only keys of [Desktop Entry] are read, and the
        // first matching Exec wins.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec"))) {
            const int eq = line.indexOf(QLatin1Char('='));
            // The key before '=' must be exactly Exec, so a line such as ExecX=... is skipped.
            if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Exec"))
                return line.mid(eq + 1).trimmed();
        }
    }
    return QString();
}

bool RemoveIfPresent(const QString& file, QStringList& failed)
{
    // QFileInfo::exists follows links, so a dangling link reports as missing; checking isSymLink
    // first still removes it. Returns true only when a file was deleted.
    if (!QFileInfo(file).isSymLink() && !QFileInfo::exists(file))
        return false;
    if (!QFile::remove(file)) {
        failed << file;
        return false;
    }
    return true;
}

// Drops the removed entries from the association groups of one mimeapps.list.
bool CleanMimeApps(const QString& listFile, const QSet<QString>& removedIds)
{
    QFile file(listFile);
    // With nothing removed, or a list that cannot be opened, the file is left alone and no failure
    // is reported.
    if (removedIds.isEmpty() || !file.open(QIODevice::ReadOnly))
        return true;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QByteArray out;
    bool inAssociations = false;
    bool changed = false;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            // Only these two groups hold entries to drop; every other group is copied unchanged.
            inAssociations = trimmed == "[Default Applications]" || trimmed == "[Added Associations]";
        } else if (inAssociations && trimmed.contains('=') && !trimmed.startsWith('#')) {
            const int eq = trimmed.indexOf('=');
            QStringList kept;
            const QStringList ids = QString::fromUtf8(trimmed.mid(eq + 1)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString& id : ids) {
                if (!removedIds.contains(id.trimmed()))
                    kept << id;
            }
            if (kept.size() != ids.size()) {
                changed = true;
                if (kept.isEmpty())
                    continue;
                // The line is rebuilt from the trimmed text with a trailing ';':
                // text/html=a.desktop;b.desktop with a removed becomes text/html=b.desktop;.
                line = trimmed.left(eq + 1) + kept.join(QLatin1Char(';')).toUtf8() + ';';
            }
        }
        out += line;
        // The newline goes back only between split pieces, so the file's final line ending is kept
        // as it was read.
        if (i + 1 < lines.size())
            out += '\n';
    }
    return !changed || WriteFileAtomically(listFile, out);
}

}  // namespace

QStringList TDesktopEntries::ShortcutFiles()
{
    const QString menu = GetSpecialFolderPath(CSIDL_PROGRAMS) + QLatin1Char('/') + MenuFolderName + QLatin1Char('/');
    return {GetSpecialFolderPath(CSIDL_DESKTOP) + QLatin1Char('/') + BrowserShortcutName,
            menu + BrowserShortcutName, menu + UninstallShortcutName};
}

QStringList TDesktopEntries::ParseExec(const QString& value)
{
    // String-value escapes first (\s \n \t \r \\); any other backslash is
    // left for the quoting rules that follow.
    QString text;
    // A backslash as the last character is kept as it is.
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const char next = value[++i].toLatin1();
        switch (next) {
        case 's': text += QLatin1Char(' '); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case '\\': text += QLatin1Char('\\'); break;
        default: text += QLatin1Char('\\'); text += value[i]; break;
        }
    }
    QStringList args;
    QString current;
    bool inArg = false, quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, a backslash takes the next character literally and a quote ends the
        // quoting, but the argument continues until whitespace.
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            // Opening a quote marks an argument, so "" yields an empty argument.
            quoted = inArg = true;
        } else if (c.isSpace()) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    // %% becomes % after splitting; other field codes such as %U stay as arguments.
    for (QString& arg : args)
        arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

QString TDesktopEntries::ExecProgram(const QString& desktopFile)
{
    const QStringList args = ParseExec(ExecValue(desktopFile));
    return args.isEmpty() ? QString() : args.first();
}

QStringList TDesktopEntries::Remove(const QString& root)
{
    QStringList failed;
    QSet<QString> removedIds;
    const QString applications = GetSpecialFolderPath(CSIDL_PROGRAMS);
    // The id is the path below the applications folder with '/' turned into '-': sub/x.desktop
    // becomes sub-x.desktop.
    const auto desktopId = [&applications](const QString& file) {
        QString id = QDir(applications).relativeFilePath(file);
        return id.replace(QLatin1Char('/'), QLatin1Char('-'));
    };

    for (const QString& file : ShortcutFiles()) {
        // Only shortcuts inside the applications folder yield an id; the desktop shortcut does
        // not.
        if (RemoveIfPresent(file, failed) && file.startsWith(applications + QLatin1Char('/')))
            removedIds << desktopId(file);
    }

    // The trailing slash keeps a root of /opt/app from matching /opt/app2.
    const QString below = RealPath(root) + QLatin1Char('/');
    for (const QString& folder : {TAutoStartEntry::AutostartFolder(), applications}) {
        const QStringList entries = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QString& name : entries) {
            const QString file = QDir(folder).filePath(name);
            const QString program = ExecProgram(file);
            // A relative program name is skipped.
            if (!QDir::isAbsolutePath(program) || !RealPath(program).startsWith(below))
                continue;
            // Autostart entries are deleted too, but only applications-folder names become ids for
            // the association lists.
            if (RemoveIfPresent(file, failed) && folder == applications)
                removedIds << name;
        }
    }

    for (const QString& list : {ConfigHome() + QStringLiteral("/mimeapps.list"),
                                applications + QStringLiteral("/mimeapps.list")}) {
        if (!CleanMimeApps(list, removedIds))
            failed << list;
    }
    // Returns every path that could not be deleted or rewritten; the list is empty when everything
    // went through.
    return failed;
}
