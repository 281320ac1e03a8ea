#pragma once
// The messenger's chat windows while the program has none: nothing open,
// nothing to close.
#include "chat/ChatWindows.h"

class TNoChatWindows : public TChatWindows {
public:
    int TalkingFormCount() const override { return 0; }
    void FreeAllTalkingForms() override {}
    TMeetingRoomsWindow* MeetingRoomsWindow() override { return nullptr; }
};
