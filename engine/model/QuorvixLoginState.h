#pragma once
// Presence of a user. "Busy" is stLeave with a leave message other than "离开".
#include <cstdint>

enum TQuorvixLoginState : std::uint8_t {
    stOffline = 0,
    stOnline = 1,
    stLeave = 2,
    stHidden = 3,
};
