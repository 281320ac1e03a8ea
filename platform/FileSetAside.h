#pragma once
// A file that can no longer be read is moved out of the way, never deleted or
// overwritten, so that a fresh one can start and the old bytes stay for the
// user: the first copy is name + ".bak" (where earlier versions put it), the
// next ones name + ".bak2", ".bak3", ...
#include <QString>

// Moves fileName to its first free copy name from number firstNumber on and
// returns that name; on failure returns an empty text and says why in error.
// (A file whose ".bak" means something else starts at 2.)
QString SetFileAside(const QString& fileName, QString* error = nullptr, int firstNumber = 1);

// The same, and tells the user what was set aside where and that
// settings start again from the defaults (or what 'startsAgain' says).
QString SetFileAsideAndTell(const QString& fileName, const QString& startsAgain = QString(), QString* error = nullptr,
                            int firstNumber = 1);

// The copy name number n takes (1 is ".bak").
QString SetAsideName(const QString& fileName, int n);
