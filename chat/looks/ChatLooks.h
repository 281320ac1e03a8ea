#pragma once
// The two small files of the user folder that remember each chat's looks:
// BackGroundImages.XML (attribute BackGroundImage) and WindowColors.XML
// (attribute WindowColor), one child element per chat named "U" + login or
// "T" + team number.
#include <QString>

namespace ChatLooks {

inline const QString BackgroundsFile = QStringLiteral("BackGroundImages.XML");
inline const QString ColorsFile = QStringLiteral("WindowColors.XML");

QString ChatKey(bool team, const QString& login, int teamId);
// The user's copy of a looks file; a missing one is first copied from the program folder.
QString UserFile(const QString& userFolder, const QString& programFolder, const QString& name);
// The chat's value; false when the chat has no element (or the file cannot be read).
bool ReadValue(const QString& file, const QString& key, const QString& attribute, QString* value);
// Sets the chat's value, adding its element when missing; false when the file cannot be written.
bool WriteValue(const QString& file, const QString& key, const QString& attribute, const QString& value);

}  // namespace ChatLooks
