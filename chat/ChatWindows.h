#pragma once
// The chat windows, the room window and the other windows of chat/ as the
// main window uses them. chat/ implements this interface; the main window
// holds one and never reaches the windows any other way, so its tests can
// put a recording double in their place.
//
// Extend this header with the further names the shell needs, one line each.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class IDialogHost;
class IManagerHost;
class IRoomHost;
class ITalkingHost;
class TContactDialogs;
class TQuorvixSystemMessage;
class TQuorvixTeam;
class TMeetingRooms;
class TNoticeWindows;
class TQuorvixMessage;
class TQuorvixTeamMessage;
class TQuorvixUser;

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

// The open chat windows as a message's arrival reaches them
// (chat/windows/MessageArrival.h).
class ITalkingWindows {
public:
    virtual ~ITalkingWindows() = default;
    // The open chat window of a login or a team, nullptr when none.
    virtual TTalkingWindow* FindTalkingForm(const QString& login) = 0;
    virtual TTalkingWindow* FindTeamTalkingForm(int teamId) = 0;
    // Finds or opens the chat window of a login (nullptr when it cannot be opened).
    virtual TTalkingWindow* OpenTalkingForm(const QString& login, bool inFront) = 0;
};

// The hosts the main window offers the windows of chat/ (none may be null).
struct TChatHosts {
    ITalkingHost* Talking = nullptr;
    IDialogHost* Dialogs = nullptr;
    IManagerHost* Notices = nullptr;
    IRoomHost* Rooms = nullptr;
};

class TChatWindows : public ITalkingWindows {
public:
    ~TChatWindows() override = default;

    // The main window offers its hosts once it is built, and takes them back
    // (every window goes) before it is destroyed.
    virtual void Attach(const TChatHosts& hosts) { (void)hosts; }
    virtual void Detach() {}

    // Number of open chat windows.
    virtual int TalkingFormCount() const = 0;
    // Closes and frees every open chat window. A window may take a while to
    // go (it finishes its running work first): callers watch TalkingFormCount.
    virtual void FreeAllTalkingForms() = 0;
    TTalkingWindow* FindTalkingForm(const QString& login) override { (void)login; return nullptr; }
    TTalkingWindow* FindTeamTalkingForm(int teamId) override { (void)teamId; return nullptr; }
    TTalkingWindow* OpenTalkingForm(const QString& login, bool inFront) override { (void)login; (void)inFront; return nullptr; }
    // Finds or opens the chat window of a team (nullptr when it cannot be opened).
    virtual TTalkingWindow* OpenTeamTalkingForm(int teamId, bool inFront) { (void)teamId; (void)inFront; return nullptr; }
    // The open room window, nullptr when none.
    virtual TMeetingRoomsWindow* MeetingRoomsWindow() = 0;
    // The room windows' owner; nullptr while none.
    virtual TMeetingRooms* MeetingRooms() { return nullptr; }
    // System messages, toasts and the message manager
    // (chat/manager/NoticeWindows.h); nullptr while the program has none.
    virtual TNoticeWindows* NoticeWindows() { return nullptr; }
    // Search, friend and team requests, team windows, profiles and the group
    // manager (chat/dialogs/ContactDialogs.h); nullptr while the program has none.
    virtual TContactDialogs* ContactDialogs() { return nullptr; }

    // ---- Notices, system messages, the user picker ----
    // False when the program has no such window.
    virtual bool ShowNotifyAlert(const QString& /*text*/) { return false; }
    virtual bool ShowSystemMessage(const TQuorvixSystemMessage& /*message*/) { return false; }
    // The choose-users dialog: done gets the chosen logins, never on cancel.
    virtual void ChooseUsers(const std::function<void(const QStringList&)>& /*done*/) {}

