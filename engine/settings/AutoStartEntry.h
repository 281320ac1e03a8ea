#pragma once
// The log-on Run value as an XDG autostart entry: one desktop file per value
// name in $XDG_CONFIG_HOME/autostart (~/.config/autostart by default).
#include <QString>
#include <QStringList>

class TAutoStartEntry {
public:
    // The autostart folder as the XDG base-directory rules name it.
    static QString AutostartFolder();
    static QString EntryFileName(const QString& valueName);

    // Writes the entry valueName that starts program with arguments.
    // Returns false (and writes nothing) when the folder cannot be made or written.
    static bool Write(const QString& valueName, const QString& program, const QStringList& arguments);
    // Removes the entries; missing ones are skipped. False when one could not be removed.
    static bool Remove(const QStringList& valueNames);
    static bool Exists(const QString& valueName);
    // The Exec line for program and arguments, quoted as desktop entries require.
    static QString ExecLine(const QString& program, const QStringList& arguments);
};
