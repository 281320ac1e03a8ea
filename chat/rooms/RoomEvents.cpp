/*
 * Connects each room callback of the engine to the matching operation of one receiver, and clears
 * them again. Bind captures the receiver's address in every handler, turns the engine's 16-bit
 * manager flags into bools, skips null messages and drops the arguments the interface has no place
 * for. Unbind sets every handler that Bind sets back to null.
 */
#include "chat/rooms/RoomEvents.h"

#include "engine/core/QuorvixClient.h"
#include "engine/core/QuorvixRoomMessage.h"

void BindRoomEvents(TQuorvixClient& client, IRoomEvents& receiver)
{
    // The handlers keep this address rather than a copy of the receiver, so each event reaches the
    // receiver as it is at the moment the event arrives.
    IRoomEvents* r = &receiver;
    client.OnGetRoomInfo = [r](QObject*, const std::shared_ptr<TRoom>& room) { r->GetRoomInfo(room); };
    // Any nonzero manager value from the engine becomes true.
    client.OnMyComeInRoom = [r](QObject*, const QString& login, int16_t manager) { r->MyComeInRoom(login, manager != 0); };
    client.OnMyComeOutRoom = [r](QObject*, const QString& login, int16_t manager) { r->MyComeOutRoom(login, manager != 0); };
    client.OnReceivedRoomMessage = [r](QObject*, const std::shared_ptr<TQuorvixRoomMessage>& m) {
        // The interface takes a reference, so a null message is dropped here instead of being
        // dereferenced.
        if (m)
            r->ReceivedRoomMessage(*m);
    };
    client.OnSendedRoomMessage = [r](QObject*, const std::shared_ptr<TQuorvixRoomMessage>& m) {
        if (m)
            r->SendedRoomMessage(*m);
    };
    client.OnSendRoomMessageFailed = [r](QObject*, const std::shared_ptr<TQuorvixRoomMessage>& m) {
        if (m)
            r->SendRoomMessageFailed(*m);
    };
    client.OnCanRoomTaxis = [r](QObject*, const QString& login) { r->CanRoomTaxis(login); };
    client.OnCanRoomTransfer = [r](QObject*, const QString& login, int16_t minutes, int16_t slot, const QString& address,
                                   int port) { r->CanRoomTransfer(login, minutes, slot, address, port); };
    client.OnDropTaxis = [r](QObject*, const QString& login) { r->DropTaxis(login); };
    client.OnRoomErrorCode = [r](QObject*, int16_t code) { r->RoomErrorCode(code); };
    // The first text and the flag of a rejection are not passed on; the receiver gets only the
    // login.
    client.OnRoomReject = [r](QObject*, const QString&, const QString& login, bool) { r->RoomReject(login); };
    client.OnRoomInvite = [r](QObject*, const QString& code, const QString& login, bool hasPassword) {
        r->RoomInvite(code, login, hasPassword);
    };
    // The answer to entering comes back as the room record or an error code.
    client.OnComeInRoomResult = [](QObject*, int) {};
}

void UnbindRoomEvents(TQuorvixClient& client)
{
    client.OnGetRoomInfo = nullptr;
    client.OnMyComeInRoom = nullptr;
    client.OnMyComeOutRoom = nullptr;
    client.OnReceivedRoomMessage = nullptr;
    client.OnSendedRoomMessage = nullptr;
    client.OnSendRoomMessageFailed = nullptr;
    client.OnCanRoomTaxis = nullptr;
    client.OnCanRoomTransfer = nullptr;
    client.OnDropTaxis = nullptr;
    client.OnRoomErrorCode = nullptr;
    client.OnRoomReject = nullptr;
    client.OnRoomInvite = nullptr;
    client.OnComeInRoomResult = nullptr;
}
