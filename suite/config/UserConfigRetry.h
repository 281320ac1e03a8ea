#pragma once
// The login's rule for a user file that cannot be read: rebuild it from the
// template and read once more. Only a fault in the user's own copy rebuilds
// it, and the damaged copy is set aside (name + ".bak", then numbered copies),
// never deleted, and the user told: a fault in
// the program folder's file leaves the user's settings (custom faces, font)
// alone.
#include <QString>
#include <functional>

// Runs loader; when it throws ESettingsError naming userFile, moves that file
// aside and runs loader once more. Any other error, or a second failure, goes
// to the caller.
void LoadUserConfig(const QString& userFile, const std::function<void()>& loader);
