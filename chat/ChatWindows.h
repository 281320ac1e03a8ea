#pragma once
// The chat windows, the room window and the other windows of chat/ as the
// main window uses them. chat/ implements this interface; the main window
// holds one and never reaches the windows any other way, so its tests can
// put a recording double in their place.
//
// Extend this header with the further names the shell needs, one line each.

class TNoticeWindows;
class TContactDialogs;

// The one room window, as the main window calls it.
class TMeetingRoomsWindow {
public:
    virtual ~TMeetingRoomsWindow() = default;
    // Sends the leave-room request for the current room and frees its room record.
    virtual void LeaveRoom() = 0;
};

class TChatWindows {
public:
    virtual ~TChatWindows() = default;

    // Number of open chat windows.
    virtual int TalkingFormCount() const = 0;
    // Closes and frees every open chat window. A window may take a while to
    // go (it finishes its running work first): callers watch TalkingFormCount.
    virtual void FreeAllTalkingForms() = 0;
    // The open room window, nullptr when none.
    virtual TMeetingRoomsWindow* MeetingRoomsWindow() = 0;
    // System messages, toasts and the message manager
    // (chat/manager/NoticeWindows.h); nullptr while the program has none.
    virtual TNoticeWindows* NoticeWindows() { return nullptr; }
    // Search, friend and team requests, team windows, profiles and the group
    // manager (chat/dialogs/ContactDialogs.h); nullptr while the program has none.
    virtual TContactDialogs* ContactDialogs() { return nullptr; }
};
