#pragma once
// The main window's view of the chat windows (chat/ChatWindows.h) over the
// chat windows of one host.
#include "chat/ChatWindows.h"

#include <functional>

class ITalkingHost;

class TTalkingWindows : public TChatWindows {
public:
    // rooms: where the room window is found (none when empty).
    explicit TTalkingWindows(ITalkingHost* host, std::function<TMeetingRoomsWindow*()> rooms = {});

    int TalkingFormCount() const override;
    void FreeAllTalkingForms() override;
    TMeetingRoomsWindow* MeetingRoomsWindow() override { return fRooms ? fRooms() : nullptr; }
    void OpenTalkingFormById(const QString& login, bool toFront, bool inBrowser) override;

private:
    ITalkingHost* fHost;
    std::function<TMeetingRoomsWindow*()> fRooms;
};
