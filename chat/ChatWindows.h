#pragma once
// The chat windows, the room window and the other windows of chat/ as the
// main window uses them. chat/ implements this interface; the main window
// holds one and never reaches the windows any other way, so its tests can
// put a recording double in their place.
//
// Extend this header with the further names the shell needs, one line each.
#include <QString>
#include <functional>

class QWidget;
class IDialogHost;
class IManagerHost;
class IRoomHost;
class ITalkingHost;
class TContactDialogs;
class TMeetingRooms;
class TNoticeWindows;
class TQuorvixMessage;
class TQuorvixTeamMessage;

// The one room window, as the main window calls it.
class TMeetingRoomsWindow {
public:
    virtual ~TMeetingRoomsWindow() = default;
    // Sends the leave-room request for the current room and frees its room record.
    virtual void LeaveRoom() = 0;
};

// One open chat window (a contact's or a team's), as the main window calls it.
// It lives as long as its window: callers must not keep it across event-loop turns.
class TTalkingWindow {
public:
    virtual ~TTalkingWindow() = default;
    // The window itself (raise, activate, alert).
    virtual QWidget* Window() = 0;
    // Whether its display has loaded; before that, messages wait in the unread queue.
    virtual bool IsDisplayLoaded() const = 0;
    // Runs done once the display has loaded (at once when it has); never after the window goes.
    virtual void WhenDisplayLoaded(std::function<void()> done) = 0;
    virtual void AddMessage(const TQuorvixMessage& message, bool timedOut) = 0;
    virtual void AddTeamMessage(const TQuorvixTeamMessage& message, bool timedOut) = 0;
    // own: the user's own nudge (else the peer's).
    virtual void ShakeWindow(bool own) = 0;
    virtual void ShowInputting(bool inputting) = 0;
    // Takes what waits in the unread queue of its chat now.
    virtual void ShowUnreadMessages() = 0;
};

// The hosts the main window offers the windows of chat/ (none may be null).
struct TChatHosts {
    ITalkingHost* Talking = nullptr;
    IDialogHost* Dialogs = nullptr;
    IManagerHost* Notices = nullptr;
    IRoomHost* Rooms = nullptr;
};

class TChatWindows {
public:
    virtual ~TChatWindows() = default;

    // The main window offers its hosts once it is built, and takes them back
    // (every window goes) before it is destroyed.
    virtual void Attach(const TChatHosts& hosts) { (void)hosts; }
    virtual void Detach() {}

    // Number of open chat windows.
    virtual int TalkingFormCount() const = 0;
    // Closes and frees every open chat window. A window may take a while to
    // go (it finishes its running work first): callers watch TalkingFormCount.
    virtual void FreeAllTalkingForms() = 0;
    // The open chat window of a login or a team, nullptr when none.
    virtual TTalkingWindow* FindTalkingForm(const QString& login) { (void)login; return nullptr; }
    virtual TTalkingWindow* FindTeamTalkingForm(int teamId) { (void)teamId; return nullptr; }
    // Finds or opens the chat window of a login or a team (nullptr when it cannot be opened).
    virtual TTalkingWindow* OpenTalkingForm(const QString& login, bool inFront) { (void)login; (void)inFront; return nullptr; }
    virtual TTalkingWindow* OpenTeamTalkingForm(int teamId, bool inFront) { (void)teamId; (void)inFront; return nullptr; }
    // The open room window, nullptr when none.
    virtual TMeetingRoomsWindow* MeetingRoomsWindow() = 0;
    // The room windows' owner, to which the main window hands the engine's room events; nullptr while none.
    virtual TMeetingRooms* MeetingRooms() { return nullptr; }
    // System messages, toasts and the message manager
    // (chat/manager/NoticeWindows.h); nullptr while the program has none.
    virtual TNoticeWindows* NoticeWindows() { return nullptr; }
    // Search, friend and team requests, team windows, profiles and the group
    // manager (chat/dialogs/ContactDialogs.h); nullptr while the program has none.
    virtual TContactDialogs* ContactDialogs() { return nullptr; }
};
