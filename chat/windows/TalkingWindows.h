#pragma once
// The main window's view of the chat windows (chat/ChatWindows.h) over the
// chat windows of one host. It holds nothing of the windows: every call asks
// the host's registry, so one may be made on the spot. Without a host nothing
// is open and nothing opens.
#include "chat/ChatWindows.h"

#include <functional>

class ITalkingHost;

class TTalkingWindows : public TChatWindows {
public:
    // rooms: where the room window is found (none when empty).
    explicit TTalkingWindows(ITalkingHost* host, std::function<TMeetingRoomsWindow*()> rooms = {});

    int TalkingFormCount() const override;
    void FreeAllTalkingForms() override;
    TTalkingWindow* FindTalkingForm(const QString& login) override;
    TTalkingWindow* FindTeamTalkingForm(int teamId) override;
    TTalkingWindow* OpenTalkingForm(const QString& login, bool inFront) override;
    TTalkingWindow* OpenTeamTalkingForm(int teamId, bool inFront) override;
    TMeetingRoomsWindow* MeetingRoomsWindow() override { return fRooms ? fRooms() : nullptr; }
    void OpenTalkingFormById(const QString& login, bool toFront, bool inBrowser) override;

protected:
    void SetHost(ITalkingHost* host) { fHost = host; }

private:
    ITalkingHost* fHost;
    std::function<TMeetingRoomsWindow*()> fRooms;
};
