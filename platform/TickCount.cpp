/*
 * Milliseconds from CLOCK_MONOTONIC, truncated to the low 32 bits of the 64-bit count.
 */
#include "TickCount.h"

#include <time.h>

uint32_t TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}
