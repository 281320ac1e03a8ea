#pragma once
// Plain routines shared by the three programs (no classes, no state).
#include <QString>

// Shell folder identifiers, as the programs name the folders they ask for.
constexpr int CSIDL_DESKTOP = 0;   // the user's desktop folder
constexpr int CSIDL_PROGRAMS = 2;  // the user's programs menu (desktop entries)

// True when name is "." or "..".
bool IsDotOrDotDot(const QString& name);

// Absolute path of a shell folder of the current user, without a trailing "/";
// empty for an identifier without a folder here. The folder need not exist.
//   CSIDL_DESKTOP:  XDG_DESKTOP_DIR of user-dirs.dirs, else $HOME/Desktop
//                   (what `xdg-user-dir DESKTOP` prints);
//   CSIDL_PROGRAMS: $XDG_DATA_HOME/applications, else ~/.local/share/applications.
QString GetSpecialFolderPath(int csidl);

// Value of key in section of an INI file; def when the file, section or key is missing.
QString ReadIniString(const QString& fileName, const QString& section, const QString& key, const QString& def);
// Writes the key, creating the file and the section when missing. False when
// the file cannot be written.
bool WriteIniString(const QString& fileName, const QString& section, const QString& key, const QString& value);
