#pragma once
// The periods of the room window; tests shrink them.
#include "platform/TickCount.h"

#include <cstdint>
#include <functional>

struct TRoomTiming {
    uint32_t SendInterval = 1000;  // shortest time between two room messages
    int CountdownTick = 1000;      // one second of the speakers' countdown
    int KeepAliveInterval = 10000; // the microphone request's keep-alive
    // The clock of the send rule; tests set one they step.
    std::function<uint32_t()> Clock;
    uint32_t Now() const { return Clock ? Clock() : TickCount(); }
};

// The one timing of the room window of the process.
TRoomTiming& RoomTiming();
