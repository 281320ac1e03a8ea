#pragma once
// The periods of the chat windows; tests shrink them.
#include "platform/TickCount.h"

#include <cstdint>
#include <functional>

struct TTalkingTiming {
    uint32_t SendInterval = 1000;        // shortest time between two sends
    uint32_t InputtingInterval = 5000;   // typing notices while typing, at most this often
    int InputtingShown = 5200;           // a received typing notice stays this long
    uint32_t ShakeInterval = 10000;      // shortest time between two shakes
    int ShakeStep = 20;                  // one step of the shake animation
    int ShakePause = 450;                // between the two shakes of a nudge
    int VideoReenable = 3000;            // "视频" stays off this long after a video call
    int RoomInviteDelay = 300;           // a started room's invitations wait this long after entering it
    // The clock of the send, typing-notice and nudge rules; tests set one they step.
    std::function<uint32_t()> Clock;
    uint32_t Now() const { return Clock ? Clock() : TickCount(); }
};

// The one timing of all chat windows of the process.
TTalkingTiming& TalkingTiming();
