/*
 * Routes the engine's room events to the single room window and keeps the invitation window and
 * the recorder. GetRoomInfo creates the window when none is open and hooks its OnGone. OnGone
 * moves the window to fClosed and clears fWindow, so later events are dropped until the next room
 * record. Each other event is passed on only while fWindow is set. The destructor deletes the open
 * window, each closed window still alive and the invitation window, then stops the recording.
 */
#include "chat/rooms/MeetingRooms.h"

#include "chat/rooms/MeetingRoomsForm.h"
#include "chat/rooms/RoomInviteForm.h"

TMeetingRooms::TMeetingRooms(IRoomHost* host) : fHost(host) {}

TMeetingRooms::~TMeetingRooms()
{
    delete fInvite.data();
    // Deleting the open window runs its OnGone, which appends it to fClosed; the QPointer is null
    // by the time the loop reaches it, so the loop deletes only windows closed earlier.
    delete fWindow.data();
    for (const QPointer<TMeetingRoomsForm>& w : fClosed)
        delete w.data();
    // Stopped after every window holding a pointer to fRecorder has been deleted.
    fRecorder.StopRecording();
}

void TMeetingRooms::GetRoomInfo(const std::shared_ptr<TRoom>& room)
{
    if (!room)
        return;
    if (!fWindow) {
        fWindow = new TMeetingRoomsForm(fHost, &fRecorder);
        // Prunes entries of windows already deleted, so fClosed does not grow with every closed
        // window. Clearing fWindow makes the next GetRoomInfo build a fresh window.
        fWindow->OnGone = [this] {
            fClosed.removeAll(nullptr);
            fClosed.append(fWindow);
            fWindow.clear();
        };
        fWindow->resize(627, 570);
    }
    // An open window is reused: EnterRoom replaces its room with the new record.
    fWindow->EnterRoom(room);
    fWindow->show();
}

void TMeetingRooms::MyComeInRoom(const QString& login, bool manager)
{
    if (fWindow)
        fWindow->MemberComeIn(login, manager);
}

void TMeetingRooms::MyComeOutRoom(const QString& login, bool manager)
{
    if (fWindow)
        fWindow->MemberComeOut(login, manager);
}

void TMeetingRooms::ReceivedRoomMessage(const TQuorvixRoomMessage& message)
{
    if (fWindow)
        fWindow->ReceivedRoomMessage(message);
}

void TMeetingRooms::SendedRoomMessage(const TQuorvixRoomMessage& message)
{
    if (fWindow)
        fWindow->SendedRoomMessage(message);
}

void TMeetingRooms::SendRoomMessageFailed(const TQuorvixRoomMessage& message)
{
    if (fWindow)
        fWindow->SendRoomMessageFailed(message);
}

void TMeetingRooms::RoomReject(const QString& login)
{
    if (fWindow)
        fWindow->RoomReject(login);
}

void TMeetingRooms::CanRoomTaxis(const QString& login)
{
    if (fWindow)
        fWindow->CanRoomTaxis(login);
}

void TMeetingRooms::CanRoomTransfer(const QString& login, int minutes, int slot, const QString& address, int port)
{
    if (fWindow)
        fWindow->CanRoomTransfer(login, minutes, slot, address, port);
}

void TMeetingRooms::DropTaxis(const QString& login)
{
    if (fWindow)
        fWindow->DropTaxis(login);
}

void TMeetingRooms::RoomErrorCode(int code)
{
    if (fWindow)
        fWindow->RoomErrorCode(code);
}

void TMeetingRooms::UserInformationReady(const TQuorvixUser& user)
{
    if (fWindow)
        fWindow->UserInformationReady(user);
}

void TMeetingRooms::RoomInvite(const QString& roomCode, const QString& inviter, bool hasPassword)
{
    if (!fInvite)
        fInvite = new TRoomInviteForm(fHost->Client());
    // The last argument tells the invitation whether a room window is open now.
    fInvite->SetInvitation(roomCode, hasPassword, inviter, fWindow != nullptr);
    fInvite->show();
}

void TMeetingRooms::LogOut()
{
    if (fWindow)
        fWindow->LeaveRoom();
    // Runs whether or not a window is open, so a recording also ends without a room.
    fRecorder.StopRecording();
}
