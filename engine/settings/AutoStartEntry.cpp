/*
 * Keeps one XDG autostart desktop file for each value name. AutostartFolder finds the folder,
 * EntryFileName adds the name and ".desktop", and ExecLine builds the quoted command line. Write,
 * Remove and Exists all work on the path that EntryFileName gives. Write creates the folder first
 * and then replaces the file atomically, so a reader never sees a half-written entry.
 */
#include "engine/settings/AutoStartEntry.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString TAutoStartEntry::AutostartFolder()
{
    // XDG base directories: $XDG_CONFIG_HOME when set to an absolute path, else ~/.config.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one; for example XDG_CONFIG_HOME=conf
    // gives HOME/.config/autostart/.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/");
}

QString TAutoStartEntry::EntryFileName(const QString& valueName)
{
    return AutostartFolder() + valueName + QStringLiteral(".desktop");
}

QString TAutoStartEntry::ExecLine(const QString& program, const QStringList& arguments)
{
    // Desktop entry rules: an argument with reserved characters is double-quoted,
    // with ", `, $ and \ escaped by a backslash; the string value then escapes
    // each backslash once more.
    auto quote = [](const QString& arg) {
        static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
        // An empty argument is still quoted; unquoted, it would vanish when the command line is
        // split.
        bool needs = arg.isEmpty();
        for (QChar c : arg)
            needs = needs || reserved.contains(c);
        if (!needs)
            return arg;
        QString quoted;
        for (QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    };
    QStringList parts{quote(program)};
    for (const QString& a : arguments)
        parts << quote(a);
    QString line = parts.join(QLatin1Char(' '));
    // String-value escaping runs after argument quoting. For example, the argument a b\c is first
    // quoted to "a b\\c" and then becomes "a b\\\\c" in the file.
    line.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // For example, 50% becomes 50%%.
    line.replace(QLatin1Char('%'), QStringLiteral("%%"));  // field codes
    return line;
}

bool TAutoStartEntry::Write(const QString& valueName, const QString& program, const QStringList& arguments)
{
    if (!QDir().mkpath(AutostartFolder()))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(valueName, ExecLine(program, arguments));
    return WriteFileAtomically(EntryFileName(valueName), text.toUtf8());
}

bool TAutoStartEntry::Remove(const QStringList& valueNames)
{
    bool ok = true;
    for (const QString& name : valueNames) {
        const QString file = EntryFileName(name);
        // A file that is already gone counts as removed, so calling Remove twice still returns
        // true.
        if (QFile::exists(file) && !QFile::remove(file))
            ok = false;
    }
    return ok;
}

bool TAutoStartEntry::Exists(const QString& valueName) { return QFile::exists(EntryFileName(valueName)); }
