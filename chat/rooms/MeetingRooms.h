#pragma once
// What the main window holds of rooms: the one room window (created on the
// first room record, gone when it closes), the one invitation window and the
// room video recording, which outlives any room window. The chat windows
// bind it as their engine's room-event receiver while they are attached;
// events find no window while none is open and are dropped.
#include "chat/recording/RoomRecorder.h"
#include "chat/rooms/MeetingRoomsForm.h"
#include "chat/rooms/RoomInviteForm.h"
#include "chat/rooms/RoomEvents.h"
#include "chat/rooms/RoomHost.h"

#include <QPointer>
#include <memory>

class TMeetingRoomsForm;
class TQuorvixRoomMessage;
class TQuorvixUser;
class TRoom;
class TRoomInviteForm;

class TMeetingRooms : public IRoomEvents {
public:
    explicit TMeetingRooms(IRoomHost* host);
    ~TMeetingRooms() override;

    TMeetingRoomsForm* MeetingRoomsWindow() const { return fWindow; }
    TRoomInviteForm* RoomInviteWindow() const { return fInvite; }
    TRoomRecorder& Recorder() { return fRecorder; }

    // The engine's room events.
    void GetRoomInfo(const std::shared_ptr<TRoom>& room) override;
    void MyComeInRoom(const QString& login, bool manager) override;
    void MyComeOutRoom(const QString& login, bool manager) override;
    void ReceivedRoomMessage(const TQuorvixRoomMessage& message) override;
    void SendedRoomMessage(const TQuorvixRoomMessage& message) override;
    void SendRoomMessageFailed(const TQuorvixRoomMessage& message) override;
    void RoomReject(const QString& login) override;
    void CanRoomTaxis(const QString& login) override;
    void CanRoomTransfer(const QString& login, int minutes, int slot, const QString& address, int port) override;
    void DropTaxis(const QString& login) override;
    void RoomErrorCode(int code) override;
    void RoomInvite(const QString& roomCode, const QString& inviter, bool hasPassword) override;
    // A member's record changed (the main window passes on the engine's user information).
    void UserInformationReady(const TQuorvixUser& user);

    // Before logging out or quitting: leaves the room and finishes a recording.
    void LogOut();

private:
    IRoomHost* fHost;
    TRoomRecorder fRecorder;
    QPointer<TMeetingRoomsForm> fWindow;
    QList<QPointer<TMeetingRoomsForm>> fClosed;  // closed, not yet deleted
    QPointer<TRoomInviteForm> fInvite;
};
