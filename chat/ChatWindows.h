#pragma once
// The chat windows, the room window and the other windows of chat/ as the
// main window uses them. chat/ implements this interface; the main window
// holds one and never reaches the windows any other way, so its tests can
// put a recording double in their place.
//
// Extend this header with the further names the shell needs, one line each.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class TNoticeWindows;
class TContactDialogs;
class TLeaveFileTransmitter;
class TPtoPFileTransmitter;
class TQuorvixRoomMessage;
class TRoom;
class TQuorvixSystemMessage;
class TQuorvixTeam;
class TSendFileRequestInfo;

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

    // ---- The chat window of a login, for transfers and calls ----
    virtual bool HasTalkingForm(const QString& /*login*/) { return false; }
    // Finds or opens the window; false when none can be had (another open is running).
    virtual bool OpenTalkingFormById(const QString& /*login*/, bool /*inFront*/) { return false; }
    virtual bool IsDisplayLoaded(const QString& /*login*/) { return false; }
    // Calls done once the window's display has loaded (at once when it has);
    // never when the window goes first.
    virtual void WhenDisplayLoaded(const QString& /*login*/, std::function<void()> /*done*/) {}
    virtual bool IsTalkingFormInFront(const QString& /*login*/) { return false; }
    // Flashes the window's task-bar button once.
    virtual void FlashTalkingForm(const QString& /*login*/) {}
    virtual void GettedSendFileRequest(const QString& /*login*/, const std::shared_ptr<TSendFileRequestInfo>& /*info*/) {}
    virtual void SendedSendFileRequest(const QString& /*login*/, const std::shared_ptr<TPtoPFileTransmitter>& /*transmitter*/) {}
    virtual void CancelSendFile(const QString& /*login*/, uint32_t /*oppositeId*/) {}
    virtual void StartLeaveFileDownload(const QString& /*login*/, const QString& /*fileName*/, int /*id*/, int64_t /*size*/, const QString& /*ip*/, int /*port*/) {}
    virtual void AttachLeaveFileTransmitter(const QString& /*login*/, const std::shared_ptr<TLeaveFileTransmitter>& /*transmitter*/, int /*id*/) {}
    // The upload server for the oldest waiting offline-file upload; false when none waits.
    virtual bool LeaveFileUploadServer(const QString& /*ip*/, int /*port*/) { return false; }
    virtual void GettedAudioTransmiteRequest(const QString& /*login*/) {}
    virtual void SendedAudioTransmiteRequest(const QString& /*login*/) {}
    virtual void GettedAudioTransmiteResponse(const QString& /*login*/, bool /*accepted*/) {}
    virtual void GettedCancelAudioTransmite(const QString& /*login*/) {}
    virtual void GettedStopAudioTransmite(const QString& /*login*/, bool /*isStopper*/) {}
    virtual void GettedAudioTransmiteConnectted(const QString& /*login*/) {}
    virtual void GettedVideoTransmiteRequest(const QString& /*login*/) {}
    virtual void SendedVideoTransmiteRequest(const QString& /*login*/) {}
    virtual void GettedVideoTransmiteResponse(const QString& /*login*/, bool /*accepted*/) {}
    virtual void GettedCancelVideoTransmite(const QString& /*login*/) {}
    virtual void GettedStopVideoTransmite(const QString& /*login*/, bool /*isStopper*/) {}
    virtual void GettedVideoTransmiteConnectted(const QString& /*login*/, bool /*sendBig*/, bool /*receiveBig*/) {}
    // A downloaded face picture for the displays waiting for it.
    virtual void FaceImageDownloaded(const QString& /*fileName*/) {}

    // ---- Notices, system messages, the user picker ----
    // False when the program has no such window.
    virtual bool ShowNotifyAlert(const QString& /*text*/) { return false; }
    virtual bool ShowSystemMessage(const TQuorvixSystemMessage& /*message*/) { return false; }
    // The choose-users dialog: done gets the chosen logins, never on cancel.
    virtual void ChooseUsers(const std::function<void(const QStringList&)>& /*done*/) {}

    // ---- Team windows ----
    virtual void OpenTeamTalkingForm(int /*teamId*/) {}
    virtual void RefreshTeamTalkingForms(const std::shared_ptr<TQuorvixTeam>& /*team*/) {}
    virtual void ShowTeamOptions(const std::shared_ptr<TQuorvixTeam>& /*team*/) {}
    virtual void ShowTeamHistory(int /*teamId*/) {}
    virtual void ShowCreateTeamWindow() {}
    virtual void JoinTeamRequest(const std::shared_ptr<TQuorvixTeam>& /*team*/, const QString& /*login*/, const QString& /*tag*/) {}
    // A team's information changed: its settings window follows.
    virtual void TeamInfoReady(const std::shared_ptr<TQuorvixTeam>& /*team*/) {}
    // A team disbanded or left: its settings and join requests close.
    virtual void TeamGone(int /*teamId*/) {}

    // ---- Rooms (chat/rooms/MeetingRooms.h): the engine's room events ----
    virtual void GetRoomInfo(const std::shared_ptr<TRoom>& /*room*/) {}
    virtual void MyComeInRoom(const QString& /*login*/, bool /*manager*/) {}
    virtual void MyComeOutRoom(const QString& /*login*/, bool /*manager*/) {}
    virtual void ReceivedRoomMessage(const TQuorvixRoomMessage& /*message*/) {}
    virtual void SendedRoomMessage(const TQuorvixRoomMessage& /*message*/) {}
    virtual void SendRoomMessageFailed(const TQuorvixRoomMessage& /*message*/) {}
    virtual void CanRoomTaxis(const QString& /*login*/) {}
    virtual void CanRoomTransfer(const QString& /*login*/, int /*minutes*/, int /*slot*/, const QString& /*address*/, int /*port*/) {}
    virtual void DropTaxis(const QString& /*login*/) {}
    virtual void RoomErrorCode(int /*code*/) {}
    virtual void RoomReject(const QString& /*login*/) {}
    virtual void RoomInvite(const QString& /*roomCode*/, const QString& /*inviter*/, bool /*hasPassword*/) {}
    // Before logout and quit: leaves the room and finishes a running recording.
    virtual void LogOutRooms() {}
};
