#pragma once
// Whether a login that a frame names can be an account at all. A damaged
// frame decodes to control characters, replacement characters, blanks or
// symbols; a record made from such a login would outlive the session (the
// strangers file, the contact cache, a chat window), so it is never made.
#include <QString>

inline constexpr int kMaxLoginBytes = 64;

// Accounts are named with letters and digits of any script and the marks
// "_", "-", ".", "@"; the name fits kMaxLoginBytes CP936 bytes.
bool IsPlausibleLogin(const QString& login);

// The login as a log line may show it: its start, anything unprintable as '?'.
QString PrintableLogin(const QString& login);

// IsPlausibleLogin, or one log line saying what was dropped where.
bool AcceptLogin(const QString& login, const char* where);
