/*
 * Stands in for the chat windows, the meeting-rooms window and the room-event sink all at once.
 * Each request the main window makes becomes one text line in Calls, notify alerts go to Alerts,
 * and room logouts are counted in RoomLogOuts. Public fields set by the test decide the answers:
 * SetOpen and Stuck shape what TalkingFormCount reports before and after FreeAllTalkingForms.
 * RoomOpen decides whether MeetingRoomsWindow hands out this object, and InputAnswer and
 * ChosenUsers are fed straight into the callbacks. Attach binds the room client's events to this
 * object and Detach unbinds them.
 */
#pragma once
// Stands in for the chat windows in the main window's tests: records what the
// main window asked for, and lets a test say how many windows are open,
// whether closing them works, and whether a room window is open.
#include "chat/ChatWindows.h"
#include "chat/rooms/RoomEvents.h"
#include "chat/rooms/RoomHost.h"
#include "engine/model/QuorvixUser.h"

#include "engine/core/QuorvixRoomMessage.h"
#include "engine/core/QuorvixSystemMessage.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/Room.h"

#include <QHash>
#include <QStringList>

// One object plays all three roles, so the meeting-rooms window a test gets back is this same
// recorder and writes to the same Calls.
class TRecordingChatWindows : public TChatWindows, public TMeetingRoomsWindow, public IRoomEvents {
public:
    // Takes the room host's engine events as the program's windows do, to record them.
    void Attach(const TChatHosts& hosts) override
    {
        // Without a Rooms host fRoomClient stays null and nothing is bound, so Detach later skips
        // the unbind.
        fRoomClient = hosts.Rooms ? hosts.Rooms->Client() : nullptr;
        if (fRoomClient)
            BindRoomEvents(*fRoomClient, *this);
    }
    void Detach() override
    {
        if (fRoomClient)
            UnbindRoomEvents(*fRoomClient);
        // Cleared so a second Detach, or a Detach without Attach, does not unbind again.
        fRoomClient = nullptr;
    }

    int TalkingFormCount() const override { return fOpen; }
    void FreeAllTalkingForms() override
    {
        Calls << QStringLiteral("FreeAllTalkingForms");
        // Example: SetOpen(3) with Stuck = 1 reports 3 before the free and 1 after, so a test can
        // show the main window facing windows that refuse to close.
        fOpen = Stuck;  // the stuck ones stay
    }
    // While RoomOpen is false the main window finds no room window, so LeaveRoom is only reachable
    // through here when a test opened one.
    TMeetingRoomsWindow* MeetingRoomsWindow() override { return RoomOpen ? this : nullptr; }
    void LeaveRoom() override
    {
        Calls << QStringLiteral("LeaveRoom");
        // After this MeetingRoomsWindow returns null again, as a real room window would be gone.
        RoomOpen = false;
    }

    // What the contact pages ask for, one line per call.
    void OpenTalkingFormById(const QString& login, bool, bool) override { Calls << QStringLiteral("Open ") + login; }
    void ShowOnlineOfflineAlert(const std::shared_ptr<TQuorvixUser>& user) override
    {
        // A null user still records "Alert " with an empty login instead of being dereferenced.
        Calls << QStringLiteral("Alert ") + (user ? user->LoginName : QString());
    }
    void ShowUserInformation(const QString& login) override { Calls << QStringLiteral("Profile ") + login; }
    void ShowMessagesManager(const QString& login) override { Calls << QStringLiteral("History ") + login; }
    void ShowAddFriendForm(const QString& login, const QString&, int, const QString& groupId) override
    {
        Calls << QStringLiteral("AddFriend %1 %2").arg(login, groupId);
    }
    void MyInputBox(const QString& caption, const QString&, const QString& defaultText, int maxLength,
                    std::function<void(const QString&)> done) override
    {
        Calls << QStringLiteral("Input %1 %2").arg(caption).arg(maxLength);
        if (done)
            done(InputAnswer.isNull() ? defaultText : InputAnswer);
    }
    void GroupAdded(const QString& id, const QString& name) override { Calls << QStringLiteral("GroupAdded %1 %2").arg(id, name); }
    void GroupRenamed(const QString& id, const QString& name) override
    {
        Calls << QStringLiteral("GroupRenamed %1 %2").arg(id, name);
    }
    void GroupDeleted(const QString& id) override { Calls << QStringLiteral("GroupDeleted ") + id; }

    void SetOpen(int count) { fOpen = count; }
    // What the next input box answers (null: the default, as Cancel does).
    QString InputAnswer;

    bool ShowNotifyAlert(const QString& text) override
    {
        Alerts << text;
        return true;
    }
    bool ShowSystemMessage(const TQuorvixSystemMessage& message) override
    {
        Calls << QStringLiteral("ShowSystemMessage %1").arg(message.MessageID);
        return true;
    }
    void ChooseUsers(const std::function<void(const QStringList&)>& done) override
    {
        Calls << QStringLiteral("ChooseUsers");
        // done is called at once with no null check, with whatever ChosenUsers holds, an empty
        // list if the test set nothing.
        done(ChosenUsers);
    }
    void ShowCreateTeamWindow() override { Calls << QStringLiteral("ShowCreateTeamWindow"); }
    void OpenScreenCapture() override { Calls << QStringLiteral("OpenScreenCapture"); }
    void TeamGone(int teamId) override { Calls << QStringLiteral("TeamGone %1").arg(teamId); }

    // room is dereferenced, so the engine must pass a non-null room.
    void GetRoomInfo(const std::shared_ptr<TRoom>& room) override { Calls << QStringLiteral("GetRoomInfo ") + room->RoomCode; }
    void MyComeInRoom(const QString& login, bool) override { Calls << QStringLiteral("MyComeInRoom ") + login; }
    void MyComeOutRoom(const QString& login, bool) override { Calls << QStringLiteral("MyComeOutRoom ") + login; }
    void CanRoomTaxis(const QString& login) override { Calls << QStringLiteral("CanRoomTaxis ") + login; }
    void CanRoomTransfer(const QString& login, int, int slot, const QString&, int) override
    {
        // Only the login and the slot are recorded; the other arguments are dropped.
        Calls << QStringLiteral("CanRoomTransfer %1 %2").arg(login).arg(slot);
    }
    void DropTaxis(const QString& login) override { Calls << QStringLiteral("DropTaxis ") + login; }
    void RoomInvite(const QString& code, const QString& inviter, bool) override
    {
        Calls << QStringLiteral("RoomInvite %1 %2").arg(code, inviter);
    }
    // Message and error events are accepted and dropped, so Calls never shows them.
    void ReceivedRoomMessage(const TQuorvixRoomMessage&) override {}
    void SendedRoomMessage(const TQuorvixRoomMessage&) override {}
    void SendRoomMessageFailed(const TQuorvixRoomMessage&) override {}
    void RoomErrorCode(int) override {}
    void RoomReject(const QString&) override {}
    // Counted apart: every logout and quit ends the rooms.
    void LogOutRooms() override { ++RoomLogOuts; }

    QStringList Alerts;
    QStringList ChosenUsers;
    int RoomLogOuts = 0;

    QStringList Calls;
    int Stuck = 0;         // windows that do not go away when freed
    bool RoomOpen = false;

private:
    int fOpen = 0;
    // The client whose room events Attach bound, kept so Detach can unbind the same one.
    TQuorvixClient* fRoomClient = nullptr;
};
