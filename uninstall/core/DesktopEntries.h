#pragma once
// The suite's desktop entries: the three shortcuts (the browser on the desktop,
// the browser and the uninstaller in the menu folder "翠鸣") and the entries
// that start a program of the installation (the browser's URL-protocol and
// default-browser entry, the messenger's log-on entry). An uninstall removes
// them, so no link, menu or log-on starts a deleted program.
#include <QString>
#include <QStringList>

class TDesktopEntries {
public:
    static const QString BrowserShortcutName;    // "翠鸣互动浏览器.desktop"
    static const QString MenuFolderName;         // "翠鸣", left in place
    static const QString UninstallShortcutName;  // "卸载翠鸣.desktop"

    // The three shortcut files of the current user, whether they exist or not.
    static QStringList ShortcutFiles();

    // The arguments of a desktop entry's Exec value, unquoted and unescaped as
    // the desktop entry rules say; the first is the program.
    static QStringList ParseExec(const QString& value);
    // The program a desktop entry file starts; empty when it has no Exec line.
    static QString ExecProgram(const QString& desktopFile);

    // Removes the shortcuts that exist, the entries in the user's autostart and
    // applications folders whose program lies below root, and the mimeapps.list
    // associations that name a removed entry. Returns the entries that exist
    // but could not be removed; a missing shortcut is no error.
    static QStringList Remove(const QString& root);
};
