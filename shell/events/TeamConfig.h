#pragma once
// The user's TeamConfig.xml: which teams' messages the user blocks. Items are
// found by local name "Item" and the team number as their namespace; items
// are never removed.
#include <QString>

namespace TeamConfig {

QString FileName(const QString& userFolder);

// The recorded flag of a team: false when the file or the team's item is
// missing; nothing (returns false, stopped unchanged) when the file cannot
// be read or the item's flag is not a Boolean.
bool ReadTeamStopped(const QString& file, int teamId, bool& stopped);

// Records the flag. A file that cannot be read is set aside (numbered
// copies, the user told) and a fresh document started, so one damaged file
// does not lose every later block. Written atomically; false (with the
// reason) when it could not be saved.
bool SetTeamStopped(const QString& file, int teamId, bool stopped, QString* error = nullptr);

}  // namespace TeamConfig
