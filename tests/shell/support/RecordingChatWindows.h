#pragma once
// Stands in for the chat windows in the main window's tests: records what the
// main window asked for, and lets a test say how many windows are open,
// whether closing them works, and whether a room window is open.
#include "chat/ChatWindows.h"

#include <QStringList>

class TRecordingChatWindows : public TChatWindows, public TMeetingRoomsWindow {
public:
    int TalkingFormCount() const override { return fOpen; }
    void FreeAllTalkingForms() override
    {
        Calls << QStringLiteral("FreeAllTalkingForms");
        fOpen = Stuck;  // the stuck ones stay
    }
    TMeetingRoomsWindow* MeetingRoomsWindow() override { return RoomOpen ? this : nullptr; }
    void LeaveRoom() override
    {
        Calls << QStringLiteral("LeaveRoom");
        RoomOpen = false;
    }

    void SetOpen(int count) { fOpen = count; }

    QStringList Calls;
    int Stuck = 0;         // windows that do not go away when freed
    bool RoomOpen = false;

private:
    int fOpen = 0;
};