    // ---- Team windows ----
    virtual void RefreshTeamTalkingForms(const std::shared_ptr<TQuorvixTeam>& /*team*/) {}
    virtual void ShowTeamOptions(const std::shared_ptr<TQuorvixTeam>& /*team*/) {}
    virtual void ShowTeamHistory(int /*teamId*/) {}
    virtual void ShowCreateTeamWindow() {}
    virtual void JoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& /*team*/, const QString& /*login*/, const QString& /*tag*/) {}
    // A team's information changed: its settings window follows.
    virtual void TeamInfoReady(const std::shared_ptr<TQuorvixTeam>& /*team*/) {}
    // A team disbanded or left: its settings and join requests close.
    virtual void TeamGone(int /*teamId*/) {}

    // ---- Rooms (chat/rooms/MeetingRooms.h) ----
    // The room windows' owner takes the engine's room events itself, from
    // Attach (the room host's engine) to Detach.
    // Before logout and quit: leaves the room and finishes a running recording.
    virtual void LogOutRooms() {}

    // ---- What the contact pages ask of the chat side (nothing by default) ----
    // Finds or opens the one-to-one chat window of the login.
    virtual void OpenTalkingFormById(const QString& login, bool toFront, bool inBrowser)
    {
        Q_UNUSED(login); Q_UNUSED(toFront); Q_UNUSED(inBrowser);
    }
    // Finds the login's window (brought to the front) or opens one that starts a voice call.
    virtual void OpenTalkingFormForAudio(const QString& login, bool toFront) { Q_UNUSED(login); Q_UNUSED(toFront); }
    // The online/offline toast of a friend.
    virtual void ShowOnlineOfflineAlert(const std::shared_ptr<TQuorvixUser>& user) { Q_UNUSED(user); }
    virtual void ShowUserInformation(const QString& login) { Q_UNUSED(login); }
    // Opens the message manager on the login's history.
    virtual void ShowMessagesManager(const QString& login) { Q_UNUSED(login); }
    // The add-friend request window; kind 0 asks, groupId is the target group.
    virtual void ShowAddFriendForm(const QString& login, const QString& name, int kind, const QString& groupId)
    {
        Q_UNUSED(login); Q_UNUSED(name); Q_UNUSED(kind); Q_UNUSED(groupId);
    }
    // Someone asks to add the user: the window that answers (one per requester, later tags added to it).
    virtual void AddFriendRequest(const QString& login, const QString& tag) { Q_UNUSED(login); Q_UNUSED(tag); }
    // A text input; done gets the text on OK and the default on Cancel. Not modal.
    virtual void MyInputBox(const QString& caption, const QString& prompt, const QString& defaultText, int maxLength,
                            std::function<void(const QString&)> done)
    {
        Q_UNUSED(caption); Q_UNUSED(prompt); Q_UNUSED(maxLength);
        if (done)
            done(defaultText);
    }
    // The group manager: its add step, the window, and the server's confirmations.
    virtual void StartAddGroup() {}
    virtual void ShowGroupManager() {}
    virtual void GroupAdded(const QString& groupId, const QString& name) { Q_UNUSED(groupId); Q_UNUSED(name); }
    virtual void GroupRenamed(const QString& groupId, const QString& name) { Q_UNUSED(groupId); Q_UNUSED(name); }
    virtual void GroupDeleted(const QString& groupId) { Q_UNUSED(groupId); }
    // New information about a user: profile, chat, team and room windows follow it.
    virtual void RefreshUserWindows(const std::shared_ptr<TQuorvixUser>& user) { Q_UNUSED(user); }
    // The animated head-picture option changed: open chat windows reload their heads.
    virtual void RefreshTalkingFormHeadImages() {}
    // The screen capture for the chat window activated last (clipboard only when none); one at a time.
    virtual void OpenScreenCapture() {}
    // The hover card of a tree contact, placed at the point (screen coordinates).
    virtual void ShowUserCard(const QString& login, const QPoint& at) { Q_UNUSED(login); Q_UNUSED(at); }

    // ---- The end of a login ----
    // false: the chat windows of the login stop their work and take no input; true: they work again.
    virtual void EnableTalkingForms(bool enable) { Q_UNUSED(enable); }
    // The windows that belong to a login go: the video window, the create-team and
    // search dialogs, the message manager, team settings, profiles and system messages.
    virtual void FreeLoginWindows() {}
    // The advertisement notice changed: every open chat window reloads its advertisement area.
    virtual void RefreshTalkingFormAdverts() {}

    // ---- Looks ----
    // The main window's skin or main colour (0x00BBGGRR) changed: every open
    // window of chat/ takes the skin and its colour (a chat window with a
    // colour of its own keeps that colour; the video window its chat window's).
    virtual void ApplySkinAndColor(const QString& skinName, std::uint32_t color) { Q_UNUSED(skinName); Q_UNUSED(color); }
};
