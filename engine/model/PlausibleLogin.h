#pragma once
// Whether what a frame says of a user can be a user at all. A damaged frame
// decodes to control characters, replacement characters or letters inside an
// account number; a record made from it would outlive the session (the
// strangers file, the contact cache, the history, a chat window), so it is
// never made: AcceptRecord is the one check every road from a frame to a
// record, a list or a window takes.
#include <QString>
#include <initializer_list>
#include <memory>

class TContactModel;
class TQuorvixUser;

inline constexpr int kMaxLoginBytes = 64;
// Account numbers have at most this many digits.
inline constexpr int kMaxAccountDigits = 11;

// A login is an account number (ASCII digits, at most kMaxAccountDigits) or a
// name as the server allows one: an ASCII letter, then ASCII letters, digits
// and the marks "_", "-", ".", "@", at most kMaxLoginBytes long.
bool IsPlausibleLogin(const QString& login);

// Text that came whole through CP936: no byte sequence the code page does not
// have (decoded as U+FFFD) and no control character but tab and line breaks.
bool IsDecodedText(const QString& text);

// One account whatever the letter case of its login.
inline bool SameLogin(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The login as a log line may show it: its start, anything unprintable as '?'.
QString PrintableLogin(const QString& login);

// The one check: a plausible login whose texts all decoded. Otherwise one log
// line saying what was dropped where (where: UTF-8).
bool AcceptRecord(const QString& login, std::initializer_list<QString> texts, const char* where);
inline bool AcceptLogin(const QString& login, const char* where) { return AcceptRecord(login, {}, where); }

// The record a frame speaks of (found or made as the model's GetUser does,
// never a stranger), when its login and texts pass AcceptRecord; null otherwise.
std::shared_ptr<TQuorvixUser> UserFromFrame(TContactModel& model, const QString& login,
                                            std::initializer_list<QString> texts, const char* where);
