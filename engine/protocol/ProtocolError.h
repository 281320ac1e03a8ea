#pragma once
// A received frame that breaks the frame format or is shorter than the fields
// its handler reads.
#include "engine/protocol/QuorvixException.h"

class EProtocolError : public EQuorvixException {
public:
    using EQuorvixException::EQuorvixException;
};
