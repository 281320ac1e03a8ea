#pragma once
// Troubles with the user's files that the user must hear about once: a damaged
// file set aside, a full disk. The program installs the handler that shows
// them; without one they go to Logs.txt, so none is ever silent.
#include <QString>
#include <functional>

using TUserNoticeHandler = std::function<void(const QString& text)>;

// Replaces the handler (an empty one restores the log). Main thread only.
void SetUserNoticeHandler(TUserNoticeHandler handler);

// Tells text unless a notice of the same key was told and not forgotten since:
// a disk that stays full is told once, not at every failed write.
void NoticeUser(const QString& key, const QString& text);
// The trouble of that key is over; a new one is told again.
void ForgetUserNotice(const QString& key);
