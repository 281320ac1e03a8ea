#pragma once
// 32-bit millisecond tick counter from a monotonic clock. It wraps after ~49
// days, so compare ticks only by unsigned difference: TickCount() - start >= ms.
#include <cstdint>

uint32_t TickCount();
// Milliseconds elapsed from 'start' to 'now', correct across the wrap.
inline uint32_t TickElapsed(uint32_t start, uint32_t now) { return now - start; }
