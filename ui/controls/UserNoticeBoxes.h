#pragma once
// The programs tell the user's file troubles (a damaged file set aside, a full
// disk) in a warning box of its own that blocks no window.
class QWidget;

// Installs the handler of platform/UserNotice that shows each notice in such a
// box over parent (none: a top-level box). Main thread only; the caller
// restores the log with SetUserNoticeHandler(nullptr) when it goes.
void ShowUserNoticesInBoxes(QWidget* parent = nullptr);
