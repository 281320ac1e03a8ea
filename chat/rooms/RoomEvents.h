#pragma once
// The engine's room events as operations of one receiver, and the one place
// that connects an engine to it: the chat windows bind their room owner with
// it when they attach, and anything else that hosts rooms binds the same way.
#include <QString>
#include <memory>

class TQuorvixClient;
class TQuorvixRoomMessage;
class TRoom;

class IRoomEvents {
public:
    virtual ~IRoomEvents() = default;

    virtual void GetRoomInfo(const std::shared_ptr<TRoom>& room) = 0;
    virtual void MyComeInRoom(const QString& login, bool manager) = 0;
    virtual void MyComeOutRoom(const QString& login, bool manager) = 0;
    virtual void ReceivedRoomMessage(const TQuorvixRoomMessage& message) = 0;
    virtual void SendedRoomMessage(const TQuorvixRoomMessage& message) = 0;
    virtual void SendRoomMessageFailed(const TQuorvixRoomMessage& message) = 0;
    virtual void CanRoomTaxis(const QString& login) = 0;
    virtual void CanRoomTransfer(const QString& login, int minutes, int slot, const QString& address, int port) = 0;
    virtual void DropTaxis(const QString& login) = 0;
    virtual void RoomErrorCode(int code) = 0;
    virtual void RoomReject(const QString& login) = 0;
    virtual void RoomInvite(const QString& roomCode, const QString& inviter, bool hasPassword) = 0;
};

// Hands every room event of the engine to the receiver, which must outlive
// the engine's events.
void BindRoomEvents(TQuorvixClient& client, IRoomEvents& receiver);
// Takes the room events back from the receiver: the engine drops them.
void UnbindRoomEvents(TQuorvixClient& client);
