#pragma once
// Raised only when a UDP port cannot be bound, so that a caller can move on to
// the next port; every other failure stays a plain TSocketException.
#include "engine/net/SocketException.h"

class TBindUDPPortFailException : public TSocketException {
public:
    using TSocketException::TSocketException;
};
